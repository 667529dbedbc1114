#include "game/gamesession.h"

#include "game/steptimer.h"
#include "questions/questioncheck.h"
#include "util/clock.h"

#include <algorithm>

QString PanelStates::toString() const
{
    QString s;
    for (bool on : lit)
        s += on ? QLatin1Char('L') : QLatin1Char('D');
    return s;
}

GameSession::GameSession(QuestionSets &sets, QObject *parent) : QObject(parent), m_sets(sets)
{
    m_clock.setObjectName(QStringLiteral("GameTimer"));
    m_clock.setInterval(TickMsecs);
    connect(&m_clock, &QTimer::timeout, this, &GameSession::tick);
    setStepTimer(nullptr);
}

// A timer of someone else's may outlive the game: it forgets the wake.
GameSession::~GameSession()
{
    if (m_steps)
        m_steps->cancel();
}

void GameSession::setStepTimer(StepTimer *timer)
{
    if (m_steps) {
        m_steps->cancel();
        disconnect(m_steps, nullptr, this, nullptr);
    }
    if (!timer) {
        if (!m_ownSteps)
            m_ownSteps = new PreciseStepTimer(this);
        timer = m_ownSteps;
    }
    m_steps = timer;
    connect(m_steps, &StepTimer::woke, this, &GameSession::step);
}

QString GameSession::pointsText(int points)
{
    return QStringLiteral("Počet bodov: ") + QString::number(points);
}

QString GameSession::playerName(int player)
{
    return QStringLiteral("Hráč ") + QChar(u'A' + (player - 1));
}

QString GameSession::timeText(qint64 tenths)
{
    return QStringLiteral("Čas: ") + QString::number(tenths / 10) + QLatin1Char('s');
}

QString GameSession::soundFile(Sound sound)
{
    switch (sound) {
    case Sound::Click:
        break;
    }
    return QStringLiteral("click.wav");
}

PanelStates GameSession::panels(int answer, bool negativ, bool blackOut)
{
    PanelStates p;
    for (int k = 1; k <= 4; ++k)
        p.lit[k - 1] = negativ ? !blackOut && answer == k : blackOut || answer != k;
    return p;
}

qint64 GameSession::now() const
{
    return Clock::instance().monotonicMsecs();
}

void GameSession::setPhase(Phase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    Q_EMIT phaseChanged(phase);
}

void GameSession::showPanels(int answer, bool negativ, bool blackOut)
{
    Q_EMIT panelsChanged(panels(answer, negativ, blackOut));
}

void GameSession::tick()
{
    updateBoardWait();
    // The time is the questions'; the pauses after them do not count.
    if (m_atQuestions)
        m_state.gmTime = (gameClock(now()) - m_startMsecs) / TickMsecs;
}

qint64 GameSession::waitedMsecs(qint64 at) const
{
    return m_waitedMsecs + (m_waitSince >= 0 ? qMax<qint64>(0, at - m_waitSince) : 0);
}

qint64 GameSession::gameClock(qint64 at) const
{
    return at - waitedMsecs(at);
}

void GameSession::setBoardLost(bool lost)
{
    m_boardLost = lost;
    updateBoardWait();
}

void GameSession::setAnsweredOnBoard(bool onBoard)
{
    m_onBoard = onBoard;
    updateBoardWait();
}

void GameSession::updateBoardWait()
{
    // A keyboard game takes no answer from the board: its loss is no wait.
    const bool wait = m_atQuestions && m_boardLost && m_onBoard;
    if (wait == waitingForBoard())
        return;
    const qint64 t = now();
    if (wait) {
        m_waitSince = t;
    } else {
        m_waitedMsecs += t - m_waitSince;
        m_waitSince = -1;
    }
    // A question's time limit stands while the game waits for its board.
    const bool limited = m_group && m_limitMsecs > 0 && m_phase == Phase::Answering;
    if (limited && wait) {
        m_limitLeft = qMax<qint64>(0, m_limitEnd - t);
        if (m_steps)
            m_steps->cancel();
        Q_EMIT timeLeftChanged(m_limitLeft, false);
    }
    Q_EMIT boardWaitChanged(wait);
    if (limited && !wait && m_phase == Phase::Answering)
        runLimit();
}

bool GameSession::start(int questionCount)
{
    if (m_running)
        return false;
    m_group = false;
    m_players = {1};
    m_limitMsecs = 0;
    return begin(questionCount);
}

bool GameSession::startGroup(int questionCount, QList<int> players, int timeLimitSecs,
                             const QStringList &names)
{
    if (m_running)
        return false;
    std::sort(players.begin(), players.end());
    players.erase(std::unique(players.begin(), players.end()), players.end());
    if (players.isEmpty() || players.first() < 1 || players.last() > 6)
        return false;
    m_group = true;
    m_players = players;
    m_names = names;
    m_limitMsecs = qMax(0, timeLimitSecs) * 1000;
    m_results.clear();
    for (int player : std::as_const(players)) {
        PlayerResult r;
        r.player = player;
        m_results.append(r);
    }
    return begin(questionCount);
}

QString GameSession::nameOf(int player) const
{
    const QString name = m_names.value(player - 1);
    return name.isEmpty() ? playerName(player) : name;
}

int GameSession::playerIndex(int player) const
{
    return int(m_players.indexOf(player));
}

bool GameSession::hasAnswered(int player) const
{
    const int k = playerIndex(player);
    return m_phase == Phase::Answering && k >= 0 && k < m_answers.size() &&
           m_answers.at(k).button > 0;
}

bool GameSession::begin(int questionCount)
{
    State &s = m_state;
    const quint32 generation = ++m_generation;
    m_running = true;
    s.gmPointer = 0;
    s.gmUnit = 0;
    s.gmCount = questionCount;
    s.gmTime = 0;
    m_startMsecs = now();
    m_grid.restartAt(m_startMsecs);
    m_waitedMsecs = 0;
    m_points = 0;
    s.MyExit = true;
    Q_EMIT started();
    Q_EMIT signalRequested(Signal::Start);
    Q_EMIT viewRequested(View::Game);
    if (generation != m_generation)
        return true;
    if (!m_clock.isActive())
        m_clock.start();
    // A game started while its board is away waits from its first moment.
    m_atQuestions = true;
    updateBoardWait();
    showNextQuestionOrEnd();
    return true;
}

void GameSession::showNextQuestionOrEnd()
{
    if (!nextQuestion() || !m_state.MyExit) {
        endOfQuestions();
        return;
    }
    const quint32 generation = m_generation;
    Q_EMIT questionShown(QString::fromUtf8(m_question.p1),
                         {QString::fromUtf8(m_question.p2), QString::fromUtf8(m_question.p3),
                          QString::fromUtf8(m_question.p4), QString::fromUtf8(m_question.p5)},
                         int(m_question.i6));
    showPanels(0, false, false);
    if (generation != m_generation)
        return;
    // A press that came before this moment answers nothing.
    m_shownAt = now();
    m_shownGameClock = gameClock(m_shownAt);
    m_chosen = 0;
    m_answers = QList<Answer>(m_players.size());
    setPhase(Phase::Answering);
    if (m_group && m_limitMsecs > 0) {
        m_limitLeft = m_limitMsecs;
        if (!waitingForBoard())
            runLimit();
        else
            Q_EMIT timeLeftChanged(m_limitLeft, false);
    } else if (m_group) {
        Q_EMIT timeLeftChanged(-1, false);
    }
}

// The question's time limit runs on from what is left of it.
void GameSession::runLimit()
{
    m_limitEnd = now() + m_limitLeft;
    m_steps->wakeAt(m_limitEnd);
    Q_EMIT timeLeftChanged(m_limitLeft, true);
}

void GameSession::press(int player, int button, qint64 msecs)
{
    if (m_phase != Phase::Answering || button < 1 || button > 4 || msecs < m_shownAt)
        return;
    const qint64 at = qMin(msecs, now());
    if (!m_group) {
        if (player == 1)
            takeAnswer(button, at);
        return;
    }
    const int k = playerIndex(player);
    if (k < 0 || m_answers.at(k).button > 0)
        return;
    // The time that counts: a wait for the board in between is nobody's.
    m_answers[k] = {button, gameClock(at) - m_shownGameClock};
    Q_EMIT playerAnswered(player);
    for (const Answer &a : std::as_const(m_answers)) {
        if (a.button == 0)
            return;
    }
    reveal(at);
}

void GameSession::closeQuestion()
{
    if (m_group && m_phase == Phase::Answering)
        reveal(now());
}

// The question closed at the moment at: whoever has not answered counts
// until then; then the marks, the points, the click, the signal (correct
// when anybody was right) and the correct panel's flash.
void GameSession::reveal(qint64 at)
{
    const quint32 generation = m_generation;
    if (m_steps)
        m_steps->cancel();
    const int correct = int(m_question.i6);
    const qint64 closed = gameClock(at) - m_shownGameClock;
    QList<Mark> marks;
    bool anyRight = false;
    for (int k = 0; k < m_players.size(); ++k) {
        const Answer &a = m_answers.at(k);
        PlayerResult &r = m_results[k];
        r.msecs += a.button > 0 ? a.msecs : closed;
        if (a.button == correct) {
            ++r.points;
            anyRight = true;
        }
        marks << (a.button == 0         ? Mark::Unanswered
                  : a.button == correct ? Mark::Right
                                        : Mark::Wrong);
    }
    setPhase(Phase::CorrectFlash);
    m_grid.restartAt(at);
    Q_EMIT soundRequested(Sound::Click);
    Q_EMIT answersRevealed(marks);
    Q_EMIT signalRequested(anyRight ? Signal::Correct : Signal::Wrong);
    if (generation != m_generation)
        return;
    startFlash(correct, true);
}

void GameSession::stop()
{
    m_state.MyExit = false;
    if (m_phase == Phase::Answering)
        takeAnswer(0, now());
}

void GameSession::takeAnswer(int button, qint64 at)
{
    const quint32 generation = m_generation;
    m_chosen = button;
    setPhase(Phase::ChosenFlash);
    // The flash keeps to a grid of its own that starts at the press: how
    // long the event loop took to come round to it is made up.
    m_grid.restartAt(at);
    Q_EMIT answerTaken(button, at - m_shownAt);
    // However the wait ended, a stop included.
    Q_EMIT soundRequested(Sound::Click);
    if (generation != m_generation)
        return;
    startFlash(m_chosen, false);
}

void GameSession::pause(int steps)
{
    const qint64 step = qMax(1, m_stepMsecs ? m_stepMsecs() : 100);
    if (!m_steps)
        setStepTimer(nullptr);
    m_steps->wakeAt(m_grid.next(now(), steps + 1, step));
}

// A flash is five passes, each the panels' two states a pause apart, the
// panel given dark (or, negativ, alone lit) and then all lit (all dark).
void GameSession::startFlash(int answer, bool negativ)
{
    m_pass = 0;
    m_secondHalf = false;
    showPanels(answer, negativ, false);
    pause(2);
}

// The flash's next step; true once its last pass is over and the game goes
// on. A stop is looked at after each pass and ends the game there.
bool GameSession::flashStep(int answer, bool negativ)
{
    if (!m_secondHalf) {
        m_secondHalf = true;
        showPanels(answer, negativ, true);
        pause(2);
        return false;
    }
    m_secondHalf = false;
    if (!m_state.MyExit) {
        stopHere();
        return false;
    }
    if (++m_pass < FlashPasses) {
        showPanels(answer, negativ, false);
        pause(2);
        return false;
    }
    return true;
}

void GameSession::step()
{
    if (!m_running)
        return;
    const quint32 generation = m_generation;
    State &s = m_state;
    const int correct = int(m_question.i6);
    switch (m_phase) {
    case Phase::Idle:
        return;
    case Phase::Answering:
        // Only a group game's time limit wakes the wait.
        if (m_group)
            reveal(now());
        return;
    case Phase::ChosenFlash:
        if (!flashStep(m_chosen, false))
            return;
        if (correct == m_chosen) {
            ++m_points;
            Q_EMIT signalRequested(Signal::Correct);
        } else {
            Q_EMIT signalRequested(Signal::Wrong);
        }
        if (generation != m_generation)
            return;
        setPhase(Phase::CorrectFlash);
        startFlash(correct, true);
        return;
    case Phase::CorrectFlash:
        if (flashStep(correct, true))
            showNextQuestionOrEnd();
        return;
    case Phase::EndSignal:
        if (m_group) {
            for (const PlayerResult &r : std::as_const(m_results))
                Q_EMIT logLine(playerName(r.player) + QStringLiteral(": ") + pointsText(r.points) +
                               QStringLiteral(", ") + timeText(r.tenths()));
        } else {
            Q_EMIT logLine(pointsText(m_points));
            Q_EMIT logLine(timeText(s.gmTime));
        }
        if (generation != m_generation)
            return;
        // A stop during the end signal's pause is not looked at.
        s.MyExit = true;
        setPhase(Phase::FinalPause);
        m_pass = 0;
        pause(4);
        return;
    case Phase::FinalPause:
        if (!s.MyExit) {
            stopHere();
            return;
        }
        if (++m_pass < FinalPasses) {
            pause(4);
            return;
        }
        m_running = false;
        ++m_generation;
        setPhase(Phase::Idle);
        Q_EMIT viewRequested(View::Registration);
        Q_EMIT ended();
        return;
    }
}

void GameSession::endOfQuestions()
{
    const quint32 generation = m_generation;
    // The questions end where the last flash ends on its grid, or later
    // when the wake-up came late: the game's time is never shorter than its
    // steps, and the clock stops here.
    const qint64 end = qMax(m_grid.end(), now());
    m_state.gmTime = (gameClock(end) - m_startMsecs) / TickMsecs;
    m_clock.stop();
    m_atQuestions = false;
    updateBoardWait();
    setPhase(Phase::EndSignal);
    if (m_group)
        Q_EMIT groupResultShown(m_results);
    else
        Q_EMIT resultShown(m_points, m_state.gmTime);
    showPanels(0, false, false);
    // The result is known: its row goes into the table (and onto the disk)
    // before the first pause, so a close during the pauses keeps this game.
    if (m_group)
        Q_EMIT groupFinished(m_results);
    else
        Q_EMIT finished(m_points, m_state.gmTime);
    Q_EMIT signalRequested(Signal::End);
    if (generation != m_generation)
        return;
    pause(20);
}

// The game stops where it is: the screen keeps what it showed, MyExit stays
// clear until the next game, and a clock stopped in the questions runs on.
void GameSession::stopHere()
{
    if (m_steps)
        m_steps->cancel();
    m_running = false;
    ++m_generation;
    if (m_atQuestions) {
        m_atQuestions = false;
        updateBoardWait();
    }
    setPhase(Phase::Idle);
    Q_EMIT ended();
}

void GameSession::abort()
{
    m_state.MyExit = false;
    if (!m_running)
        return;
    m_clock.stop();
    stopHere();
}

bool GameSession::nextQuestion()
{
    State &s = m_state;
    ++s.gmPointer;
    if (s.gmPointer > s.gmCount)
        return false;

    // Sets found ticked but without a line that can be played, in this call.
    std::array<bool, QuestionSlotCount> nothingToPlay = {};
    QString line;
    int wraps = 0;
    for (;;) {
        while (!m_sets[s.gmUnit].Checked || nothingToPlay[s.gmUnit]) {
            ++s.gmUnit;
            if (s.gmUnit > QuestionSlotCount - 1) {
                s.gmUnit = 0;
                ++wraps;
            }
            if (wraps > 3) {
                Q_EMIT logLine(QStringLiteral("Nepridelené okruhy."));
                return false;
            }
        }
        if (drawFrom(m_sets[s.gmUnit], line))
            break;
        nothingToPlay[s.gmUnit] = true;
    }

    ++s.gmUnit;
    if (s.gmUnit > QuestionSlotCount - 1)
        s.gmUnit = 0;
    Q_EMIT logLine(line);
    return true;
}

// The set's next line that can be played, into the question record, and the
// set's cursor past it; asked gets its status line. Blank lines are passed
// over quietly, a line that cannot be played (no correct answer 1 to 4,
// answers missing) with a line in the log: asked, it would count every
// answer wrong. False, with the cursor where it was, when the set has no
// such line at all.
bool GameSession::drawFrom(pQuestion &set, QString &asked)
{
    const QString name = QString::fromUtf8(set.Name);
    qint32 k = set.Pointer;
    int skipped = 0;
    // One round of the set at most.
    for (qint32 tries = 1; tries < set.Count; ++tries) {
        // A set always has its title line and a question line; an
        // inconsistent one gives an empty question rather than a crash.
        const QByteArray line = set.Strings.at(k);
        const QuestionCheck::Verdict verdict = QuestionCheck::checkQuestionLine(line);
        if (verdict.state == QuestionCheck::LineState::Playable) {
            logSkippedBeyond(name, skipped);
            LoadCSV(m_question, line);
            set.Pointer = k + 1 < set.Count ? k + 1 : 1;
            asked = QStringLiteral("Otázka z okruhu ") + name + QStringLiteral(", otázka č. ") +
                    QString::number(k);
            return true;
        }
        if (verdict.state == QuestionCheck::LineState::Unplayable && ++skipped <= MaxSkipLines)
            Q_EMIT logLine(QStringLiteral("Otázka č. %1 z okruhu %2 sa preskakuje: %3")
                               .arg(k)
                               .arg(name, verdict.reason));
        k = k + 1 < set.Count ? k + 1 : 1;
    }
    logSkippedBeyond(name, skipped);
    Q_EMIT logLine(QStringLiteral("Okruh %1 nemá otázku, ktorú by sa dalo hrať.").arg(name));
    return false;
}

void GameSession::logSkippedBeyond(const QString &name, int skipped)
{
    if (skipped > MaxSkipLines)
        Q_EMIT logLine(QStringLiteral("Z okruhu %1 sa preskočili ďalšie otázky, ktoré sa nedajú "
                                      "hrať: %2")
                           .arg(name)
                           .arg(skipped - MaxSkipLines));
}
