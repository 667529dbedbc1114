#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

// Places controls at fixed design coordinates inside a parent and keeps the
// edges they are anchored to at the same distance from the parent's edges
// when the parent grows or shrinks.
class Anchors : public QObject
{
    Q_OBJECT

public:
    enum Edge
    {
        Left = 1,
        Top = 2,
        Right = 4,
        Bottom = 8,
        // Not an edge: the control never gets narrower than its caption
        // needs, as the platform's own check box and label metrics may be
        // wider than the design's.
        FitText = 16
    };
    Q_DECLARE_FLAGS(Edges, Edge)

    // scale: screen pixels per design pixel.
    explicit Anchors(double scale, QObject *parent = nullptr);

    // The parent's client area (its contents rectangle, below a group box's
    // caption) at design size.
    void setParentDesign(QWidget *parent, QSize designClient);

    // Places child at its design rectangle and keeps its anchors.
    void place(QWidget *child, const QRect &design, Edges edges = Edges(Left) | Top);

    // Lays out every child of parent again for the parent's current size.
    void relayout(QWidget *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Item
    {
        QPointer<QWidget> child;
        QRect design;
        Edges edges;
    };
    struct Parent
    {
        QSize designClient;
        QList<Item> items;
    };
    int px(int design) const;
    void apply(QWidget *parent, const Parent &p, const Item &item, bool first) const;

    double m_scale;
    QHash<QWidget *, Parent> m_parents;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(Anchors::Edges)
