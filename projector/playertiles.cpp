/*
 * Shows a group game as a row of player tiles with a time bar below, driven by the signals of a
 * GameSession. Following a game wires those signals to a few slots: a start rebuilds the tiles,
 * later signals recolour and relabel them, and the end of the round puts them in ranking order.
 * The tile list is the shared state: its order matches the labels in the row and decides which
 * mark goes to which tile. The remaining time is stored with the clock reading at which it came,
 * so a timer can count it down between signals.
 */
#include "projector/playertiles.h"

#include "util/clock.h"
#include "util/named.h"
#include "util/slovakcount.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// These three sizes are in design pixels and go through px() before use.
constexpr int TileHeight = 64;
constexpr int TileFontPixels = 22;
constexpr int TimeBarHeight = 14;

const QColor AnsweredColour(0x45, 0x5A, 0x64);
const QColor RightColour(0x1B, 0x7A, 0x2E);
const QColor WrongColour(0xB7, 0x1C, 0x1C);
const QColor UnansweredColour(0x75, 0x75, 0x75);

// One decimal with a decimal comma: 12345 ms gives "12,3".
QString secondsText(qint64 msecs)
{
    return QString::number(msecs / 1000.0, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

PlayerTiles::PlayerTiles(double scale, QWidget *parent) : QWidget(parent), m_scale(scale)
{
    setObjectName(QStringLiteral("PlayerTiles"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_row = new QWidget(this);
    auto *row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    layout->addWidget(m_row);
    auto *timeRow = new QHBoxLayout;
    timeRow->setContentsMargins(0, 0, 0, 0);
    m_bar = named(new QProgressBar(this), "TimeLeftBar");
    m_bar->setTextVisible(false);
    m_left = named(new QLabel(this), "TimeLeft");
    m_left->setTextFormat(Qt::PlainText);
    timeRow->addWidget(m_bar, 1);
    timeRow->addWidget(m_left);
    layout->addLayout(timeRow);
    m_bar->hide();
    m_left->hide();
    m_tick.setInterval(100);
    connect(&m_tick, &QTimer::timeout, this, &PlayerTiles::updateTimeLeft);
    // Needs m_row and m_bar to exist already, as it sets their heights.
    setScale(scale);
    // Stays hidden until setUp() finds a group game.
    hide();
}

QColor PlayerTiles::playerColour(int player)
{
    switch (player) {
    case 1:
        return QColor(0x00, 0x69, 0x5C);
    case 2:
        return QColor(0x6A, 0x1B, 0x9A);
    case 3:
        return QColor(0xBF, 0x36, 0x0C);
    case 4:
        return QColor(0x28, 0x35, 0x93);
    case 5:
        return QColor(0x4E, 0x34, 0x2E);
    case 6:
        return QColor(0xAD, 0x14, 0x57);
    // Numbers outside 1 to 6 get a neutral grey.
    default:
        return QColor(0x42, 0x42, 0x42);
    }
}

QString PlayerTiles::rankText(int place, const QString &name, int points, qint64 msecs)
{
    // The last three texts are filled in by a single arg() call, so a "%3" or "%4" inside a
    // player's name stays as it is.
    return QStringLiteral("%1. %2 — %3, %4 s")
        .arg(place)
        .arg(name, countText(points, "bod", "body", "bodov"), secondsText(msecs));
}

QList<GameSession::PlayerResult> PlayerTiles::ranked(QList<GameSession::PlayerResult> results)
{
    // Players equal in points and time keep the order they came in, because the sort is stable.
    // The list is taken by value, so the caller's own order is untouched.
    std::stable_sort(results.begin(), results.end(),
                     [](const GameSession::PlayerResult &a, const GameSession::PlayerResult &b) {
                         if (a.points != b.points)
                             return a.points > b.points;
                         return a.msecs < b.msecs;
                     });
    return results;
}

// Compares each result only with the one before it, so the list must already be ordered by
// ranked(). With the first two equal, k = 1 repeats place 1 and k = 2 gets k + 1 = 3.
QList<int> PlayerTiles::places(const QList<GameSession::PlayerResult> &ranked)
{
    QList<int> places;
    for (int k = 0; k < ranked.size(); ++k) {
        const bool shared = k > 0 && ranked.at(k).points == ranked.at(k - 1).points &&
                            ranked.at(k).msecs == ranked.at(k - 1).msecs;
        places << (shared ? places.last() : k + 1);
    }
    return places;
}

int PlayerTiles::px(int designPixels) const
{
    // At least 1, so that a very small scale can't give a zero font size or height.
    return qMax(1, qRound(designPixels * m_scale));
}

void PlayerTiles::setScale(double scale)
{
    m_scale = scale;
    QFont f(QStringLiteral("Times New Roman"));
    f.setStyleHint(QFont::Serif);
    f.setBold(true);
    f.setPixelSize(px(TileFontPixels));
    // Set on the whole widget: the labels inherit it, including tiles made later by setUp().
    setFont(f);
    m_row->setFixedHeight(px(TileHeight));
    m_bar->setFixedHeight(px(TimeBarHeight));
}

void PlayerTiles::follow(GameSession *game)
{
    m_game = game;
    connect(game, &GameSession::started, this, &PlayerTiles::setUp);
    connect(game, &GameSession::questionShown, this, [this] {
        for (const Tile &t : std::as_const(m_tiles))
            setState(t.player, QString(), playerColour(t.player));
    });
    // Said of the question, not of the player: "odpovedal" is a boy's word,
    // and half the tiles are girls'.
    connect(game, &GameSession::playerAnswered, this,
            [this](int player) { setState(player, QStringLiteral("odpovedané"), AnsweredColour); });
    connect(game, &GameSession::answersRevealed, this,
            [this](const QList<GameSession::Mark> &marks) {
                // A negative time stops the countdown and hides the bar.
                showTimeLeft(-1, false);
                // Marks are matched to tiles by position, not by player number, so m_tiles must
                // still be in the order in which setUp() read the players.
                for (int k = 0; k < marks.size() && k < m_tiles.size(); ++k) {
                    switch (marks.at(k)) {
                    case GameSession::Mark::Right:
                        setState(m_tiles.at(k).player, QStringLiteral("správne"), RightColour);
                        break;
                    case GameSession::Mark::Wrong:
                        setState(m_tiles.at(k).player, QStringLiteral("nesprávne"), WrongColour);
                        break;
                    case GameSession::Mark::Unanswered:
                        setState(m_tiles.at(k).player, QStringLiteral("bez odpovede"),
                                 UnansweredColour);
                        break;
                    }
                }
            });
    connect(game, &GameSession::timeLeftChanged, this, &PlayerTiles::showTimeLeft);
    connect(game, &GameSession::groupResultShown, this, &PlayerTiles::showRanking);
    // A view made during a game (the projector opened) shows it at once.
    if (game->isRunning())
        setUp();
}

// The pointer leads into m_tiles and is good only until that list changes.
PlayerTiles::Tile *PlayerTiles::tile(int player)
{
    for (Tile &t : m_tiles) {
        if (t.player == player)
            return &t;
    }
    return nullptr;
}

void PlayerTiles::setUp()
{
    // Deleting a label also takes it out of the row's layout, so a new game starts with an empty
    // row.
    for (const Tile &t : std::as_const(m_tiles))
        delete t.label;
    m_tiles.clear();
    showTimeLeft(-1, false);
    const bool group = m_game && m_game->isGroup();
    setVisible(group);
    if (!group)
        return;
    auto *row = static_cast<QHBoxLayout *>(m_row->layout());
    for (int player : m_game->players()) {
        auto *label =
            named(new QLabel(m_row), qPrintable(QStringLiteral("PlayerTile%1").arg(player)));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        // Without this the palette's Window colour, which setState() changes, would not be
        // painted.
        label->setAutoFillBackground(true);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Raised);
        // With the ignored vertical size policy, this keeps a long name from forcing the tile
        // wider or higher; the row's height is fixed in setScale().
        label->setMinimumSize(1, 1);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
        row->addWidget(label, 1);
        // Must come before setState(), which finds the label through m_tiles.
        m_tiles.append({player, label});
        setState(player, QString(), playerColour(player));
    }
}

void PlayerTiles::setState(int player, const QString &state, const QColor &background)
{
    Tile *t = tile(player);
    if (!t || !m_game)
        return;
    // Player 1 becomes "A", player 3 "C", followed by the name.
    const QString head =
        QString(QChar(u'A' + (player - 1))) + QStringLiteral(": ") + m_game->nameOf(player);
    t->label->setText(state.isEmpty() ? head : head + QLatin1Char('\n') + state);
    QPalette pal = t->label->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, Qt::white);
    t->label->setPalette(pal);
}

QString PlayerTiles::tileText(int player) const
{
    for (const Tile &t : m_tiles) {
        if (t.player == player)
            return t.label->text();
    }
    return QString();
}

QString PlayerTiles::timeLeftText() const
{
    // A label counts as hidden only after an explicit hide(), so the text is returned even while
    // the surrounding window isn't on screen.
    return m_left->isVisible() || !m_left->isHidden() ? m_left->text() : QString();
}

void PlayerTiles::showTimeLeft(qint64 leftMsecs, bool running)
{
    m_leftMsecs = leftMsecs;
    m_leftSince = Clock::instance().monotonicMsecs();
    if (leftMsecs < 0) {
        m_tick.stop();
        m_bar->hide();
        m_left->hide();
        return;
    }
    // The first word of a question's limit is its whole length.
    if (leftMsecs > m_limitMsecs || m_bar->isHidden())
        m_limitMsecs = int(leftMsecs);
    // The range stays at the question's full limit: 30000 first and 12000 later leaves the bar at
    // 40 %. The minimum of 1 matters because QProgressBar treats a range of 0 to 0 as a busy
    // indicator.
    m_bar->setRange(0, qMax(1, m_limitMsecs));
    m_bar->show();
    m_left->show();
    if (running)
        m_tick.start();
    else
        m_tick.stop();
    // Called after the timer is started or stopped, since the timer's state decides whether
    // elapsed time is subtracted.
    updateTimeLeft();
}

// While the timer runs, the time left is worked out afresh from the clock, so late ticks add no
// drift: 5000 ms given 1200 ms ago leaves 3800, shown as "4 s". With the timer stopped the given
// value stands still.
void PlayerTiles::updateTimeLeft()
{
    qint64 left = m_leftMsecs;
    if (m_tick.isActive())
        left -= Clock::instance().monotonicMsecs() - m_leftSince;
    left = qMax<qint64>(0, left);
    m_bar->setValue(int(left));
    // Whole seconds, rounded up: "0 s" only once the time is over.
    m_left->setText(QStringLiteral(" %1 s").arg((left + 999) / 1000));
}

void PlayerTiles::showRanking(const QList<GameSession::PlayerResult> &results)
{
    showTimeLeft(-1, false);
    const QList<GameSession::PlayerResult> order = ranked(results);
    const QList<int> place = places(order);
    auto *row = static_cast<QHBoxLayout *>(m_row->layout());
    QList<Tile> tiles;
    for (int k = 0; k < order.size(); ++k) {
        Tile *t = tile(order.at(k).player);
        if (!t)
            continue;
        // Taking each label out and adding it at the end, best first, leaves the row sorted from
        // left to right.
        row->removeWidget(t->label);
        row->addWidget(t->label, 1);
        t->label->setText(rankText(place.at(k), m_game->nameOf(t->player), order.at(k).points,
                                   order.at(k).msecs));
        QPalette pal = t->label->palette();
        // Back to the player's own colour, in place of the one for the last answer.
        pal.setColor(QPalette::Window, playerColour(t->player));
        t->label->setPalette(pal);
        tiles << *t;
    }
    // Replaced only after the loop, because tile() searches the old list and t points into it.
    m_tiles = tiles;
}
