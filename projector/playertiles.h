#pragma once

#include "game/gamesession.h"

#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QTimer>
#include <QWidget>

class QLabel;
class QProgressBar;

// The players of a group game under the answers: a tile per player with
// their letter and name, which shows that the player has answered (never
// which answer), then whether they were right; a bar with the question's
// time left when it has a limit; and at the end the round's ranking on the
// tiles, best first. Hidden during a game of one contestant.
class PlayerTiles : public QWidget
{
    Q_OBJECT

public:
    explicit PlayerTiles(double scale, QWidget *parent = nullptr);

    // Each player's own colour, 1 to 6 (A to F), under white text.
    static QColor playerColour(int player);
    // "1. Eva Malá — 3 body, 12,3 s": a place in the round's ranking.
    static QString rankText(int place, const QString &name, int points, qint64 msecs);
    // The places of a round: the most points first, then the shorter time;
    // equal points and time share a place (1, 1, 3).
    static QList<int> places(const QList<GameSession::PlayerResult> &ranked);
    // The results ordered as the ranking shows them.
    static QList<GameSession::PlayerResult> ranked(QList<GameSession::PlayerResult> results);

    void setScale(double scale);
    // Shows the game from its own signals.
    void follow(GameSession *game);
    GameSession *game() const { return m_game; }

    // A tile's text, for tests; empty for a player without a tile.
    QString tileText(int player) const;
    QString timeLeftText() const;

private:
    struct Tile
    {
        int player = 0;
        QLabel *label = nullptr;
    };
    void setUp();
    void setState(int player, const QString &state, const QColor &background);
    void showTimeLeft(qint64 leftMsecs, bool running);
    void updateTimeLeft();
    void showRanking(const QList<GameSession::PlayerResult> &results);
    Tile *tile(int player);
    int px(int designPixels) const;

    GameSession *m_game = nullptr;
    double m_scale;
    QList<Tile> m_tiles;
    QWidget *m_row = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_left = nullptr;
    QTimer m_tick{this};
    qint64 m_leftMsecs = -1;
    qint64 m_leftSince = 0; // the clock when m_leftMsecs was given
    int m_limitMsecs = 0;
};
