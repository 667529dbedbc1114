#pragma once

#include <QColor>
#include <QWidget>

// A circle filled with one colour: shows the first player's pressed button.
// While the board's device is gone it shows that instead: a dark field with a
// white cross, unlike any button's colour. The button's colour is kept and
// comes back with the device.
class IndicatorShape : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QColor brushColor READ brushColor WRITE setBrushColor)
    Q_PROPERTY(bool deviceLost READ deviceLost WRITE setDeviceLost)

public:
    explicit IndicatorShape(QWidget *parent = nullptr);

    QColor brushColor() const { return m_brush; }
    void setBrushColor(const QColor &colour);
    void setPenWidth(int width);
    bool deviceLost() const { return m_lost; }
    void setDeviceLost(bool lost);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_brush = QColor(0xC0, 0xC0, 0xC0);
    int m_penWidth = 1;
    bool m_lost = false;
};
