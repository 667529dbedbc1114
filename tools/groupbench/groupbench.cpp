// groupbench [questions=10000] [seed]
//
// A group game of six players who all press within a millisecond, question
// after question, through the station's board link on a pseudo terminal. A
// board thread holds the terminal's other end: once a question's answers
// show, it writes one report per player, in a random order of the players
// and with random buttons, each in a write of its own 0 to 180 µs after the
// one before. The link's presses go to a group game (GameSession) as the
// station's do. For every question the benchmark checks that the link's
// presses, and the order in which the game marks the players answered, are
// the order of the bytes; that the reveal marks each player right or wrong
// by their button; and at the end that the points and times are what the
// presses make. It prints how far the presses' stamps are from the writes.
//
// The game's flashes between the questions take no time here: its step
// timer wakes it at the next turn of the event loop. Presses are never
// repeated: a question whose presses do not all come within 5 s ends the
// run as a failure.

#include "board/boardlink.h"
#include "game/gamesession.h"
#include "game/steptimer.h"
#include "questions/pquestion.h"
#include "tools/benchstats/benchstats.h"
#include "tools/boardsim/pseudoterminal.h"
#include "util/clock.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Steady = std::chrono::steady_clock;
constexpr int Players = 6;
constexpr int SetQuestions = 100;
constexpr int LongestGapMicros = 180; // five gaps: all six within 0.9 ms

// The station's clock (Clock::instance()) counts whole milliseconds from a
// moment of its own; the board thread times its writes in microseconds on
// the same scale.
class StationTime
{
public:
    StationTime()
    {
        // The moment the clock steps to its next millisecond is its origin
        // plus that many milliseconds.
        const qint64 first = Clock::instance().monotonicMsecs();
        qint64 now = first;
        while (now == first)
            now = Clock::instance().monotonicMsecs();
        m_origin = Steady::now() - std::chrono::milliseconds(now);
    }
    double msecs(Steady::time_point t) const
    {
        return std::chrono::duration<double, std::milli>(t - m_origin).count();
    }

private:
    Steady::time_point m_origin;
};

// A step timer that wakes the game at the next turn of the event loop,
// whatever moment it asked for.
class NextTurnTimer final : public StepTimer
{
public:
    explicit NextTurnTimer(QObject *parent = nullptr) : StepTimer(parent)
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, &StepTimer::woke);
    }
    void wakeAt(qint64) override { m_timer.start(); }
    void cancel() override { m_timer.stop(); }
    bool isPending() const override { return m_timer.isActive(); }

private:
    QTimer m_timer{this};
};

struct Press
{
    int player = 0;
    int button = 0;
};

// One question as the board wrote it.
struct Written
{
    std::array<Press, Players> presses;
    std::array<double, Players> at{}; // on the station's clock, ms
};

// The board: writes a question's presses when told that its answers show.
class Board
{
public:
    Board(int fd, int questions, unsigned seed, const StationTime &time)
        : m_fd(fd), m_questions(questions), m_random(seed), m_time(time)
    {
        m_written.resize(std::size_t(questions));
    }

    void questionShown(int k)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_shown = k;
        }
        m_wake.notify_one();
    }
    void finish()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_over = true;
        }
        m_wake.notify_one();
    }

    void run()
    {
        static const char digits[] = {'1', '2', '4', '8'};
        std::uniform_int_distribution<int> gap(0, LongestGapMicros);
        std::uniform_int_distribution<int> button(1, 4);
        for (int k = 0; k < m_questions; ++k) {
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_over || m_shown >= k; });
                if (m_over)
                    return;
            }
            Written &w = m_written[std::size_t(k)];
            std::array<int, Players> order = {1, 2, 3, 4, 5, 6};
            std::shuffle(order.begin(), order.end(), m_random);
            for (int i = 0; i < Players; ++i)
                w.presses[std::size_t(i)] = {order[std::size_t(i)], button(m_random)};
            Steady::time_point next = Steady::now();
            for (int i = 0; i < Players; ++i) {
                if (i > 0)
                    next += std::chrono::microseconds(gap(m_random));
                // A sleep would wake far later than the gap: spin.
                while (Steady::now() < next) {
                }
                const Press &p = w.presses[std::size_t(i)];
                const char report[2] = {char('A' + p.player - 1), digits[p.button - 1]};
                const Steady::time_point before = Steady::now();
                if (::write(m_fd, report, 2) != 2) {
                    m_problem = "cannot write to the pseudo terminal";
                    return;
                }
                w.at[std::size_t(i)] = m_time.msecs(before);
            }
        }
    }

    const Written &written(int k) const { return m_written[std::size_t(k)]; }
    const std::string &problem() const { return m_problem; }

private:
    int m_fd;
    int m_questions;
    std::mt19937 m_random;
    const StationTime &m_time;
    std::vector<Written> m_written;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    int m_shown = -1;
    bool m_over = false;
    std::string m_problem;
};

struct Spread
{
    std::vector<double> values;
    void add(double v) { values.push_back(v); }
    void print(const char *what)
    {
        if (values.empty()) {
            std::printf("  %-44s none\n", what);
            return;
        }
        const Figures f = figures(values);
        std::printf("  %-44s min %7.3f  median %7.3f  max %7.3f ms\n", what, f.min, f.median,
                    f.max);
    }
};

QByteArray setText()
{
    QByteArray text = "Skupina\r\n";
    for (int k = 1; k <= SetQuestions; ++k)
        text += "Otázka " + QByteArray::number(k) + ";A;B;C;D;" + QByteArray::number(k % 4 + 1) +
                "\r\n";
    return text;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int questions = argc > 1 ? std::atoi(argv[1]) : 10000;
    const unsigned seed = argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 29u;
    if (questions < 1 || questions > 1000000) {
        std::fprintf(stderr, "usage: groupbench [questions=10000 (1 to 1000000)] [seed]\n");
        return 2;
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    PseudoTerminal pty;
    std::string error;
    if (!pty.open(error)) {
        std::fprintf(stderr, "groupbench: %s\n", error.c_str());
        return 1;
    }
    // The link's log lines, counted: a link that takes the device for lost
    // says so once each time.
    std::vector<std::pair<QString, int>> logLines;
    BoardLink link;
    link.init([&logLines](const QString &line) {
        for (auto &seen : logLines) {
            if (seen.first == line) {
                ++seen.second;
                return;
            }
        }
        logLines.emplace_back(line, 1);
    });
    if (!link.connectTo(QString::fromStdString(pty.slavePath()))) {
        std::fprintf(stderr, "groupbench: the link cannot open %s\n", pty.slavePath().c_str());
        return 1;
    }
    // The window polls the link when bytes arrive, as here; a link that
    // reads by itself finds nothing left for the poll.
    QObject::connect(
        &link, &BoardLink::arrived, &link, [&link] { link.query(); }, Qt::QueuedConnection);

    QuestionSets sets;
    pQuestion &set = sets[0];
    set.Loaded = true;
    set.Checked = true;
    set.Strings = QuestionLines(setText());
    set.Count = qint32(set.Strings.size());
    set.Pointer = 1;
    set.Name = "Skupina";
    GameSession game(sets);
    NextTurnTimer steps;
    game.setStepTimer(&steps);
    game.setStepMsecs([] { return 1; });

    const StationTime time;
    Board board(pty.masterFd(), questions, seed, time);

    // What the link and the game did with question k.
    struct Taken
    {
        std::vector<Press> presses;
        std::vector<qint64> stamps;
        std::vector<int> answered; // players, in the game's order
        QList<GameSession::Mark> marks;
        int correct = 0;
        qint64 shownAt = 0;
    };
    std::vector<Taken> taken(static_cast<std::size_t>(questions));
    int current = -1;
    QList<GameSession::PlayerResult> results;
    std::string failure;

    QObject::connect(&link, &BoardLink::pressed, &game, [&](int player, int button, qint64 msecs) {
        if (current >= 0 && current < questions) {
            Taken &t = taken[std::size_t(current)];
            t.presses.push_back({player, button});
            t.stamps.push_back(msecs);
        }
        game.press(player, button, msecs);
    });
    QObject::connect(&game, &GameSession::questionShown, &game,
                     [&](const QString &, const QStringList &, int correct) {
                         ++current;
                         if (current < questions)
                             taken[std::size_t(current)].correct = correct;
                     });
    // The board writes once the answers show, when a press counts.
    QObject::connect(&game, &GameSession::phaseChanged, &game, [&](GameSession::Phase phase) {
        if (phase == GameSession::Phase::Answering && current < questions) {
            taken[std::size_t(current)].shownAt = game.shownAt();
            board.questionShown(current);
        }
    });
    QObject::connect(&game, &GameSession::playerAnswered, &game,
                     [&](int player) { taken[std::size_t(current)].answered.push_back(player); });
    QObject::connect(
        &game, &GameSession::answersRevealed, &game,
        [&](const QList<GameSession::Mark> &marks) { taken[std::size_t(current)].marks = marks; });
    QObject::connect(&game, &GameSession::groupFinished, &game,
                     [&](const QList<GameSession::PlayerResult> &r) {
                         results = r;
                         app.quit();
                     });
    // A question whose presses do not all come in time ends the run.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    watchdog.setInterval(5000);
    QObject::connect(&watchdog, &QTimer::timeout, &app, [&] {
        const Taken &t = taken[std::size_t(qMax(0, current))];
        failure = "question " + std::to_string(current + 1) + ": " +
                  std::to_string(t.presses.size()) + " of 6 presses came within 5 s";
        app.quit();
    });
    QObject::connect(&game, &GameSession::phaseChanged, &watchdog, [&](GameSession::Phase phase) {
        if (phase == GameSession::Phase::Answering)
            watchdog.start();
        else
            watchdog.stop();
    });

    std::printf("groupbench: %d questions, six players each, seed %u\n", questions, seed);
    std::thread writer([&board] { board.run(); });
    const Steady::time_point began = Steady::now();
    QTimer::singleShot(0, &game, [&] { game.startGroup(questions, {1, 2, 3, 4, 5, 6}); });
    app.exec();
    const double seconds = std::chrono::duration<double>(Steady::now() - began).count();
    board.finish();
    writer.join();
    if (failure.empty() && !board.problem().empty())
        failure = board.problem();

    // The checks, question by question.
    int pressOrder = 0;
    int answerOrder = 0;
    int marksRight = 0;
    int ties = 0;
    qint64 pressesTaken = 0;
    std::array<int, Players> points{};
    std::array<qint64, Players> msecs{};
    Spread latency;
    // Presses stamped in the millisecond of their write, the next one, and
    // later.
    std::array<qint64, 3> late{};
    Spread stampSpread;
    Spread writeSpread;
    int slowWrites = 0; // questions whose writes took longer than 1 ms
    const int asked = std::min(current + 1, questions);
    for (int k = 0; k < asked; ++k) {
        const Taken &t = taken[std::size_t(k)];
        const Written &w = board.written(k);
        pressesTaken += qint64(t.presses.size());
        bool sameOrder = t.presses.size() == Players;
        bool sameAnswers = t.answered.size() == Players;
        for (int i = 0; i < Players; ++i) {
            const Press &p = w.presses[std::size_t(i)];
            if (sameOrder)
                sameOrder = t.presses[std::size_t(i)].player == p.player &&
                            t.presses[std::size_t(i)].button == p.button;
            if (sameAnswers)
                sameAnswers = t.answered[std::size_t(i)] == p.player;
        }
        pressOrder += sameOrder ? 1 : 0;
        answerOrder += sameAnswers ? 1 : 0;
        if (!sameOrder || t.stamps.size() != Players)
            continue;
        bool marksAsPressed = t.marks.size() == Players;
        for (int i = 0; i < Players; ++i) {
            const Press &p = w.presses[std::size_t(i)];
            const qint64 stamp = t.stamps[std::size_t(i)];
            latency.add(double(stamp) - w.at[std::size_t(i)]);
            ++late[std::size_t(qBound(qint64(0), stamp - qint64(w.at[std::size_t(i)]), qint64(2)))];
            if (i > 0 && stamp == t.stamps[std::size_t(i - 1)])
                ++ties;
            const bool right = p.button == t.correct;
            if (marksAsPressed)
                marksAsPressed = t.marks[p.player - 1] ==
                                 (right ? GameSession::Mark::Right : GameSession::Mark::Wrong);
            points[std::size_t(p.player - 1)] += right ? 1 : 0;
            msecs[std::size_t(p.player - 1)] += stamp - t.shownAt;
        }
        marksRight += marksAsPressed ? 1 : 0;
        stampSpread.add(double(t.stamps.back() - t.stamps.front()));
        writeSpread.add(w.at.back() - w.at.front());
        if (w.at.back() - w.at.front() > 1.0)
            ++slowWrites;
    }
    bool resultsRight = failure.empty() && results.size() == Players;
    for (const GameSession::PlayerResult &r : std::as_const(results)) {
        resultsRight = resultsRight && r.points == points[std::size_t(r.player - 1)] &&
                       r.msecs == msecs[std::size_t(r.player - 1)];
    }

    std::printf("  %d questions asked in %.1f s, %lld presses taken of %lld written\n", asked,
                seconds, static_cast<long long>(pressesTaken), 6LL * asked);
    std::printf("  link's presses in the byte order:             %d of %d questions\n", pressOrder,
                asked);
    std::printf("  game's answers in the byte order:             %d of %d questions\n", answerOrder,
                asked);
    std::printf("  reveal marks each player by their button:     %d of %d questions\n", marksRight,
                asked);
    std::printf("  points and times at the end as pressed:       %s\n",
                resultsRight ? "yes" : "no");
    std::printf("Stamps (whole milliseconds of the station's clock, so up to 1 ms below the\n"
                "moment of the read) against the writes (to the microsecond):\n");
    latency.print("stamp - write, each press");
    const double all = double(std::max<qint64>(1, late[0] + late[1] + late[2]));
    std::printf(
        "  stamped in the write's millisecond %.2f %%, in the next %.2f %%, later %.2f %%\n",
        100.0 * double(late[0]) / all, 100.0 * double(late[1]) / all,
        100.0 * double(late[2]) / all);
    stampSpread.print("last stamp - first stamp, each question");
    writeSpread.print("last write - first write, each question");
    std::printf(
        "  questions written in more than 1 ms:          %d (the board thread was held up)\n",
        slowWrites);
    std::printf("  presses stamped as the one before them:      %d of %lld (their order is the\n"
                "  bytes' alone)\n",
                ties, 5LL * asked);
    for (const auto &line : logLines)
        std::printf("  the link's log, %d x: \"%s\"\n", line.second, qPrintable(line.first));
    if (!failure.empty())
        std::printf("FAILED: %s\n", failure.c_str());
    const bool ok = failure.empty() && pressOrder == questions && answerOrder == questions &&
                    marksRight == questions && resultsRight;
    return ok ? 0 : 1;
}
