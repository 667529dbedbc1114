/*
 * Paints a round indicator in one of two states, a coloured disc or a dark one with a cross. The
 * setters store the state and schedule a repaint, and painting reads it. Colour and loss are
 * stored separately, so a colour set during a loss appears once it ends.
 */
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

void IndicatorShape::setDeviceLost(bool lost)
{
    if (lost == m_lost)
        return;
    m_lost = lost;
    setToolTip(lost ? QStringLiteral("Zariadenie dosky je odpojené, čaká sa na jeho návrat.")
                    : QString());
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
    // The pen straddles the outline, so the diameter gives up one pen width. In a 20x20 widget
    // with pen 1, the circle spans 0.5 to 19.5 and its stroke 0 to 20.
    const int d = qMin(width(), height()) - m_penWidth;
    QRectF circle((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    painter.setPen(QPen(Qt::black, m_penWidth));
    painter.setBrush(m_lost ? QColor(0x33, 0x33, 0x33) : m_brush);
    painter.drawEllipse(circle);
    if (!m_lost)
        return;
    // A cross within the circle: a shape, not a colour, so that it reads as
    // "no board" even to someone who cannot tell the colours apart.
    const qreal arm = d * 0.22;
    const QPointF c = circle.center();
    painter.setPen(QPen(Qt::white, qMax(2.0, d * 0.12), Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
    painter.drawLine(c + QPointF(-arm, arm), c + QPointF(arm, -arm));
}
