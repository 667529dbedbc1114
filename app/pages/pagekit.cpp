/*
 * Turns sizes given in design pixels into scaled Qt controls, table headers and fonts for the
 * pages. Grid and icon sizes go through px(), while positions go unscaled to Anchors, which is
 * given the same scale at construction. A grid takes its model first, then styleGrid() and
 * setColumns(), because a column width needs an existing header section to act on; stretchColumn()
 * can follow at each resize. A delegate and a proxy style each replace a few size answers of Qt
 * and leave the rest to their base classes.
 */
#include "app/pages/pagekit.h"

#include "app/iconimagelist.h"
#include "util/named.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableView>

namespace {

// The entries of a drop-down list all at the design's item height.
class FixedItemHeight : public QStyledItemDelegate
{
public:
    FixedItemHeight(int height, QObject *parent) : QStyledItemDelegate(parent), m_height(height) {}

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), m_height);
    }

private:
    int m_height;
};

// Column titles that fit the design's column widths: the picture at its
// design size of 16 pixels rather than the style's small-icon size (20 at
// 120 dpi), and a design pixel of padding around picture and text instead
// of the style's 2 to 4. "Trieda" needs all of its 64 pixels then.
class TitleStyle : public QProxyStyle
{
public:
    TitleStyle(int pictureSize, int padding) : m_pictureSize(pictureSize), m_padding(padding) {}

    int pixelMetric(PixelMetric metric, const QStyleOption *option,
                    const QWidget *widget) const override
    {
        if (metric == PM_SmallIconSize)
            return m_pictureSize;
        if (metric == PM_HeaderMargin)
            return m_padding;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }

private:
    int m_pictureSize;
    int m_padding;
};

} // namespace

PageKit::PageKit(double scale, const IconImageList &icons, QObject *owner)
    : m_scale(scale), m_icons(&icons), m_anchors(new Anchors(scale, owner))
{
}

int PageKit::px(int designPixels) const
{
    // Each size is rounded on its own, so sums can drift: at scale 1.25, px(2) + px(2) is 6 while
    // px(4) is 5.
    return qRound(designPixels * m_scale);
}

void PageKit::setParentDesign(QWidget *parent, QSize designClient) const
{
    m_anchors->setParentDesign(parent, designClient);
}

void PageKit::place(QWidget *w, int x, int y, int width, int height, Edges edges) const
{
    // The casts match subclasses too; other controls keep just the edges the caller gave.
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<QLabel *>(w))
        edges |= Anchors::FitText;
    m_anchors->place(w, QRect(x, y, width, height), edges);
}

QPushButton *PageKit::button(QWidget *parent, const char *name, const QString &caption,
                             int picture) const
{
    auto *b = named(new QPushButton(caption, parent), name);
    b->setIcon(m_icons->icon(picture));
    b->setIconSize(QSize(px(16), px(16)));
    return b;
}

QLabel *PageKit::label(QWidget *parent, const char *name, const QString &caption) const
{
    return named(new QLabel(caption, parent), name);
}

QCheckBox *PageKit::check(QWidget *parent, const char *name, const QString &caption,
                          bool checked) const
{
    auto *c = named(new QCheckBox(caption, parent), name);
    c->setChecked(checked);
    return c;
}

QSpinBox *PageKit::spin(QWidget *parent, const char *name, int least, int most, int step,
                        int value) const
{
    auto *box = named(new QSpinBox(parent), name);
    // The range comes before the value: a new spin box ends at 99 and would cut a larger value
    // down to that.
    box->setRange(least, most);
    box->setSingleStep(step);
    box->setValue(value);
    return box;
}

void PageKit::styleGrid(QTableView *grid, const QFont &font) const
{
    grid->verticalHeader()->hide();
    // Editing starts switched off, so a page that allows it must set its own triggers after this
    // call.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QHeaderView *titles = grid->horizontalHeader();
    titles->setDefaultSectionSize(px(DesignDefaultColumn));
    titles->setMinimumSectionSize(0);
    titles->setIconSize(QSize(px(16), px(16)));
    // At a scale below 0.5, px(1) rounds to 0; the padding then stays at 1.
    auto *titleStyle = new TitleStyle(px(16), qMax(1, px(1)));
    // setStyle() does not take ownership, so the header becomes the parent and deletes the style
    // with itself.
    titleStyle->setParent(titles);
    titles->setStyle(titleStyle);
    // A selected cell would set its column's title in bold, wider than the
    // column.
    titles->setHighlightSections(false);
    // The window's face and size: Windows gives headers a font of their own
    // (the system's 9 points).
    titles->setFont(font);
}

void PageKit::setColumns(QTableView *grid, const QList<Column> &columns,
                         const SetTitle &setTitle) const
{
    for (int c = 0; c < columns.size(); ++c) {
        const Column &col = columns.at(c);
        // The titles are UTF-8 literals with letters such as "Č", which a Latin-1 conversion would
        // garble.
        setTitle(c, Qt::DisplayRole, QString::fromUtf8(col.title));
        if (col.picture >= 0)
            setTitle(c, Qt::DecorationRole, m_icons->icon(col.picture));
        if (col.colour.isValid())
            setTitle(c, Qt::BackgroundRole, QBrush(col.colour));
        setTitle(c, Qt::TextAlignmentRole,
                 int(col.centred ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter));
        grid->setColumnWidth(c, px(col.width > 0 ? col.width : DesignDefaultColumn));
    }
}

QSize designPageSize(double scale)
{
    return QSize(qRound(DesignPage.width() * scale), qRound(DesignPage.height() * scale));
}

QFont serifFont()
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    return font;
}

QFont serifFontWithCellHeight(int cellPixels)
{
    QFont font = serifFont();
    // Qt needs a pixel size above 0, so a request of 0 or less gives size 1, even if that face is
    // taller than asked.
    int size = qMax(1, cellPixels);
    font.setPixelSize(size);
    // The search starts with the letter size equal to the cell height and steps down until ascent
    // plus descent fits.
    while (size > 1 && QFontMetrics(font).height() > cellPixels)
        font.setPixelSize(--size);
    return font;
}

void setItemHeight(QComboBox *box, int height)
{
    // The height is used as given, so the caller scales it first.
    box->setItemDelegate(new FixedItemHeight(height, box));
}

void stretchColumn(QTableView *grid, int column)
{
    int rest = grid->width();
    for (int c = 0; c < grid->horizontalHeader()->count(); ++c) {
        if (c != column)
            rest -= grid->columnWidth(c);
    }
    // With the contestants' columns at scale 1, the others take 824 pixels: a grid 1145 wide
    // leaves 321, while one 800 wide gives -24 and so the default 64.
    grid->setColumnWidth(column, rest < 0 ? grid->horizontalHeader()->defaultSectionSize() : rest);
}
