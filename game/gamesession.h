#pragma once

#include "game/steptimer.h"
#include "questions/pcsv.h"
#include "questions/pquestion.h"
#include "util/stepschedule.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>

#include <array>
#include <functional>

// The four answer panels, A to D: lit in their own colours or dark.
struct PanelStates
{
    std::array<bool, 4> lit = {};

    // "L" for a lit panel, "D" for a dark one, A to D: "LDLL".
    QString toString() const;
    friend bool operator==(const PanelStates &a, const PanelStates &b) { return a.lit == b.lit; }
};

// One contestant's game: the questions drawn from the ticked sets in turn,
// the wait for the contestant's first press, the flashes of the chosen and
// the correct panel, the points, the game's time and the end of the game.
// A group game is the same machine with up to six players, each on their
// own buttons: a question waits until every player has answered, its time
// limit is over or the operator closes it; then the answers are revealed
// together with the correct panel's flash.
// It shows, sounds and sends nothing itself: it says what happens through
// its signals, and whoever shows the game (the window, the projector) and
// whoever talks to the board (the station) does it.
//
// A state machine: start() sets a game up and returns; from then on the
// game moves on when a press comes (press()), when its step timer wakes it
// for the next blink step, or when it is stopped. Nothing runs nested in
// it, and a second game cannot start while one is in play. Its pauses keep
// to a grid of blink steps that starts at the press itself, so the flashes
// and the signal after them are as far from the press as the steps say,
// however late the event loop came round to the press.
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
    // Where a game is. Idle between games; a stopped game is idle too.
    enum class Phase
    {
        Idle,
        Answering,    // the question and its answers shown, all lit
        ChosenFlash,  // the chosen panel blinks dark and lit
        CorrectFlash, // the correct panel blinks lit and dark, the others dark
        EndSignal,    // the result shown, the end signal given
        FinalPause    // before the way back to the registration page
    };
    Q_ENUM(Phase)

    // One player's result in a group game: the points and the time, the
    // sum of each question's answer time (until the question closed for a
    // question the player did not answer).
    struct PlayerResult
    {
        int player = 0; // 1 to 6, A to F
        int points = 0;
        qint64 msecs = 0;
        qint64 tenths() const { return msecs / TickMsecs; }
        friend bool operator==(const PlayerResult &a, const PlayerResult &b)
        {
            return a.player == b.player && a.points == b.points && a.msecs == b.msecs;
        }
    };
    // How a player's answer to a question turned out, at the reveal.
    enum class Mark
    {
        Unanswered,
        Right,
        Wrong
    };
    Q_ENUM(Mark)

    // What a game keeps, under the window's names for it.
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

    // The game draws from sets, which must outlive it.
    explicit GameSession(QuestionSets &sets, QObject *parent = nullptr);
    ~GameSession() override;

    // The timer of the blink steps; not owned. Without one the game has a
    // precise timer of its own.
    void setStepTimer(StepTimer *timer);
    StepTimer *stepTimer() const { return m_steps; }
    // The length of a blink step in milliseconds, read at the start of
    // every pause; 100 until given.
    void setStepMsecs(std::function<int()> stepMsecs) { m_stepMsecs = std::move(stepMsecs); }

    State &state() { return m_state; }
    const State &state() const { return m_state; }
    Phase phase() const { return m_phase; }
    // From the set-up until the game ends, is stopped or aborted.
    bool isRunning() const { return m_running; }
    // The question being asked (or last asked).
    const pCsv &question() const { return m_question; }
    // When the answers of the question were shown, on the station's clock.
    qint64 shownAt() const { return m_shownAt; }
    // Ticks every 100 ms from the set-up until the questions are over.
    QTimer *clockTimer() { return &m_clock; }

    // Sets up a game of questionCount questions and returns; false, with
    // nothing changed, while a game is in play.
    bool start(int questionCount);
    // A group game of the players given (1 to 6, each once, in any order;
    // they play in the order A to F). A time limit of 0 seconds is none.
    // names: what the views call the players, A to F; "Hráč A" ... where
    // none is given.
    bool startGroup(int questionCount, QList<int> players, int timeLimitSecs = 0,
                    const QStringList &names = {});
    bool isGroup() const { return m_group; }
    QList<int> players() const { return m_players; }
    QString nameOf(int player) const;
    // Whether player has answered the question being asked.
    bool hasAnswered(int player) const;
    // Closes the question of a group game now (the operator's Enter):
    // whoever has not answered has no answer.
    void closeQuestion();
    // Clears MyExit: the game stops at its next test. In the wait for an
    // answer that is at once: the wait ends without an answer, the click
    // comes and one flash pass with all panels lit follows.
    void stop();
    // Ends the game where it is, without a row and without a further step
    // or signal (the window is closing).
    void abort();

    // A press of player's button (1 to 4) that arrived at msecs on the
    // station's clock. The first press of the contestant (player 1; in a
    // group game, of each player) after the answers were shown is the
    // answer; every other press is ignored: one that came before the
    // question, during the flashes, a later one of the same player, one of
    // a player who does not take part, or one with no button.
    void press(int player, int button, qint64 msecs);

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
    // back; the station tells it, tests may too.
    void setBoardLost(bool lost);
    // Whether the game is answered on the board (not on the keyboard): only
    // then does a lost board make it wait.
    void setAnsweredOnBoard(bool onBoard);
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
    // "Hráč A" ... "Hráč F": a player without a name.
    static QString playerName(int player);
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
    // The answer of the question was taken: button (0 for none, a stopped
    // wait), and how long after the answers showed it came.
    void answerTaken(int button, qint64 msecs);
    // The result, shown with all panels lit before the end signal.
    void resultShown(int points, qint64 tenths);
    // The game is over with this result; its row belongs in the table now,
    // before the pauses at the end, during which a close may come.
    void finished(int points, qint64 tenths);
    // A group game: a player's first press of the question has come (never
    // which button).
    void playerAnswered(int player);
    // The question's time limit: the time left, and whether it runs now (it
    // stands while the game waits for its board). Given when the question
    // is shown and whenever that changes; a left of -1 is no limit.
    void timeLeftChanged(qint64 leftMsecs, bool running);
    // A group game's question closed: each player's mark, players A to F.
    void answersRevealed(const QList<GameSession::Mark> &marks);
    // A group game's result and end, players A to F; as resultShown and
    // finished for one contestant.
    void groupResultShown(const QList<GameSession::PlayerResult> &results);
    void groupFinished(const QList<GameSession::PlayerResult> &results);
    // The game is idle again: it went back to the registration, was
    // stopped or aborted.
    void ended();
    // A line for the status log.
    void logLine(const QString &line);
    // The game began or stopped waiting for its board (see waitingForBoard).
    void boardWaitChanged(bool waiting);
    void phaseChanged(GameSession::Phase phase);

private:
    void setPhase(Phase phase);
    void showPanels(int answer, bool negativ, bool blackOut);
    // A pause of steps + 1 blink steps from where the last one ended.
    void pause(int steps);
    void step();
    void startFlash(int answer, bool negativ);
    bool flashStep(int answer, bool negativ);
    void showNextQuestionOrEnd();
    void takeAnswer(int button, qint64 at);
    bool begin(int questionCount);
    void reveal(qint64 at);
    void runLimit();
    int playerIndex(int player) const;
    void endOfQuestions();
    void stopHere();
    void updateBoardWait();
    bool drawFrom(pQuestion &set, QString &asked);
    void logSkippedBeyond(const QString &name, int skipped);
    qint64 now() const;
    // The time that counts: the clock less the waits for the board.
    qint64 gameClock(qint64 at) const;
    qint64 waitedMsecs(qint64 now) const;
    // Lines skipped for one question that the log names one by one.
    static constexpr int MaxSkipLines = 5;

    QuestionSets &m_sets;
    pCsv m_question;
    QPointer<StepTimer> m_steps;
    std::function<int()> m_stepMsecs;
    State m_state;
    Phase m_phase = Phase::Idle;
    QTimer m_clock{this};
    StepTimer *m_ownSteps = nullptr;
    bool m_running = false;
    bool m_atQuestions = false; // from the set-up until the questions are over
    // Counts set-ups and ends: a receiver of a signal may stop or abort the
    // game, and what follows the signal then does not happen.
    quint32 m_generation = 0;
    qint64 m_startMsecs = 0; // the clock at the set-up
    StepSchedule m_grid;     // where the pauses end
    qint64 m_shownAt = 0;
    qint64 m_shownGameClock = 0; // the time that counts, at m_shownAt
    int m_points = 0;
    int m_chosen = 0;
    // The group game: the players in order, their answers to the question
    // being asked (button 0: none yet; the answer time), their points and
    // times so far.
    bool m_group = false;
    QList<int> m_players;
    QStringList m_names;
    struct Answer
    {
        int button = 0;
        qint64 msecs = 0;
    };
    QList<Answer> m_answers;
    QList<PlayerResult> m_results;
    int m_limitMsecs = 0;
    qint64 m_limitLeft = 0; // the limit's time left when it last stood
    qint64 m_limitEnd = 0;  // where it ends while it runs
    int m_pass = 0;
    bool m_secondHalf = false; // the second pause of a flash pass
    // The waits for the board: the board is lost now, the game is answered
    // on it, the time waited before this wait, and the clock when this
    // wait began (-1 while none).
    bool m_boardLost = false;
    bool m_onBoard = true;
    qint64 m_waitedMsecs = 0;
    qint64 m_waitSince = -1;
};

Q_DECLARE_METATYPE(PanelStates)
Q_DECLARE_METATYPE(GameSession::PlayerResult)
