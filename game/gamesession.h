#pragma once

#include "questions/pquestion.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>

#include <array>

class BoardLink;
class GamePacer;
struct pCsv;

// The four answer panels, A to D: lit in their own colours or dark.
struct PanelStates
{
    std::array<bool, 4> lit = {};

    // "L" for a lit panel, "D" for a dark one, A to D: "LDLL".
    QString toString() const;
    friend bool operator==(const PanelStates &a, const PanelStates &b) { return a.lit == b.lit; }
};

// One contestant's game: the questions drawn from the ticked sets in turn,
// the wait for the answer on the board link's first player, the flashes of
// the chosen and the correct panel, the points, the game clock and the end
// of the game. It shows and sounds nothing itself: it says what happens
// through its signals, and whoever shows the game (the window) does it.
//
// Its pauses and its wait for an answer are its pacer's. The station's
// pacer lets events run there, and everything that runs then runs nested
// inside play(): the clock's and the poll's ticks, keys, clicks, a close,
// even a second game on the same session, which shares the counters, the
// clock and MyExit with the first, as the station always did. A test's
// pacer moves a clock on instead, and a game of 100 questions takes
// milliseconds.
class GameSession : public QObject
{
    Q_OBJECT

public:
    // The signals a game gives, numbered as the signal buttons 1 to 4.
    enum class Signal
    {
        Wrong = 1,
        Correct = 2,
        End = 3,
        Start = 4
    };
    Q_ENUM(Signal)
    enum class View
    {
        Game,        // the question page, from the set-up on
        Registration // back for the next contestant at the very end
    };
    Q_ENUM(View)
    enum class Sound
    {
        Click // an answer was taken
    };
    Q_ENUM(Sound)

    // What games share, under the window's names for it.
    struct State
    {
        bool MyExit = false;  // clearing it stops the game at its next test
        qint32 gmPointer = 0; // questions drawn in this game
        qint32 gmUnit = 0;    // slot where the search for the next set starts
        qint32 gmCount = 0;   // questions per game
        qint64 gmTime = 0;    // the game's time in tenths of a second
    };

    static constexpr int FlashPasses = 5;
    static constexpr int FinalPasses = 5;
    // The clock's tick, and the unit of the game's time.
    static constexpr int TickMsecs = 100;

    // The game reads the latched answers of link, draws from sets and
    // parses each question into question; all three must outlive it.
    GameSession(BoardLink &link, QuestionSets &sets, pCsv &question, QObject *parent = nullptr);

    // The pacer is not owned; it must outlive every game played with it.
    void setPacer(GamePacer *pacer) { m_pacer = pacer; }
    GamePacer *pacer() const { return m_pacer; }

    State &state() { return m_state; }
    const State &state() const { return m_state; }
    // Ticks every 100 ms from the set-up until the questions are over.
    QTimer *clockTimer() { return &m_clock; }

    // Plays one game of questionCount questions; returns when it is over
    // or was stopped (MyExit cleared).
    void play(int questionCount);
    void stop() { m_state.MyExit = false; }

    // Draws the next question from the ticked sets, the next set after the
    // last one asked, into the question record; false when the game has
    // had its questions or no ticked set has a line that can be played.
    // Lines that cannot be played are skipped, and the log says so.
    bool nextQuestion();
    // The game's time, in whole tenths since the set-up, from the clock:
    // ticks can come late or merge, the clock does not. Time while the game
    // waits for its board does not count.
    void tick();

    // The board the game is answered on is lost (its adapter pulled out) or
    // back; the link tells it, tests may too.
    void setBoardLost(bool lost);
    // Looks again whether the game waits for its board: the board is lost
    // and the game is answered on it, not on the keyboard (the link's block
    // flag). Whoever changes that flag calls this.
    void updateBoardWait();
    // While a game is at its questions, its board is lost and the game is
    // answered on the board, the game's time stands still: the wait is not
    // the contestant's.
    bool waitingForBoard() const { return m_waitSince >= 0; }

    // The panels for an answer number (1 to 4; anything else matches no
    // panel): the given panel dark and the others lit; all lit (blackOut);
    // with negativ, only the given panel lit, or all dark (blackOut).
    static PanelStates panels(int answer, bool negativ, bool blackOut);
    // "Počet bodov: 3", "Čas: 57s" (whole seconds of the time in tenths).
    static QString pointsText(int points);
    static QString timeText(qint64 tenths);
    // The sound file of a sound, in the working folder.
    static QString soundFile(Sound sound);

Q_SIGNALS:
    // The set-up has begun: the counters are set and the game may go on.
    void started();
    void signalRequested(GameSession::Signal signal);
    void viewRequested(GameSession::View view);
    void soundRequested(GameSession::Sound sound);
    // A question and its four answers, as the file has them, and the number
    // of the correct one (1 to 4; anything else matches no answer).
    void questionShown(const QString &question, const QStringList &answers, int correct);
    void panelsChanged(const PanelStates &panels);
    // The result, shown with all panels lit before the end signal.
    void resultShown(int points, qint64 tenths);
    // The game is over with this result; its row belongs in the table now,
    // before the pauses at the end, during which a close may come.
    void finished(int points, qint64 tenths);
    // A line for the status log.
    void logLine(const QString &line);
    // The game began or stopped waiting for its board (see waitingForBoard).
    void boardWaitChanged(bool waiting);

private:
    void showPanels(int answer, bool negativ, bool blackOut);
    bool drawFrom(pQuestion &set, QString &asked);
    void logSkippedBeyond(const QString &name, int skipped);
    // Lines skipped for one question that the log names one by one.
    static constexpr int MaxSkipLines = 5;

    BoardLink &m_link;
    QuestionSets &m_sets;
    pCsv &m_question;
    GamePacer *m_pacer = nullptr;
    State m_state;
    QTimer m_clock{this};
    qint64 m_startMsecs = 0; // the clock at the set-up
    // The waits for the board: the board is lost now, the game is at its
    // questions, the time waited before this wait, and the clock when this
    // wait began (-1 while none).
    bool m_boardLost = false;
    int m_atQuestions = 0;
    qint64 m_waitedMsecs = 0;
    qint64 m_waitSince = -1;
    qint64 waitedMsecs(qint64 now) const;
};

Q_DECLARE_METATYPE(PanelStates)
