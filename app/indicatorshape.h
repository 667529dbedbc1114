#pragma once

#include <QColor>
#include <QWidget>

// A circle filled with one colour: shows the first player's pressed button.
class IndicatorShape : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor brushColor READ brushColor WRITE setBrushColor)

public:
    explicit IndicatorShape(QWidget *parent = nullptr);

    QColor brushColor() const { return m_brush; }
    void setBrushColor(const QColor &colour);
    void setPenWidth(int width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_brush = QColor(0xC0, 0xC0, 0xC0);
    int m_penWidth = 1;
};
