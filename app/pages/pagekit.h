#pragma once

#include "app/anchors.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRect>
#include <QSize>
#include <QVariant>

#include <functional>

class IconImageList;
class QCheckBox;
class QComboBox;
class QLabel;
class QObject;
class QPushButton;
class QSpinBox;
class QTableView;
class QWidget;

// The design's sizes shared by the pages: a page of the page control, at
// 120 pixels per inch.
inline constexpr QSize DesignPage(1145, 600);
inline constexpr int DesignDefaultColumn = 64;
// A page at the design's size on a screen of this scale. The page control
// lays out only the page it shows; the others keep this size until then.
QSize designPageSize(double scale);

// What a page builds its controls with: the window's scale, its picture
// list, and the controls' places at design coordinates (Anchors), kept as
// their parents grow or shrink. Each page has one of its own.
class PageKit
{
public:
    using Edges = Anchors::Edges;

    // scale: screen pixels per design pixel. The anchors live as a child of
    // owner; icons must outlive the kit.
    PageKit(double scale, const IconImageList &icons, QObject *owner);

    double scale() const { return m_scale; }
    const IconImageList &icons() const { return *m_icons; }
    int px(int designPixels) const;

    // The client area of parent at design size, whose children place()
    // anchors.
    void setParentDesign(QWidget *parent, QSize designClient) const;
    // A control at its design rectangle in its parent; check boxes and
    // labels never narrower than their captions.
    void place(QWidget *w, int x, int y, int width, int height,
               Edges edges = Edges(Anchors::Left) | Anchors::Top) const;

    // The design's controls, named as the design names them.
    QPushButton *button(QWidget *parent, const char *name, const QString &caption,
                        int picture) const;
    QLabel *label(QWidget *parent, const char *name, const QString &caption) const;
    QCheckBox *check(QWidget *parent, const char *name, const QString &caption, bool checked) const;
    QSpinBox *spin(QWidget *parent, const char *name, int least, int most, int step,
                   int value) const;

    // A grid as the design draws it: its title row is the horizontal header
    // (so the design's row 0 is not a row of the model), in font, with the
    // design's pictures and padding in its titles.
    void styleGrid(QTableView *grid, const QFont &font) const;
    struct Column
    {
        const char *title;
        int width;   // 0: the grid's default width
        int picture; // -1: none
        QColor colour;
        bool centred;
    };
    // A title's text, picture, colour and alignment, for each role.
    using SetTitle = std::function<void(int column, int role, const QVariant &value)>;
    void setColumns(QTableView *grid, const QList<Column> &columns, const SetTitle &setTitle) const;

private:
    double m_scale;
    const IconImageList *m_icons;
    Anchors *m_anchors;
};

// Times New Roman, asked for by name; fontconfig maps it to the
// metric-compatible Liberation Serif where the original is not installed.
QFont serifFont();
// The serif font whose cell height (ascent + descent) is at most the given
// pixels, as close to it as the face allows.
QFont serifFontWithCellHeight(int cellPixels);
// Every entry of a drop-down list at the design's item height.
void setItemHeight(QComboBox *box, int height);
// The rest of the grid's width goes to one column; a negative rest gives
// the column the grid's default width back.
void stretchColumn(QTableView *grid, int column);
