#include "game/gamesession.h"

#include "board/boardlink.h"
#include "game/gamepacer.h"
#include "questions/pcsv.h"
#include "questions/questioncheck.h"
#include "util/clock.h"

#include <optional>

QString PanelStates::toString() const
{
    QString s;
    for (bool on : lit)
        s += on ? QLatin1Char('L') : QLatin1Char('D');
    return s;
}

GameSession::GameSession(BoardLink &link, QuestionSets &sets, pCsv &question, QObject *parent)
    : QObject(parent), m_link(link), m_sets(sets), m_question(question)
{
    m_clock.setObjectName(QStringLiteral("GameTimer"));
    m_clock.setInterval(TickMsecs);
    connect(&m_clock, &QTimer::timeout, this, &GameSession::tick);
    m_boardLost = link.deviceLost();
    connect(&link, &BoardLink::deviceLostChanged, this, &GameSession::setBoardLost);
}

QString GameSession::pointsText(int points)
{
    return QStringLiteral("Počet bodov: ") + QString::number(points);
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

void GameSession::showPanels(int answer, bool negativ, bool blackOut)
{
    Q_EMIT panelsChanged(panels(answer, negativ, blackOut));
}

void GameSession::tick()
{
    updateBoardWait();
    const qint64 now = Clock::instance().monotonicMsecs();
    m_state.gmTime = (now - m_startMsecs - waitedMsecs(now)) / TickMsecs;
}

qint64 GameSession::waitedMsecs(qint64 now) const
{
    return m_waitedMsecs + (m_waitSince >= 0 ? now - m_waitSince : 0);
}

void GameSession::setBoardLost(bool lost)
{
    m_boardLost = lost;
    updateBoardWait();
}

void GameSession::updateBoardWait()
{
    // A keyboard game takes no answer from the board: its loss is no wait.
    const bool wait = m_atQuestions > 0 && m_boardLost && !m_link.state().block;
    if (wait == waitingForBoard())
        return;
    const qint64 now = Clock::instance().monotonicMsecs();
    if (wait) {
        m_waitSince = now;
    } else {
        m_waitedMsecs += now - m_waitSince;
        m_waitSince = -1;
    }
    Q_EMIT boardWaitChanged(wait);
}

void GameSession::play(int questionCount)
{
    Q_ASSERT(m_pacer);
    State &s = m_state;

    // Set-up.
    s.gmPointer = 0;
    s.gmUnit = 0;
    s.gmCount = questionCount;
    s.gmTime = 0;
    m_startMsecs = Clock::instance().monotonicMsecs();
    // A game started while its board is away waits from its first moment.
    m_waitedMsecs = 0;
    if (m_waitSince >= 0)
        m_waitSince = m_startMsecs;
    int gmCredit = 0;
    s.MyExit = true;
    Q_EMIT started();
    Q_EMIT signalRequested(Signal::Start);
    Q_EMIT viewRequested(View::Game);
    if (!m_clock.isActive())
        m_clock.start();
    // From here until the questions are over, however they end (a game
    // nested in this one's waits counts on its own).
    struct AtQuestions
    {
        GameSession *game;
        explicit AtQuestions(GameSession *g) : game(g)
        {
            ++game->m_atQuestions;
            game->updateBoardWait();
        }
        ~AtQuestions()
        {
            --game->m_atQuestions;
            game->updateBoardWait();
        }
        AtQuestions(const AtQuestions &) = delete;
        AtQuestions &operator=(const AtQuestions &) = delete;
    };
    std::optional<AtQuestions> atQuestions(std::in_place, this);

    // Questions. Everything the operator, the board and the timers do runs
    // inside the pacer's waits; MyExit is how they stop the game. A second
    // game started there changes the shared state, and this one goes on
    // with it as it finds it.
    while (nextQuestion() && s.MyExit) {
        Q_EMIT questionShown(QString::fromUtf8(m_question.p1),
                             {QString::fromUtf8(m_question.p2), QString::fromUtf8(m_question.p3),
                              QString::fromUtf8(m_question.p4), QString::fromUtf8(m_question.p5)},
                             int(m_question.i6));
        showPanels(0, false, false);
        // A press latched before the question was shown answers nothing.
        m_link.reset();

        while (m_link.player(1) == 0 && s.MyExit)
            m_pacer->waitForAnswer();
        m_pacer->answerTaken();

        // However the wait ended, a stop included.
        Q_EMIT soundRequested(Sound::Click);
        const int MyPlayer = m_link.player(1);

        for (int i = 0; i < FlashPasses; ++i) {
            showPanels(MyPlayer, false, false);
            m_pacer->pause(2);
            showPanels(MyPlayer, false, true);
            m_pacer->pause(2);
            if (!s.MyExit)
                return;
        }

        // The question is read again here, and at every step of the flash:
        // a game nested in the waits may have drawn another one.
        if (m_question.i6 == MyPlayer) {
            ++gmCredit;
            Q_EMIT signalRequested(Signal::Correct);
        } else {
            Q_EMIT signalRequested(Signal::Wrong);
        }

        for (int i = 0; i < FlashPasses; ++i) {
            showPanels(m_question.i6, true, false);
            m_pacer->pause(2);
            showPanels(m_question.i6, true, true);
            m_pacer->pause(2);
            if (!s.MyExit)
                return;
        }
    }

    // End of game. The clock is read one last time as it stops, so the time
    // is not short by the part of a tick since the last one.
    if (m_clock.isActive()) {
        tick();
        m_clock.stop();
    }
    atQuestions.reset();
    Q_EMIT resultShown(gmCredit, s.gmTime);
    showPanels(0, false, false);
    // The result is known: its row goes into the table (and onto the disk)
    // before the first pause, so a close during the pauses keeps this game.
    Q_EMIT finished(gmCredit, s.gmTime);
    Q_EMIT signalRequested(Signal::End);
    m_pacer->pause(20);
    Q_EMIT logLine(pointsText(gmCredit));
    Q_EMIT logLine(timeText(s.gmTime));
    s.MyExit = true;
    for (int i = 0; i < FinalPasses; ++i) {
        m_pacer->pause(4);
        if (!s.MyExit)
            return;
    }
    Q_EMIT viewRequested(View::Registration);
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
