/*
 * Lays the ranking out in pages and paints it on a paged device or into a PDF in memory. One
 * routine, paintPages, makes two passes over the same rows: the first only measures and counts,
 * the second draws, because each foot names the total. The two passes must break at the same rows,
 * so positions come from the device's own font metrics and advance whether or not anything is
 * drawn. The device's page and resolution therefore have to be set before paint or pageCount is
 * called.
 */
#include "rankingview/rankingdocument.h"

#include "ranking/plaintext.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <array>

namespace {

// A column of the printed table: its share of the width and its alignment.
struct PrintedColumn
{
    // The column's number in RankingModel, which picks its title and text; the position in the
    // array below decides only where it is printed.
    int modelColumn;
    // Fractions of the printable width. The six add up to 1.00, so widening one column means
    // narrowing another, or the table runs past the right edge.
    qreal share;
    bool right;
};
// Place, name, school, class, points, time: the order a notice board reads.
constexpr std::array<PrintedColumn, 6> PrintedColumns = {{
    {RankingModel::PlaceColumn, 0.10, true},
    {RankingModel::NameColumn, 0.31, false},
    {RankingModel::SchoolColumn, 0.30, false},
    {RankingModel::ClassColumn, 0.09, false},
    {RankingModel::PointsColumn, 0.08, true},
    {RankingModel::TimeColumn, 0.12, true},
}};

// Used on all four sides, which leaves 180 by 267 mm of an A4 page to print on.
constexpr qreal MarginMm = 15;

// Sizes are in points, so text keeps its size on paper at any resolution.
QFont printFont(qreal points, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// A text broken into lines that fit width: at word boundaries, and inside a
// word only where one word alone is wider than the column.
QStringList wrapped(const QString &text, const QFont &font, qreal width, QPaintDevice *device)
{
    // Measured with the device's metrics, not the screen's; otherwise lines that fit here could
    // overrun their column on paper.
    QTextLayout layout(text, font, device);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // Trimming drops the space left at a break, which would push right-aligned text away from
        // its edge.
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

// Free text is put on one line first, so that a row's height depends only on the wrapping done
// here.
QString printedCellText(const RankedRow &r, int column)
{
    switch (column) {
    case RankingModel::PlaceColumn:
        return RankingModel::placeText(r.place);
    case RankingModel::NameColumn:
        return PlainText::oneLine(r.row.name);
    case RankingModel::SchoolColumn:
        return PlainText::oneLine(r.row.school);
    case RankingModel::ClassColumn:
        return PlainText::oneLine(r.row.className);
    case RankingModel::PointsColumn:
        return QString::number(r.row.points);
    case RankingModel::TimeColumn:
        return RankingModel::secondsText(r.row.tenths);
    default:
        return QString();
    }
}

} // namespace

// Where everything goes on the device, in its pixels.
struct RankingDocument::Layout
{
    // Not owned; it must outlive the layout, which asks it for metrics while rows are measured.
    QPaintDevice *device;
    qreal mm;    // pixels per millimetre
    qreal width; // of the printable area
    qreal height;
    QFont titleFont = printFont(18, true);
    QFont captionFont = printFont(12);
    QFont runningFont = printFont(10);
    QFont headFont = printFont(10, true);
    QFont rowFont = printFont(11);
    QFont footFont = printFont(9);
    qreal padding;      // above and below a row's text
    qreal footHeight;   // the page number's band at the foot
    qreal columnGap;    // between two columns' texts
    QList<qreal> lefts; // each column's left edge
    QList<qreal> widths;

    explicit Layout(QPaintDevice *d) : device(d)
    {
        // At 300 dots per inch this is about 11.8 pixels, which makes the padding below about 14.
        // The vertical resolution serves for horizontal gaps too.
        mm = d->logicalDpiY() / 25.4;
        width = d->width();
        height = d->height();
        padding = 1.2 * mm;
        columnGap = 2 * mm;
        // The number is drawn at the bottom of this band, so the extra 3 mm stay white between it
        // and the last row.
        footHeight = QFontMetricsF(footFont, d).height() + 3 * mm;
        // Each column starts where the one before it ends: on a width of 1000 the left edges are
        // 0, 100, 410, 710, 800 and 880.
        qreal x = 0;
        for (const PrintedColumn &c : PrintedColumns) {
            lefts << x;
            widths << c.share * width;
            x += c.share * width;
        }
    }
    qreal lineHeight(const QFont &font) const { return QFontMetricsF(font, device).lineSpacing(); }
    // A row's lines, column by column.
    QList<QStringList> rowLines(const QStringList &cells, const QFont &font) const
    {
        QList<QStringList> lines;
        // The cells must come in the order of PrintedColumns, one for each. The lower limit of 1
        // keeps the wrapping width positive on a very narrow page.
        for (int c = 0; c < int(PrintedColumns.size()); ++c)
            lines << wrapped(cells.at(c), font, qMax<qreal>(1, widths.at(c) - columnGap), device);
        return lines;
    }
    qreal rowHeight(const QList<QStringList> &lines, const QFont &font) const
    {
        // The cell with the most lines sets the height: a school on two lines beside a name on one
        // gives two line heights plus the padding twice.
        qsizetype most = 1;
        for (const QStringList &l : lines)
            most = qMax(most, l.size());
        return most * lineHeight(font) + 2 * padding;
    }
};

RankingDocument::RankingDocument(QList<RankedRow> rows, QString caption, QDate date)
    : m_rows(std::move(rows)), m_caption(std::move(caption)), m_date(date)
{
}

QString RankingDocument::title()
{
    return QStringLiteral("Poradie súťažiacich");
}

// The pattern is fixed, not taken from the system's locale; an invalid date gives an empty text.
QString RankingDocument::dateText(const QDate &date)
{
    return date.toString(QStringLiteral("d. M. yyyy"));
}

// Starts no painter, so it leaves the device unpainted. An empty ranking still counts as one page.
int RankingDocument::pageCount(QPagedPaintDevice *device) const
{
    int pages = 0;
    paintPages(device, &pages);
    return pages;
}

bool RankingDocument::paint(QPagedPaintDevice *device) const
{
    // The count comes back as at least 1, and that is what turns the second call from counting
    // into painting.
    int pages = 0;
    if (!paintPages(device, &pages))
        return false;
    return paintPages(device, &pages);
}

// With *pages 0 it only counts the pages into it; with the count it paints
// them, numbered "Strana n z *pages".
bool RankingDocument::paintPages(QPagedPaintDevice *device, int *pages) const
{
    // While counting, the painter is not begun, so drawing calls must stay behind this flag.
    // Changes to y, page and rowsOnPage must stay outside it, or the totals printed would not
    // match the pages.
    const bool counting = *pages == 0;
    QPainter painter;
    if (!counting && !painter.begin(device))
        return false;
    const Layout l(device);

    QStringList headCells;
    for (const PrintedColumn &c : PrintedColumns)
        headCells << RankingModel::titles().at(c.modelColumn);
    const QList<QStringList> headLines = l.rowLines(headCells, l.headFont);
    const qreal headHeight = l.rowHeight(headLines, l.headFont);

    auto drawLines = [&](const QList<QStringList> &lines, const QFont &font, qreal top) {
        painter.setFont(font);
        const QFontMetricsF metrics(font, device);
        for (int c = 0; c < int(PrintedColumns.size()); ++c) {
            // Text is placed by its baseline, so the font's ascent is added to bring its top just
            // below the padding.
            qreal baseline = top + l.padding + metrics.ascent();
            for (const QString &line : lines.at(c)) {
                // Right-aligned text ends one gap before the column's edge, clear of the next
                // column: with left 800, width 80, gap 10 and a text 30 wide it starts at 840.
                const qreal x = PrintedColumns[c].right
                                    ? l.lefts.at(c) + l.widths.at(c) - l.columnGap -
                                          metrics.horizontalAdvance(line)
                                    : l.lefts.at(c);
                painter.drawText(QPointF(x, baseline), line);
                baseline += metrics.lineSpacing();
            }
        }
    };

    int page = 1;
    // The next free position from the top of the page, shared by beginPage and the loop over the
    // rows.
    qreal y = 0;
    // The heading of a page and the columns' titles; returns where rows
    // begin.
    auto beginPage = [&]() {
        // The place where rows begin is left in y, which the loop goes on from.
        y = 0;
        const QString date = dateText(m_date);
        if (page == 1) {
            if (!counting) {
                painter.setFont(l.titleFont);
                painter.drawText(QRectF(0, 0, l.width * 0.75, l.lineHeight(l.titleFont)),
                                 Qt::AlignLeft | Qt::AlignVCenter, title());
                painter.setFont(l.captionFont);
                painter.drawText(QRectF(0, 0, l.width, l.lineHeight(l.titleFont)),
                                 Qt::AlignRight | Qt::AlignVCenter, date);
            }
            y += l.lineHeight(l.titleFont) + 1 * l.mm;
            // An empty caption takes no height. A long one pushes the table down, so it is wrapped
            // while counting too.
            if (!m_caption.isEmpty()) {
                const QStringList lines =
                    wrapped(PlainText::oneLine(m_caption), l.captionFont, l.width, device);
                if (!counting) {
                    painter.setFont(l.captionFont);
                    qreal baseline = y + QFontMetricsF(l.captionFont, device).ascent();
                    for (const QString &line : lines) {
                        painter.drawText(QPointF(0, baseline), line);
                        baseline += l.lineHeight(l.captionFont);
                    }
                }
                y += lines.size() * l.lineHeight(l.captionFont);
            }
            y += 4 * l.mm;
        } else {
            if (!counting) {
                painter.setFont(l.runningFont);
                painter.drawText(QRectF(0, 0, l.width, l.lineHeight(l.runningFont)),
                                 Qt::AlignLeft | Qt::AlignVCenter,
                                 title() + QStringLiteral(", ") + date +
                                     QStringLiteral(" (pokračovanie)"));
            }
            y += l.lineHeight(l.runningFont) + 3 * l.mm;
        }
        if (!counting) {
            drawLines(headLines, l.headFont, y);
            painter.setPen(QPen(Qt::black, 0.3 * l.mm));
            painter.drawLine(QPointF(0, y + headHeight), QPointF(l.width, y + headHeight));
        }
        // The rule is 0.3 mm thick and centred on its position, reaching 0.15 mm below it; the 0.5
        // mm keep a shaded first row from covering it.
        y += headHeight + 0.5 * l.mm;
    };
    auto endPage = [&]() {
        if (counting)
            return;
        painter.setFont(l.footFont);
        painter.setPen(Qt::black);
        painter.drawText(QRectF(0, l.height - l.footHeight, l.width, l.footHeight),
                         Qt::AlignHCenter | Qt::AlignBottom,
                         QStringLiteral("Strana %1 z %2").arg(page).arg(*pages));
    };
    // Rows may fill the page down to here; the band below belongs to the page number.
    const qreal bottom = l.height - l.footHeight;

    beginPage();
    int rowsOnPage = 0;
    if (m_rows.isEmpty() && !counting) {
        painter.setFont(l.rowFont);
        painter.drawText(QPointF(0, y + l.padding + QFontMetricsF(l.rowFont, device).ascent()),
                         QStringLiteral("Žiadne výsledky."));
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        QStringList cells;
        for (const PrintedColumn &c : PrintedColumns)
            cells << printedCellText(m_rows.at(i), c.modelColumn);
        const QList<QStringList> lines = l.rowLines(cells, l.rowFont);
        const qreal h = l.rowHeight(lines, l.rowFont);
        // A row that does not fit goes onto the next page whole; a row
        // taller than a whole page (a name of thousands of letters) is cut
        // at the foot of its own.
        if (y + h > bottom && rowsOnPage > 0) {
            // The foot goes first, while the old page is still current and page still holds its
            // number.
            endPage();
            if (!counting && !device->newPage())
                return false;
            ++page;
            rowsOnPage = 0;
            beginPage();
        }
        ++rowsOnPage;
        if (!counting) {
            // Shading follows the index in the whole ranking, so the stripes go on across a page
            // break. It is filled before the text, which it would otherwise cover.
            if (i % 2 == 1)
                painter.fillRect(QRectF(0, y, l.width, h), QColor(0xEE, 0xEE, 0xEE));
            painter.setPen(Qt::black);
            // Saved and restored around the clip, which would otherwise stay in force and cut off
            // the page number and the rows after this one.
            painter.save();
            painter.setClipRect(QRectF(0, y, l.width, qMin(h, bottom - y)));
            drawLines(lines, l.rowFont, y);
            painter.restore();
        }
        y += h;
    }
    // The loop closes a page only when another follows, so the last one gets its foot here.
    endPage();
    if (counting) {
        *pages = page;
        return true;
    }
    return painter.end();
}

// Leaves the resolution alone: a printer keeps its own, and pdf() sets one for its writer.
void RankingDocument::setUpPage(QPagedPaintDevice *device)
{
    device->setPageSize(QPageSize(QPageSize::A4));
    device->setPageOrientation(QPageLayout::Portrait);
    device->setPageMargins(QMarginsF(MarginMm, MarginMm, MarginMm, MarginMm),
                           QPageLayout::Millimeter);
}

QByteArray RankingDocument::pdf() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in an inner block so that it is gone before the buffer's bytes are
        // taken.
        QPdfWriter writer(&buffer);
        setUpPage(&writer);
        // Has to precede paint, which derives its pixel measures from it.
        writer.setResolution(300);
        writer.setTitle(title());
        writer.setCreator(QStringLiteral("Bzuk 2"));
        if (!paint(&writer))
            return QByteArray();
    }
    QByteArray pdf = buffer.data();
    // The Qt kit of the Windows build writes "2" where the document
    // information dictionary closes, and readers stop at it. The mended
    // bytes keep their length, so the cross-reference table stays right.
    static const QByteArray broken = "\n/Trapped /False\n2\nendobj\n";
    // A newline and a "2" give way to two closing brackets, two bytes for two, so no later offset
    // moves.
    static const QByteArray mended = "\n/Trapped /False>>\nendobj\n";
    static_assert(sizeof("\n/Trapped /False\n2\nendobj\n") ==
                  sizeof("\n/Trapped /False>>\nendobj\n"));
    const qsizetype at = pdf.indexOf(broken);
    // Only the first match is replaced; a file without the pattern is returned as written.
    if (at >= 0)
        pdf.replace(at, broken.size(), mended);
    return pdf;
}
