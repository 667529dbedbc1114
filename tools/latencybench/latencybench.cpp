// latencybench [questions=60, up to 1000] [blink=10] [seed] [--silent]
//
// Plays one game on the station's own window with a buzzer board on a socat
// pseudo-terminal pair. A board thread holds the board's end: for every
// question it presses a random button at a random moment of the wait
// (20 to 220 ms after the question is shown, at a random phase of any timer) and times, at the
// board, the press to the arrival of the right or wrong command. The chosen-answer flash before the
// signal is 30 blink steps; what the station takes beyond it is printed as
// min, median and max, split into press -> answer taken, the flash itself
// and signal -> board. The recorded game time is set against the board's
// wall clock from the start command to the end command. The working folder
// holds the station's five sounds unless --silent is given.
//
// Without a display it runs on Qt's offscreen platform. Needs socat.

#include "app/pages/boardpanel.h"
#include "app/pages/gamepage.h"
#include "app/pages/questionsetspanel.h"
#include "app/pages/registrationpage.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "board/boardsignals.h"
#include "board/bserial.h"
#include "game/gamesession.h"
#include "station/station.h"
#include "tools/benchstats/benchstats.h"
#include "tools/makesounds/stationsounds.h"
#include "tools/makesounds/wavfile.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Steady = std::chrono::steady_clock;

double msecsBetween(Steady::time_point from, Steady::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// What the window shows, as the GUI thread sees it. The GUI thread also
// writes a byte into a pipe for each question, which wakes the board.
struct Questions
{
    std::mutex mutex;
    std::vector<Steady::time_point> shownAt;
    int wake[2] = {-1, -1};

    void show(Steady::time_point at)
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            shownAt.push_back(at);
        }
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake[1], &byte, 1);
    }
    int count()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return int(shownAt.size());
    }
    Steady::time_point at(int k)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return shownAt.at(size_t(k));
    }
};

// One question as the board saw it.
struct BoardSample
{
    Steady::time_point pressed;
    Steady::time_point signalled;
    bool repeated = false; // the first press was lost and had to be repeated
};

// The board: reads the station's commands as they come, each with its time
// of arrival, and presses a button once per question.
class Board
{
public:
    Board(int fd, int questions, int blink, unsigned seed, Questions &shown)
        : m_fd(fd), m_questions(questions), m_blink(blink), m_random(seed), m_shown(shown)
    {
    }

    void run()
    {
        play();
        over = true;
    }

    void play()
    {
        using std::chrono::milliseconds;
        for (int k = 0; k < m_questions; ++k) {
            if (!pumpUntil(Steady::now() + milliseconds(60000),
                           [&] { return m_shown.count() > k; })) {
                m_problem = "question " + std::to_string(k + 1) + " was never shown";
                return;
            }
            std::uniform_int_distribution<int> moment(20, 220);
            pumpUntil(m_shown.at(k) + milliseconds(moment(m_random)), [] { return false; });

            BoardSample sample;
            bool answered = false;
            for (int attempt = 0; attempt < 3 && !answered; ++attempt) {
                static const char digits[] = {'1', '2', '4', '8'};
                const char press[2] = {'A', digits[m_random() % 4]};
                const size_t before = m_commands.size();
                sample.repeated = attempt > 0;
                sample.pressed = Steady::now();
                if (::write(m_fd, press, 2) != 2) {
                    m_problem = "cannot write to the board's end";
                    return;
                }
                // The signal follows the 30-step flash; a press that is not
                // answered well after that was lost.
                answered = pumpUntil(sample.pressed + milliseconds(30 * m_blink + 3000), [&] {
                    for (size_t i = before; i < m_commands.size(); ++i) {
                        if (m_commands[i].text == "11" || m_commands[i].text == "22") {
                            sample.signalled = m_commands[i].at;
                            return true;
                        }
                    }
                    return false;
                });
            }
            if (!answered) {
                m_problem = "no signal for question " + std::to_string(k + 1);
                return;
            }
            samples.push_back(sample);
        }
        if (!pumpUntil(Steady::now() + std::chrono::milliseconds(10000),
                       [&] { return !m_commands.empty() && m_commands.back().text == "33"; }))
            m_problem = "no end command";
        for (const Command &c : m_commands) {
            if (c.text == "44" && startCommand == Steady::time_point())
                startCommand = c.at;
            if (c.text == "33")
                endCommand = c.at;
        }
    }

    std::vector<BoardSample> samples;
    std::atomic<bool> over{false};
    Steady::time_point startCommand;
    Steady::time_point endCommand;
    const std::string &problem() const { return m_problem; }

private:
    struct Command
    {
        std::string text;
        Steady::time_point at;
    };

    // Reads what comes until done() holds or the deadline passes.
    template <typename Done> bool pumpUntil(Steady::time_point deadline, Done done)
    {
        for (;;) {
            if (done())
                return true;
            const double left = msecsBetween(Steady::now(), deadline);
            if (left <= 0)
                return false;
            pollfd p[2] = {{m_fd, POLLIN, 0}, {m_shown.wake[0], POLLIN, 0}};
            const timespec timeout{time_t(left / 1000), long(std::fmod(left, 1000.0) * 1e6)};
            if (::ppoll(p, 2, &timeout, nullptr) <= 0)
                continue;
            char buf[64];
            if (p[1].revents & POLLIN) {
                [[maybe_unused]] const ssize_t n = ::read(m_shown.wake[0], buf, sizeof buf);
            }
            if (p[0].revents & POLLIN) {
                const ssize_t n = ::read(m_fd, buf, sizeof buf);
                const Steady::time_point at = Steady::now();
                // Commands are two bytes each.
                for (ssize_t i = 0; i < n; ++i) {
                    m_partial += buf[i];
                    if (m_partial.size() == 2) {
                        m_commands.push_back({m_partial, at});
                        m_partial.clear();
                    }
                }
            }
        }
    }

    int m_fd;
    int m_questions;
    int m_blink;
    std::mt19937 m_random;
    Questions &m_shown;
    std::vector<Command> m_commands;
    std::string m_partial;
    std::string m_problem;
};

void printFigures(const char *what, const std::vector<double> &values)
{
    const Figures f = figures(values);
    std::printf("  %-34s min %6.1f  median %6.1f  max %6.1f ms\n", what, f.min, f.median, f.max);
}

int argument(const QStringList &args, int index, int fallback, int least, int most)
{
    bool ok = false;
    const int value = index < args.size() ? args.at(index).toInt(&ok) : fallback;
    return ok && value >= least && value <= most ? value : fallback;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool silent = args.removeAll(QStringLiteral("--silent")) > 0;
    // Up to a thousand questions in one game: more than the operator's box
    // allows, for figures over as many presses.
    const int questions = argument(args, 1, 60, 1, 1000);
    const int blink = argument(args, 2, 10, 10, 200);
    const unsigned seed =
        unsigned(argument(args, 3, int(std::random_device()() & 0x7fffffff), 0, 0x7fffffff));

    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) {
        std::fprintf(stderr, "latencybench: socat is not installed\n");
        return 1;
    }
    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) {
        std::fprintf(stderr, "latencybench: no temporary working folder\n");
        return 1;
    }
    QFile set(QStringLiteral("question_bench.csv"));
    if (!set.open(QIODevice::WriteOnly))
        return 1;
    set.write("Bench\r\n");
    for (int k = 1; k <= 10; ++k)
        set.write(QByteArray("Otázka ") + QByteArray::number(k) + ";A;B;C;D;" +
                  QByteArray::number((k - 1) % 4 + 1) + "\r\n");
    set.close();
    // The station's own sounds, as its working folder has them: the click
    // and the right or wrong sound start on the way from press to signal.
    if (!silent) {
        for (const StationSound &sound : stationSounds()) {
            const SoundBuffer buffer = sound.make();
            QString error;
            if (!writeWav(sound.fileName, buffer.toPcm16(0.7), buffer.sampleRate(), &error)) {
                std::fprintf(stderr, "latencybench: %s: %s\n", qPrintable(sound.fileName),
                             qPrintable(error));
                return 1;
            }
        }
    }

    // The board's end and the station's end of a pseudo-terminal pair.
    const QString boardPath = dir.filePath(QStringLiteral("board"));
    const QString stationPath = dir.filePath(QStringLiteral("station"));
    QProcess socat;
    socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + boardPath,
                                          QStringLiteral("pty,raw,echo=0,link=") + stationPath});
    for (int i = 0; i < 500 && !(QFileInfo::exists(boardPath) && QFileInfo::exists(stationPath));
         ++i)
        QThread::msleep(10);
    const int fd = ::open(QFile::encodeName(boardPath).constData(), O_RDWR | O_NOCTTY);
    if (fd < 0) {
        std::fprintf(stderr, "latencybench: socat made no pseudo terminals\n");
        return 1;
    }
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);

    TbForm form;
    form.toolsPage()->board()->PortCandidates = {stationPath};
    form.show();
    // The start-up sequence loads the set from the folder and finds the port.
    while (form.InitTimer->isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    form.toolsPage()->board()->ComSelector->setEditText(stationPath);
    form.toolsPage()->board()->BtnConnect->click();
    if (!cnt) {
        std::fprintf(stderr, "latencybench: the station did not connect to %s\n",
                     qPrintable(stationPath));
        return 1;
    }
    form.toolsPage()->EmptyDataCheck->setChecked(true);
    form.toolsPage()->questions()->numQuestion->setValue(qMin(questions, 100));
    form.station()->setQuestionCount(questions);
    form.toolsPage()->BlinkSpeed->setValue(blink);

    // The GUI's side: when each question is shown, when its answer is taken
    // (the chosen panel goes dark) and when its signal button is pressed.
    Questions shown;
    if (::pipe2(shown.wake, O_NONBLOCK | O_CLOEXEC) != 0)
        return 1;
    std::vector<Steady::time_point> takenAt, signalAt;
    int lastBlock = -1;
    QString lastLine;
    QObject::connect(form.toolsPage()->StatusText, &QPlainTextEdit::textChanged, [&] {
        const QTextBlock block = form.toolsPage()->StatusText->document()->lastBlock();
        if (block.blockNumber() == lastBlock && block.text() == lastLine)
            return;
        lastBlock = block.blockNumber();
        lastLine = block.text();
        if (lastLine.startsWith(QStringLiteral("Otázka z okruhu ")))
            shown.show(Steady::now());
    });
    struct PanelWatch : QObject
    {
        std::function<void(QObject *)> seen;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::PaletteChange)
                seen(watched);
            return false;
        }
    } watch;
    watch.seen = [&](QObject *panel) {
        const int current = shown.count();
        if (current > 0 && int(takenAt.size()) < current &&
            PanelColor(static_cast<QWidget *>(panel)) == form.gamePage()->cBack)
            takenAt.push_back(Steady::now());
    };
    for (QLabel *panel : {form.gamePage()->AnswerPanelA, form.gamePage()->AnswerPanelB,
                          form.gamePage()->AnswerPanelC, form.gamePage()->AnswerPanelD})
        panel->installEventFilter(&watch);
    QObject::connect(form.station()->boardSignals(), &BoardSignals::given, [&](int signal) {
        if (signal == 1 || signal == 2)
            signalAt.push_back(Steady::now());
    });

    Board board(fd, questions, blink, seed, shown);
    std::thread boardThread([&] { board.run(); });

    std::printf("latencybench: %d questions, blink step %d ms, %s, seed %u, load %s before the "
                "game, %d cores\n",
                questions, blink, silent ? "no sounds" : "with the station's sounds", seed,
                qPrintable(loadAverage()), QThread::idealThreadCount());
    std::fflush(stdout);

    // A board that gave up stops the game instead of leaving it waiting.
    QTimer watchdog;
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (board.over && !board.problem().empty())
            form.game()->stop();
    });
    watchdog.start(200);
    form.registrationPage()->BtnStart->click();
    while (form.game()->isRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    watchdog.stop();
    const qint64 recordedTenths = form.game()->state().gmTime;
    boardThread.join();

    if (!board.problem().empty()) {
        std::fprintf(stderr, "latencybench: %s\n", board.problem().c_str());
        return 1;
    }
    const double flash = 30.0 * blink;
    std::vector<double> beyond, toTaken, flashes, toBoard;
    int repeated = 0;
    for (size_t k = 0; k < board.samples.size(); ++k) {
        const BoardSample &s = board.samples[k];
        if (s.repeated) {
            ++repeated;
            continue;
        }
        beyond.push_back(msecsBetween(s.pressed, s.signalled) - flash);
        if (k < takenAt.size() && k < signalAt.size()) {
            toTaken.push_back(msecsBetween(s.pressed, takenAt[k]));
            flashes.push_back(msecsBetween(takenAt[k], signalAt[k]));
            toBoard.push_back(msecsBetween(signalAt[k], s.signalled));
        }
    }
    const Figures f = figures(beyond);
    std::printf("press -> right/wrong signal at the board, beyond the flash of %.0f ms, %zu "
                "presses:\n  min %.1f  median %.1f  max %.1f ms; max - min %.1f ms "
                "(goal: max - min <= 10, max <= 25)\n",
                flash, beyond.size(), f.min, f.median, f.max, f.max - f.min);
    std::printf("where it goes:\n");
    printFigures("press -> answer taken", toTaken);
    printFigures(qPrintable(QStringLiteral("flash (30 steps of %1 ms)").arg(blink)), flashes);
    printFigures("signal button -> board", toBoard);
    if (repeated > 0)
        std::printf("  %d presses were lost and repeated (left out above)\n", repeated);

    const double wall = msecsBetween(board.startCommand, board.endCommand);
    std::printf("game time: recorded %lld tenths (%.1f s), wall %.2f s from the start command to "
                "the end command at the board; recorded - wall %.0f ms\n",
                static_cast<long long>(recordedTenths), recordedTenths / 10.0, wall / 1000.0,
                recordedTenths * 100.0 - wall);
    std::printf("load after the game: %s\n", qPrintable(loadAverage()));
    std::fflush(stdout);

    ::close(fd);
    form.close(); // the close writes its list file into the temporary folder
    socat.kill();
    socat.waitForFinished();
    return 0;
}
