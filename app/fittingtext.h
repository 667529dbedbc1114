#pragma once

#include <QObject>

class QLineEdit;

// Keeps a line edit's whole text in sight: when the text is wider than the
// field, the font shrinks, down to a given share of its own size, instead of
// the first letters scrolling out. The port box keeps the design's narrow
// width, and a port name such as "ttyACM0" is a little wider than it.
class FittingText : public QObject
{
public:
    // Becomes a child of edit.
    explicit FittingText(QLineEdit *edit, qreal smallest = 0.75);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit();

    QLineEdit *m_edit;
    qreal m_smallest;
    bool m_fitting = false;
};
