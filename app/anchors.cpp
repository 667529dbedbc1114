/*
 * Lays out child widgets from design coordinates scaled to screen pixels. A parent's design size
 * has to be registered first, which also starts watching its resizes; a placed child is then
 * stored under that parent and positioned at once. Later resizes run the same calculation over the
 * stored items, differing only on unanchored axes.
 */
#include "app/anchors.h"

#include <QEvent>
#include <QWidget>
#include <QtMath>

Anchors::Anchors(double scale, QObject *parent) : QObject(parent), m_scale(scale) {}

int Anchors::px(int design) const
{
    return qRound(design * m_scale);
}

void Anchors::setParentDesign(QWidget *parent, QSize designClient)
{
    m_parents[parent].designClient = designClient;
    parent->installEventFilter(this);
}

void Anchors::place(QWidget *child, const QRect &design, Edges edges)
{
    QWidget *parent = child->parentWidget();
    // Without an earlier setParentDesign this creates an entry with an invalid size, and the
    // far-edge distances would be computed from that.
    Parent &p = m_parents[parent];
    p.items.append({child, design, edges});
    apply(parent, p, p.items.constLast(), true);
}

void Anchors::relayout(QWidget *parent)
{
    const auto it = m_parents.constFind(parent);
    if (it == m_parents.constEnd())
        return;
    for (const Item &item : it->items)
        apply(parent, *it, item, false);
}

// Distances to the far edges are kept in design units, so a window built
// at another scale keeps the same proportions. An axis with neither edge
// anchored keeps whatever place the control has been given since.
void Anchors::apply(QWidget *parent, const Parent &p, const Item &item, bool first) const
{
    // The QPointer turns null when the child is deleted; its entry stays in the list and is
    // skipped.
    if (!item.child)
        return;
    const QRect d = item.design;
    const QRect client = parent->contentsRect();
    const QPoint origin = client.topLeft();
    // Example: design client 400 wide, child at x 300, width 80, gives farRight 20. At scale 1.5
    // in a 700 pixel client, Right alone puts x at 700 - 30 - 120 = 550.
    const int farRight = p.designClient.width() - (d.x() + d.width());
    const int farBottom = p.designClient.height() - (d.y() + d.height());
    const QRect now = item.child->geometry();

    int x = px(d.x());
    int width = px(d.width());
    if ((item.edges & FitText) && (item.edges & (Left | Right)) != (Left | Right))
        width = qMax(width, item.child->sizeHint().width());
    if (item.edges & Right) {
        if (item.edges & Left)
            width = qMax(0, client.width() - px(farRight) - x);
        else
            x = client.width() - px(farRight) - width;
    } else if (!(item.edges & Left) && !first) {
        // geometry() counts from the parent's corner, x from its contents rectangle; without the
        // subtraction the control would shift by the origin at each layout.
        x = now.x() - origin.x();
        width = now.width();
    }
    int y = px(d.y());
    int height = px(d.height());
    if (item.edges & Bottom) {
        if (item.edges & Top)
            height = qMax(0, client.height() - px(farBottom) - y);
        else
            y = client.height() - px(farBottom) - height;
    } else if (!(item.edges & Top) && !first) {
        y = now.y() - origin.y();
        height = now.height();
    }
    item.child->setGeometry(origin.x() + x, origin.y() + y, width, height);
}

bool Anchors::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched->isWidgetType())
        relayout(static_cast<QWidget *>(watched));
    return QObject::eventFilter(watched, event);
}
