#include "station/station.h"

#include "board/boardlink.h"
#include "board/boardsignals.h"
#include "contestants/contestantsmodel.h"
#include "contestants/sessionjournal.h"
#include "game/gamesession.h"
#include "platform/threadlatency.h"
#include "util/clock.h"

#include <QFileInfo>

#include <algorithm>

Station::Station(BoardLink &link, QObject *parent)
    : QObject(parent), m_link(link), m_sets(std::make_unique<QuestionSets>()),
      m_journal(std::make_unique<SessionJournal>())
{
    // The game's steps and its signals to the board run on this thread: it
    // sleeps nearly always and must run the moment a step is due.
    ThreadLatency::askForShortSlices();
    m_game = new GameSession(*m_sets, this);
    m_game->setStepMsecs([this] { return m_blinkMsecs; });
    m_signals = new BoardSignals(link, this);
    m_contestants = new ContestantsModel(this);

    connect(&link, &BoardLink::pressed, this, &Station::boardPressed);
    m_game->setBoardLost(link.deviceLost());
    connect(&link, &BoardLink::deviceLostChanged, m_game, &GameSession::setBoardLost);

    connect(m_game, &GameSession::started, this, &Station::clearLog);
    connect(m_game, &GameSession::logLine, this, &Station::log);
    connect(m_game, &GameSession::signalRequested, m_signals,
            [this](GameSession::Signal signal) { m_signals->give(int(signal)); });
    connect(m_game, &GameSession::soundRequested, this, [this](GameSession::Sound sound) {
        const QString file = GameSession::soundFile(sound);
        if (m_clickSound && QFileInfo(file).isFile())
            Q_EMIT soundRequested(file);
    });
    // A press latched before the question was shown answers nothing; the
    // indicator and the key emulation see the latches cleared as well.
    connect(m_game, &GameSession::questionShown, this, [this] { m_link.reset(); });
    connect(m_game, &GameSession::finished, this, &Station::gameFinished);
    connect(m_game, &GameSession::groupFinished, this, &Station::groupFinished);
    connect(m_signals, &BoardSignals::soundRequested, this, &Station::soundRequested);

    // The session file follows the table: whatever changes its rows puts
    // the whole table on the disk.
    connect(m_contestants, &QAbstractItemModel::rowsInserted, this, &Station::writeJournal);
    connect(m_contestants, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (!m_removingRows)
            writeJournal();
    });
    connect(m_contestants, &QAbstractItemModel::modelReset, this, &Station::writeJournal);
    // A registration corrected in the table is on the disk at once too.
    connect(m_contestants, &QAbstractItemModel::dataChanged, this, &Station::writeJournal);
    // A write that waited for another program to let go of the session file.
    connect(m_journal.get(), &SessionJournal::retried, this, &Station::journalWritten);
}

Station::~Station() = default;

void Station::setKeyboardControl(bool on)
{
    m_keyboard = on;
    m_link.state().block = on;
    // A game switched to the keyboard no longer waits for a lost board.
    m_game->setAnsweredOnBoard(!on);
}

void Station::setKeyEmulation(bool on)
{
    m_emulation = on;
    m_link.state().autoReset = on;
}

bool Station::boardAnswers() const
{
    // The key emulation turns every press into a key and clears it at once,
    // unless the buttons are blocked for the game.
    return !m_keyboard && (!m_emulation || m_keysBlocked);
}

void Station::boardPressed(int player, int button, qint64 msecs)
{
    checkIn(player);
    if (boardAnswers())
        m_game->press(player, button, msecs);
}

void Station::checkIn(int player)
{
    if (!m_checkInOpen || m_game->isRunning() || player < 1 || player > Players ||
        m_checkedIn[player - 1])
        return;
    m_checkedIn[player - 1] = true;
    Q_EMIT playerCheckedIn(player);
}

bool Station::isCheckedIn(int player) const
{
    return player >= 1 && player <= Players && m_checkedIn[player - 1];
}

void Station::clearCheckIns()
{
    m_checkedIn = {};
    Q_EMIT checkInsCleared();
}

void Station::keyAnswer(int player, int button)
{
    const qint64 at = Clock::instance().monotonicMsecs();
    // A key overwrites a value already latched.
    if (player >= 1 && player <= 6 && button >= 1 && button <= 4)
        m_link.setPlayer(player, quint8(button));
    if (m_keyboard) {
        checkIn(player);
        m_game->press(player, button, at);
    }
}

Station::StartResult Station::startGame(const Registration &registration)
{
    if (m_game->isRunning()) {
        log(QStringLiteral("Hra práve prebieha; ďalšia sa dá začať až po jej skončení."));
        return StartResult::GameRunning;
    }
    if (!m_emptyAllowed && !registration.complete()) {
        Q_EMIT registrationIncomplete();
        return StartResult::Incomplete;
    }
    // The row is the contestant's who played, whatever the registration
    // page holds by the end.
    m_playing = registration;
    m_game->start(m_questionCount);
    return StartResult::Started;
}

QList<int> Station::groupPlayers(const GroupRegistration &rows) const
{
    QList<int> players;
    for (int k = 0; k < Players; ++k) {
        if (!rows[k].name.isEmpty() || m_checkedIn[k])
            players << k + 1;
    }
    return players;
}

bool Station::groupGameCanStart(const GroupRegistration &rows) const
{
    const QList<int> players = groupPlayers(rows);
    if (m_game->isRunning() || players.isEmpty())
        return false;
    return m_emptyAllowed || std::all_of(players.cbegin(), players.cend(),
                                         [&rows](int p) { return rows[p - 1].complete(); });
}

Station::StartResult Station::startGroupGame(const GroupRegistration &rows, QList<int> *incomplete)
{
    if (m_game->isRunning()) {
        log(QStringLiteral("Hra práve prebieha; ďalšia sa dá začať až po jej skončení."));
        return StartResult::GameRunning;
    }
    const QList<int> players = groupPlayers(rows);
    if (players.isEmpty()) {
        log(QStringLiteral("Skupinová hra sa nezačala: nikto sa nezúčastňuje. Zadajte mená "
                           "hráčov alebo nech každý hráč stlačí niektoré svoje tlačidlo."));
        return StartResult::NoPlayers;
    }
    QList<int> refused;
    for (int player : players) {
        if (!m_emptyAllowed && !rows[player - 1].complete())
            refused << player;
    }
    if (incomplete)
        *incomplete = refused;
    if (!refused.isEmpty()) {
        Q_EMIT registrationIncomplete();
        return StartResult::Incomplete;
    }
    m_playingGroup = rows;
    for (int player : players) {
        Registration &r = m_playingGroup[player - 1];
        if (r.name.isEmpty())
            r.name = GameSession::playerName(player);
    }
    QStringList names;
    for (const Registration &r : std::as_const(m_playingGroup))
        names << r.name;
    m_game->startGroup(m_questionCount, players, m_timeLimitSecs, names);
    return StartResult::Started;
}

void Station::stopGame()
{
    m_game->stop();
}

void Station::closeQuestion()
{
    m_game->closeQuestion();
}

void Station::shutDown()
{
    m_game->abort();
}

void Station::gameFinished(int points, qint64 tenths)
{
    ContestantRow row;
    row.points = points;
    row.tenths = tenths;
    row.name = m_playing.name;
    row.className = m_playing.className;
    row.school = m_playing.school;
    row.contact = m_playing.contact;
    m_contestants->appendRow(row);
}

// The round's rows, A to F, go into the table in one step: the session
// file gets the whole round in one save, never half of it.
void Station::groupFinished(const QList<GameSession::PlayerResult> &results)
{
    QList<ContestantRow> rows;
    for (const GameSession::PlayerResult &result : results) {
        const Registration &r = m_playingGroup[result.player - 1];
        ContestantRow row;
        row.points = result.points;
        row.tenths = result.tenths();
        row.name = r.name;
        row.className = r.className;
        row.school = r.school;
        row.contact = r.contact;
        rows << row;
    }
    m_contestants->appendNewRows(rows);
    clearCheckIns();
}

void Station::log(const QString &line)
{
    Q_EMIT logLine(line);
}

void Station::clearLog()
{
    logTrimmed();
    Q_EMIT logCleared();
}

QStringList Station::beginJournal(const QDir &folder)
{
    QStringList kept;
    if (m_journal->isBegun())
        return kept;
    // Lists kept from runs that did not end normally: their day may go on.
    for (const SessionJournal::Recovered &r : m_journal->begin(folder)) {
        const QString list = folder.absoluteFilePath(r.listFile);
        if (r.continuable && !kept.contains(list))
            kept.append(list);
    }
    showJournalState();
    return kept;
}

void Station::writeJournal()
{
    beginJournal(QDir::current());
    journalWritten(m_journal->write(m_contestants->listBytes()));
}

void Station::settleDay(const QString &listFile)
{
    m_journal->settle(listFile);
    showJournalState();
}

void Station::journalWritten(const QString &error)
{
    showJournalState();
    if (error.isEmpty()) {
        if (m_journalFailing)
            log(QStringLiteral("Priebežný zoznam súťažiacich je znova uložený v súbore ") +
                QDir::toNativeSeparators(m_journal->filePath()) + QLatin1Char('.'));
        m_journalFailing = false;
        return;
    }
    // One line for the fault, again only once the log may no longer show
    // it: every game clears the log, and a lasting fault must stay in sight.
    if (!m_journalFailing || !m_journalFaultShown)
        log(QStringLiteral("Priebežný zoznam súťažiacich sa nepodarilo uložiť: ") + error);
    m_journalFailing = true;
    m_journalFaultShown = true;
}

void Station::showJournalState()
{
    for (const QString &line : m_journal->takeLines())
        log(line);
    Q_EMIT journalProblemChanged(m_journal->problem());
}

void Station::removeContestants(QList<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty())
        return;
    QStringList numbers;
    for (int r : rows) {
        if (r < 0 || r >= m_contestants->rowCount())
            return;
        numbers << QString::number(m_contestants->row(r).number);
    }
    // From the bottom, a run of neighbouring rows at a time; the session
    // file is written once, when all of them are gone.
    m_removingRows = true;
    for (int end = int(rows.size()); end > 0;) {
        int begin = end - 1;
        while (begin > 0 && rows.at(begin - 1) == rows.at(begin) - 1)
            --begin;
        m_contestants->removeRows(rows.at(begin), end - begin);
        end = begin;
    }
    m_removingRows = false;
    log((rows.size() == 1 ? QStringLiteral("Zo zoznamu súťažiacich bol odstránený riadok č. ")
                          : QStringLiteral("Zo zoznamu súťažiacich boli odstránené riadky č. ")) +
        numbers.join(QStringLiteral(", ")) + QLatin1Char('.'));
    writeJournal();
}
