#include "rankingview/rankingannouncement.h"

#include "ranking/plaintext.h"
#include "ranking/rankingmodel.h"
#include "util/slovakcount.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include <array>
#include <cmath>
#include <memory>

namespace {

const QColor Ground(0x0B, 0x1F, 0x4B);
const QColor Ink(0xFF, 0xFF, 0xFF);
const QColor Dim(0x9F, 0xB0, 0xD6);
const QColor Newest(0xFF, 0xD5, 0x4A);
const QColor NewestBand(0x1C, 0x3A, 0x7A);
// The first three places in gold, silver and bronze.
const QColor Medals[3] = {QColor(0xFF, 0xC8, 0x2E), QColor(0xD8, 0xDE, 0xE9),
                          QColor(0xE0, 0x9A, 0x5A)};

// A column of the announcement. The short ones (place, class, points,
// time) are as wide as their widest text, up to a share of the width; the
// name and the school share what is left.
struct ShownColumn
{
    int modelColumn;
    qreal share; // the most a short column takes; a long one's part of the rest
    bool right;
    bool fitsText;
};
constexpr std::array<ShownColumn, 6> ShownColumns = {{
    {RankingModel::PlaceColumn, 0.12, true, true},
    {RankingModel::NameColumn, 0.53, false, false},
    {RankingModel::SchoolColumn, 0.47, false, false},
    {RankingModel::ClassColumn, 0.15, false, true},
    {RankingModel::PointsColumn, 0.10, true, true},
    {RankingModel::TimeColumn, 0.18, true, true},
}};

// The text in a font no larger than font that fits width, down to a part
// of its size; what still does not fit is cut short.
QString fitted(QFont &font, const QString &text, int width, int smallestPercent)
{
    const int smallest = qMax(1, font.pixelSize() * smallestPercent / 100);
    while (font.pixelSize() > smallest && QFontMetricsF(font).horizontalAdvance(text) > width)
        font.setPixelSize(qMax(smallest, font.pixelSize() * 9 / 10));
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, width);
}

// The most rows on a screen, and the fewest a screen is divided into, so
// that a single winner does not fill it with letters a metre high.
constexpr int MostRows = 8;
constexpr int FewestRows = 4;

QFont sans(int pixels, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(qMax(1, pixels));
    font.setBold(bold);
    return font;
}

QString shownCellText(const RankingModel &ranking, int row, int column)
{
    switch (column) {
    case RankingModel::PlaceColumn:
        return RankingModel::placeText(ranking.place(row));
    default:
        // The ranking's own texts: the time with its unit, the rest as
        // registered, on one line.
        return PlainText::oneLine(ranking.index(row, column).data().toString());
    }
}

} // namespace

RankingAnnouncement::RankingAnnouncement(QWidget *parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setObjectName(QStringLiteral("RankingAnnouncement"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QStringLiteral("Poradie"));
}

// A ranking owned by the announcement (a child) goes after this part of it:
// its signals must not reach it any more.
RankingAnnouncement::~RankingAnnouncement()
{
    disconnectRanking();
}

void RankingAnnouncement::disconnectRanking()
{
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
}

void RankingAnnouncement::setRanking(const RankingModel *ranking)
{
    disconnectRanking();
    m_ranking = ranking;
    if (ranking) {
        for (auto changed : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            m_connections << connect(ranking, changed, this, &RankingAnnouncement::rankingChanged);
        m_connections << connect(ranking, &QAbstractItemModel::modelReset, this,
                                 &RankingAnnouncement::rankingChanged);
        m_connections << connect(ranking, &QAbstractItemModel::layoutChanged, this,
                                 &RankingAnnouncement::rankingChanged);
        m_connections << connect(ranking, &QAbstractItemModel::dataChanged, this,
                                 &RankingAnnouncement::rankingChanged);
        m_connections << connect(ranking, &QObject::destroyed, this,
                                 &RankingAnnouncement::rankingChanged);
    }
    m_revealed = 0;
    Q_EMIT revealChanged(0, announcedRows());
    update();
}

int RankingAnnouncement::totalRows() const
{
    return m_ranking ? m_ranking->rowCount() : 0;
}

// The rows from the first place down to the start place, a shared place
// whole; past the last place, every row.
int RankingAnnouncement::announcedRows() const
{
    const int n = totalRows();
    if (m_startPlace <= 0)
        return n;
    int rows = 0;
    while (rows < n && m_ranking->place(rows) <= m_startPlace)
        ++rows;
    return rows;
}

void RankingAnnouncement::setStartPlace(int place)
{
    m_startPlace = qMax(0, place);
    m_revealed = 0;
    Q_EMIT revealChanged(0, announcedRows());
    update();
}

int RankingAnnouncement::placeStart(int row) const
{
    // A place is one more than the rows before its first row.
    return qBound(0, m_ranking->place(row) - 1, row);
}

int RankingAnnouncement::placeEnd(int row) const
{
    const int place = m_ranking->place(row);
    int end = row + 1;
    while (end < totalRows() && m_ranking->place(end) == place)
        ++end;
    return end;
}

void RankingAnnouncement::setRevealed(int revealed)
{
    revealed = qBound(0, revealed, announcedRows());
    if (revealed == m_revealed)
        return;
    m_revealed = revealed;
    update();
    Q_EMIT revealChanged(m_revealed, announcedRows());
    if (isComplete())
        Q_EMIT completed();
}

void RankingAnnouncement::revealNext()
{
    const int n = announcedRows();
    if (m_revealed >= n)
        return;
    // The whole place above the ones revealed, shared or not.
    setRevealed(n - placeStart(n - m_revealed - 1));
}

void RankingAnnouncement::hideLast()
{
    const int n = announcedRows();
    if (m_revealed <= 0)
        return;
    setRevealed(n - placeEnd(n - m_revealed));
}

void RankingAnnouncement::revealAll()
{
    setRevealed(announcedRows());
}

void RankingAnnouncement::restart()
{
    setRevealed(0);
}

// Rows come and go (a game ends, a row is removed): what was revealed stays
// revealed, and a place is never shown in part.
void RankingAnnouncement::rankingChanged()
{
    const int n = announcedRows();
    int revealed = qMin(m_revealed, n);
    if (revealed > 0 && revealed < n)
        revealed = n - placeStart(n - revealed);
    if (revealed != m_revealed) {
        m_revealed = revealed;
        Q_EMIT revealChanged(m_revealed, n);
    }
    update();
}

int RankingAnnouncement::rowsPerScreen() const
{
    return qBound(FewestRows, announcedRows(), MostRows);
}

int RankingAnnouncement::firstShownRow() const
{
    return announcedRows() - m_revealed;
}

int RankingAnnouncement::shownRowCount() const
{
    return qMin(m_revealed, rowsPerScreen());
}

void RankingAnnouncement::showFullScreenOn(QScreen *screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    // Made a window only now, a child widget's native window may keep the
    // parent's as its own parent, which ties it to the parent's screen:
    // better made with Qt::Window.
    setWindowFlag(Qt::Window, true);
    connect(this, &RankingAnnouncement::closeRequested, this, &QWidget::close,
            Qt::UniqueConnection);
    if (screen) {
        // The native window made first and then moved to the screen: on X11
        // each screen may be a display of its own, and a window placed by
        // its geometry alone opened on the first, whose corner has the same
        // coordinates.
        if (!windowHandle())
            winId();
        windowHandle()->setScreen(screen);
        setGeometry(screen->geometry());
    }
    // With the keys taken from another window, the keyboard stays there: on
    // a screen without a window manager nothing would give it back later.
    // showFullScreen() would activate the window.
    setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) |
                   Qt::WindowFullScreen);
    show();
    raise();
    if (!m_keysOf) {
        activateWindow();
        setFocus(Qt::OtherFocusReason);
    }
}

void RankingAnnouncement::takeKeysOf(QWidget *window)
{
    if (m_keysOf)
        qApp->removeEventFilter(this);
    m_keysOf = window;
    if (window)
        qApp->installEventFilter(this);
}

bool RankingAnnouncement::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Not while the operator types into a field of that window (the next
    // contestant's name): the keys are theirs then.
    const QWidget *typing = m_keysOf ? m_keysOf->focusWidget() : nullptr;
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && m_keysOf && isVisible() &&
        watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == m_keysOf &&
        !(typing && typing->testAttribute(Qt::WA_InputMethodEnabled))) {
        const std::unique_ptr<QEvent> key(event->clone());
        QCoreApplication::sendEvent(this, key.get());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void RankingAnnouncement::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.fillRect(rect(), Ground);

    const int w = width();
    const int h = height();
    const int margin = qMax(4, w / 32);
    const int inner = w - 2 * margin;
    const int titleBand = h * 14 / 100;
    const int headBand = h * 5 / 100;
    const int footBand = h * 4 / 100;

    QString title = QStringLiteral("Poradie");
    if (m_ranking && !m_ranking->filterCaption().isEmpty())
        title += QStringLiteral(" – ") + PlainText::oneLine(m_ranking->filterCaption());
    QFont titleFont = sans(titleBand * 55 / 100, true);
    title = fitted(titleFont, title, inner, 60);
    painter.setFont(titleFont);
    painter.setPen(Ink);
    painter.drawText(QRect(margin, 0, inner, titleBand), Qt::AlignLeft | Qt::AlignVCenter, title);

    const int n = totalRows();
    if (m_revealed == 0) {
        // Before the first step: what is coming, and how to go on.
        QFont big = sans(h / 12, true);
        const QString lead = fitted(big,
                                    n == 0 ? QStringLiteral("Zatiaľ nie sú žiadne výsledky")
                                           : QStringLiteral("Vyhlásenie výsledkov"),
                                    inner, 40);
        painter.setFont(big);
        painter.drawText(QRect(margin, titleBand, inner, h / 2 - titleBand),
                         Qt::AlignHCenter | Qt::AlignBottom, lead);
        if (n > 0) {
            QFont count = sans(h / 20);
            QString line = countText(n, "súťažiaci", "súťažiaci", "súťažiacich");
            if (announcedRows() < n)
                line += QStringLiteral(", vyhlasuje sa od %1. miesta")
                            .arg(m_ranking->place(announcedRows() - 1));
            const QString contestants = fitted(count, line, inner, 40);
            painter.setFont(count);
            painter.setPen(Dim);
            painter.drawText(QRect(margin, h / 2 + h / 30, inner, h / 10),
                             Qt::AlignHCenter | Qt::AlignTop, contestants);
            QFont foot = sans(footBand * 6 / 10);
            const QString keys = fitted(foot,
                                        QStringLiteral("Ďalšie miesto: medzerník alebo klik · "
                                                       "späť: Backspace · koniec: Esc"),
                                        inner, 50);
            painter.setFont(foot);
            painter.drawText(QRect(margin, h - footBand * 2, inner, footBand),
                             Qt::AlignHCenter | Qt::AlignVCenter, keys);
        }
        return;
    }

    const int top = titleBand + headBand;
    const int rowHeight = (h - top - footBand) / rowsPerScreen();
    // As large as a row allows, but no larger than a screen's width gives
    // the columns room for.
    const int rowType = qMin(rowHeight * 48 / 100, inner / 30);
    const QFont rowFont = sans(rowType);
    const QFont newestFont = sans(rowType, true);
    const QFont headFont = sans(headBand * 55 / 100);
    const int gap = qMax(2, inner / 80);

    // The short columns as wide as their title and every text of the
    // ranking (not only those shown, so that no column moves as the places
    // come), the long ones share the rest.
    QList<int> widths;
    int rest = inner;
    // Measured in fractions of a pixel and rounded up, since that is how
    // the texts are cut short.
    const QFontMetricsF headMetrics(headFont), rowMetrics(newestFont);
    for (const ShownColumn &c : ShownColumns) {
        int width = 0;
        if (c.fitsText) {
            qreal widest = headMetrics.horizontalAdvance(RankingModel::titles().at(c.modelColumn));
            for (int row = 0; row < n; ++row)
                widest = qMax(widest, rowMetrics.horizontalAdvance(
                                          shownCellText(*m_ranking, row, c.modelColumn)));
            width = qMin(int(std::ceil(widest)) + 1 + gap, int(c.share * inner));
            rest -= width;
        }
        widths << width;
    }
    QList<int> lefts;
    int x = margin;
    for (int c = 0; c < int(ShownColumns.size()); ++c) {
        if (!ShownColumns[c].fitsText)
            widths[c] = int(ShownColumns[c].share * qMax(0, rest));
        lefts << x;
        x += widths.at(c);
    }
    // A text wider than its column is set smaller, down to two thirds of
    // the row's type, and only then cut short.
    auto drawCell = [&](int c, const QRect &band, const QString &text) {
        const QRect cell(lefts.at(c), band.top(), qMax(1, widths.at(c) - gap), band.height());
        const QFont rowType = painter.font();
        QFont font = rowType;
        const QString shown = fitted(font, text, cell.width(), 66);
        painter.setFont(font);
        painter.drawText(
            cell, (ShownColumns[c].right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
            shown);
        painter.setFont(rowType);
    };

    // The columns' titles, small.
    painter.setFont(headFont);
    painter.setPen(Dim);
    const QRect headRect(margin, titleBand, inner, headBand);
    for (int c = 0; c < int(ShownColumns.size()); ++c)
        drawCell(c, headRect, RankingModel::titles().at(ShownColumns[c].modelColumn));

    const int first = firstShownRow();
    const int newestEnd = placeEnd(first);
    for (int i = 0; i < shownRowCount(); ++i) {
        const int row = first + i;
        const QRect band(0, top + i * rowHeight, w, rowHeight);
        const bool newest = row < newestEnd;
        if (newest)
            painter.fillRect(band, NewestBand);
        painter.setFont(newest ? newestFont : rowFont);
        const int place = m_ranking->place(row);
        for (int c = 0; c < int(ShownColumns.size()); ++c) {
            QColor colour = newest ? Newest : Ink;
            if (ShownColumns[c].modelColumn == RankingModel::PlaceColumn && place >= 1 &&
                place <= 3)
                colour = Medals[place - 1];
            painter.setPen(colour);
            drawCell(c, band, shownCellText(*m_ranking, row, ShownColumns[c].modelColumn));
        }
    }
}

void RankingAnnouncement::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        revealNext();
        break;
    case Qt::Key_Backspace:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        hideLast();
        break;
    case Qt::Key_Home:
        restart();
        break;
    case Qt::Key_End:
        revealAll();
        break;
    case Qt::Key_Escape:
        Q_EMIT closeRequested();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

void RankingAnnouncement::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        revealNext();
    else if (event->button() == Qt::RightButton)
        hideLast();
    else
        QWidget::mousePressEvent(event);
}
