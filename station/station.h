#pragma once

#include "game/gamesession.h"
#include "questions/pquestion.h"

#include <QDir>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class BoardLink;
class BoardSignals;
class ContestantsModel;
class SessionJournal;

// The station without its window: the question sets, the board link, the
// game, the signals, the contestants table and the session file, with the
// operator's actions on them. The window shows it and forwards what the
// operator does; a test can run a whole day through it without a window.
//
// Presses reach the game from the board link, stamped where their bytes
// arrived, or from the keyboard control, stamped when the key came; which of
// the two answers follows the tools page's modes. Every game's row goes into
// the table when its result is known, and the table onto the disk.
class Station : public QObject
{
    Q_OBJECT

public:
    // The contestant the next game is played for, as registered.
    struct Registration
    {
        QString name;
        QString school;
        QString contact;
        QString className;

        // Every field filled in.
        bool complete() const
        {
            return !name.isEmpty() && !school.isEmpty() && !contact.isEmpty() &&
                   !className.isEmpty();
        }
    };
    enum class StartResult
    {
        Started,
        Incomplete,  // the registration is not complete and must be
        GameRunning, // a game is in play; a second one does not start
        NoPlayers    // a group game with nobody taking part
    };
    // The six players of a group game, A to F.
    static constexpr int Players = 6;
    using GroupRegistration = std::array<Registration, Players>;

    // The link must outlive the station.
    explicit Station(BoardLink &link, QObject *parent = nullptr);
    ~Station() override;

    BoardLink &link() const { return m_link; }
    GameSession *game() const { return m_game; }
    BoardSignals *boardSignals() const { return m_signals; }
    ContestantsModel *contestants() const { return m_contestants; }
    SessionJournal &journal() const { return *m_journal; }
    QuestionSets &questionSets() { return *m_sets; }
    const QuestionSets &questionSets() const { return *m_sets; }

    // ---- the tools page's settings
    void setQuestionCount(int count) { m_questionCount = count; }
    int questionCount() const { return m_questionCount; }
    // The blink step, read at the start of every pause of a game.
    void setBlinkMsecs(int msecs) { m_blinkMsecs = msecs; }
    int blinkMsecs() const { return m_blinkMsecs; }
    // "Ovladanie klávesnicou": the keyboard answers, and the board's reports
    // latch nothing.
    void setKeyboardControl(bool on);
    bool keyboardControl() const { return m_keyboard; }
    // "Emulácia klávesnice": the board's presses become key presses (the
    // window synthesises them) and the release digit is honoured; unless
    // "Blokovať tlačidla" holds them, they answer no game.
    void setKeyEmulation(bool on);
    void setKeysBlocked(bool on) { m_keysBlocked = on; }
    void setClickSound(bool on) { m_clickSound = on; }
    // "Povoliť prázdnu registráciu".
    void setEmptyRegistrationAllowed(bool on) { m_emptyAllowed = on; }
    bool emptyRegistrationAllowed() const { return m_emptyAllowed; }
    // "Časový limit (s)" of a group game's questions; 0 is none.
    void setTimeLimitSecs(int secs) { m_timeLimitSecs = qMax(0, secs); }
    int timeLimitSecs() const { return m_timeLimitSecs; }
    // Whether the board's presses answer a game now.
    bool boardAnswers() const;

    // ---- the operator's actions
    // Starts a game for the contestant; the game runs on its own from here.
    StartResult startGame(const Registration &registration);
    // Starts a group game for those who take part: every player whose row
    // has a name, and every player who checked in. A player without a name
    // plays as "Hráč A" ... "Hráč F". The completeness rule holds for each
    // row that takes part; incomplete lists the players it refused.
    StartResult startGroupGame(const GroupRegistration &rows, QList<int> *incomplete = nullptr);
    // Who takes part in a group game of these rows, A to F.
    QList<int> groupPlayers(const GroupRegistration &rows) const;
    // Whether startGroupGame would start a game of these rows now.
    bool groupGameCanStart(const GroupRegistration &rows) const;
    // Esc: stops a running game at its next test.
    void stopGame();
    // Enter on the game page: closes a group game's question now.
    void closeQuestion();
    // While check-in is open (the registration page is shown, no game
    // runs), any press of a player checks that player in.
    void setCheckInOpen(bool open) { m_checkInOpen = open; }
    bool isCheckedIn(int player) const;
    void clearCheckIns();
    // A key of the keyboard control: player 1 on q w a s, player 2 on
    // o p k l, button 1 to 4. It latches as a board press does, for the key
    // emulation; under the keyboard control it answers the game.
    void keyAnswer(int player, int button);
    // The window is closing: a game at its questions ends without its row.
    void shutDown();

    // ---- the status log
    void log(const QString &line);
    void clearLog();
    // Lines left the log: a lasting fault of the session file is said
    // again at its next write.
    void logTrimmed() { m_journalFaultShown = false; }

    // ---- the contestants table and the session file
    // Keeps what earlier runs left in folder and takes a session file of
    // this run's own; the lists it kept (full paths) may be a day to go on
    // with. Only the first call does anything.
    QStringList beginJournal(const QDir &folder);
    // Puts the whole table into the session file now.
    void writeJournal();
    // The operator's answer about a day kept at start: the list it goes on
    // with (its rows put into the table), or none.
    void settleDay(const QString &listFile = QString());
    // Whether the last write of the session file failed.
    bool journalFailing() const { return m_journalFailing; }
    // Removes these rows of the table (indexes, any order), says which in
    // the log by their numbers and writes the session file once.
    void removeContestants(QList<int> rows);

Q_SIGNALS:
    void logLine(const QString &line);
    void logCleared();
    // A sound file of the working folder to play now.
    void soundRequested(const QString &fileName);
    // What the operator must see while it lasts about the session file;
    // empty when all is well.
    void journalProblemChanged(const QString &problem);
    // A start refused because the registration is not complete.
    void registrationIncomplete();
    // A player pressed a button during check-in (the first time).
    void playerCheckedIn(int player);
    void checkInsCleared();

private:
    void boardPressed(int player, int button, qint64 msecs);
    void gameFinished(int points, qint64 tenths);
    void groupFinished(const QList<GameSession::PlayerResult> &results);
    void checkIn(int player);
    void showJournalState();
    void journalWritten(const QString &error);

    BoardLink &m_link;
    std::unique_ptr<QuestionSets> m_sets;
    GameSession *m_game = nullptr;
    BoardSignals *m_signals = nullptr;
    ContestantsModel *m_contestants = nullptr;
    std::unique_ptr<SessionJournal> m_journal;

    int m_questionCount = 10;
    int m_blinkMsecs = 100;
    bool m_keyboard = false;
    bool m_emulation = false;
    bool m_keysBlocked = false;
    bool m_clickSound = true;
    bool m_emptyAllowed = false;
    int m_timeLimitSecs = 0;
    bool m_checkInOpen = false;
    std::array<bool, Players> m_checkedIn = {};
    // Who the running game is played for, taken when it started.
    Registration m_playing;
    GroupRegistration m_playingGroup;

    bool m_removingRows = false;      // several ranges go, the session file once
    bool m_journalFailing = false;    // the last write failed and the log said so
    bool m_journalFaultShown = false; // ... and no line left the log since
};
