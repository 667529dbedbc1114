#pragma once

#include <QColor>
#include <QWidget>

// An answer's letter, A to D, on a shape of its own: a triangle, a diamond,
// a circle and a square. The answer panels are told apart by their colours,
// which a pupil who does not see colours well may not tell apart (under
// protanopia the green and the yellow panel look almost the same); the
// letter and the shape say it again. Drawn, not typed: no font needs the
// shapes.
class AnswerKey : public QWidget
{
    Q_OBJECT

public:
    enum class Shape
    {
        Triangle,
        Diamond,
        Circle,
        Square
    };
    Q_ENUM(Shape)

    // answer: 1 to 4 (A to D).
    AnswerKey(int answer, QWidget *parent);

    int answer() const { return m_answer; }
    QChar letter() const { return QChar(u'A' + m_answer - 1); }
    Shape shape() const { return shapeOf(m_answer); }
    static Shape shapeOf(int answer);

    // The shape's colour and the letter's, the same for every answer: the
    // panel's colour stays the answer's own.
    static QColor fill();
    static QColor ink();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_answer;
};
