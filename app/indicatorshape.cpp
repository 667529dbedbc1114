#include "app/indicatorshape.h"

#include <QPainter>

IndicatorShape::IndicatorShape(QWidget *parent) : QWidget(parent) {}

void IndicatorShape::setBrushColor(const QColor &colour)
{
    if (colour == m_brush)
        return;
    m_brush = colour;
    update();
}

void IndicatorShape::setPenWidth(int width)
{
    m_penWidth = width;
    update();
}

void IndicatorShape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int d = qMin(width(), height()) - m_penWidth;
    QRectF circle((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    painter.setPen(QPen(Qt::black, m_penWidth));
    painter.setBrush(m_brush);
    painter.drawEllipse(circle);
}
