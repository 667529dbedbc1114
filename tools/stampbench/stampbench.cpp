// stampbench [presses=1000] [--socat] [--busy N] [--busy-apart] [--cpus LIST]
//            [--gui-busy MS] [--board-cpu N]
//
// How true the board link's stamps are. A board thread writes one press at
// a time to the board's end of a pseudo-terminal pair, at random moments 2
// to 12 ms apart, and notes the moment of each write; the link, on the main
// thread's event loop as in the station, stamps each read. Printed: the
// stamp against the write, and the write against the moment pressed() was
// emitted, as min, median and max over all presses.
//
// The pair is the kernel's own (the board holds the master), or with
// --socat two pseudo terminals joined by socat as in the tests, one hop
// more. --busy N starts N processes that only spin (with --busy-apart each in
// a session of its own instead of the benchmark's), --cpus LIST keeps the
// benchmark and those processes on the given processors ("0,1": a machine
// with two cores), --gui-busy MS has the main thread busy for MS ms after
// each press it gets, as a window that repaints.
//
// The link takes its stamps from the station's Clock; here the clock counts
// microseconds instead of milliseconds, so that a stamp can be set against
// a write below a millisecond. The link only keeps what the clock says.

#include "board/boardlink.h"
#include "tools/benchstats/benchstats.h"
#include "util/clock.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <sched.h>
#include <signal.h>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Steady = std::chrono::steady_clock;

qint64 microsNow()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(Steady::now().time_since_epoch())
        .count();
}

class MicrosecondClock final : public Clock
{
public:
    qint64 monotonicMsecs() const override { return microsNow(); }
    QDateTime localDateTime() const override { return QDateTime::currentDateTime(); }
};

void print(const char *what, const std::vector<double> &values)
{
    const Figures f = figures(values);
    std::printf("  %-30s min %7.3f  median %7.3f  max %7.3f ms\n", what, f.min, f.median, f.max);
}

// The processors of a list such as "0,1"; empty when the list is not one.
QList<int> cpuList(const QString &list)
{
    QList<int> cpus;
    for (const QString &cpu : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = cpu.toInt(&ok);
        if (!ok || n < 0 || n >= CPU_SETSIZE)
            return {};
        cpus << n;
    }
    return cpus;
}

// Keeps the calling thread (and what it starts) on those processors.
bool keepTo(const QList<int> &cpus)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int n : cpus)
        CPU_SET(n, &set);
    return sched_setaffinity(0, sizeof set, &set) == 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool viaSocat = args.removeAll(QStringLiteral("--socat")) > 0;
    const bool busyApart = args.removeAll(QStringLiteral("--busy-apart")) > 0;
    auto option = [&args](const QString &name, const QString &fallback) {
        const qsizetype at = args.indexOf(name);
        if (at < 0 || at + 1 >= args.size())
            return fallback;
        const QString value = args.at(at + 1);
        args.remove(at, 2);
        return value;
    };
    const int busy = option(QStringLiteral("--busy"), QStringLiteral("0")).toInt();
    const QString cpus = option(QStringLiteral("--cpus"), QString());
    const int guiBusyMs = option(QStringLiteral("--gui-busy"), QStringLiteral("0")).toInt();
    const QString boardCpuText = option(QStringLiteral("--board-cpu"), QString());
    const int presses = qBound(1, args.value(0, QStringLiteral("1000")).toInt(), 100000);

    const QList<int> stationCpus = cpuList(cpus);
    if (!cpus.isEmpty() && (stationCpus.isEmpty() || !keepTo(stationCpus))) {
        std::fprintf(stderr, "stampbench: cannot keep to the processors %s\n", qPrintable(cpus));
        return 1;
    }
    int boardCpu = boardCpuText.isEmpty() ? -1 : boardCpuText.toInt();
    for (int n = 0; boardCpu < 0 && !stationCpus.isEmpty() && n < QThread::idealThreadCount();
         ++n) {
        if (!stationCpus.contains(n))
            boardCpu = n;
    }
    // The busy processes: children that spin until they are killed; apart,
    // each in a session of its own, as a program started elsewhere is (the
    // scheduler's autogroups then share the processors between sessions).
    std::vector<pid_t> spinners;
    for (int i = 0; i < busy; ++i) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (busyApart)
                ::setsid();
            for (volatile unsigned long n = 0;; n = n + 1) {
            }
        }
        if (pid > 0)
            spinners.push_back(pid);
    }
    const auto stopSpinners = [&spinners] {
        for (pid_t pid : spinners)
            ::kill(pid, SIGKILL);
        for (pid_t pid : spinners)
            ::waitpid(pid, nullptr, 0);
        spinners.clear();
    };

    // The board's end and the station's end.
    QTemporaryDir dir;
    QProcess socat;
    int boardFd = -1;
    QString stationPath;
    if (viaSocat) {
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) {
            std::fprintf(stderr, "stampbench: socat is not installed\n");
            stopSpinners();
            return 1;
        }
        const QString board = dir.filePath(QStringLiteral("board"));
        stationPath = dir.filePath(QStringLiteral("station"));
        if (boardCpu >= 0)
            socat.setChildProcessModifier([boardCpu] { keepTo({boardCpu}); });
        socat.start(QStringLiteral("socat"),
                    {QStringLiteral("pty,raw,echo=0,link=") + board,
                     QStringLiteral("pty,raw,echo=0,link=") + stationPath});
        for (int i = 0; i < 500 && !(QFileInfo::exists(board) && QFileInfo::exists(stationPath));
             ++i)
            QThread::msleep(10);
        boardFd = ::open(QFile::encodeName(board).constData(), O_RDWR | O_NOCTTY);
    } else {
        boardFd = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (boardFd >= 0 && (::grantpt(boardFd) != 0 || ::unlockpt(boardFd) != 0)) {
            ::close(boardFd);
            boardFd = -1;
        }
        if (boardFd >= 0)
            stationPath = QString::fromLocal8Bit(::ptsname(boardFd));
    }
    if (boardFd < 0) {
        std::fprintf(stderr, "stampbench: no pseudo terminal for the board\n");
        stopSpinners();
        return 1;
    }
    termios t{};
    ::tcgetattr(boardFd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(boardFd, TCSANOW, &t);

    MicrosecondClock clock;
    Clock::setInstance(&clock);
    BoardLink link;
    link.init([](const QString &line) { std::fprintf(stderr, "link: %s\n", qPrintable(line)); });
    if (!link.connectTo(stationPath)) {
        std::fprintf(stderr, "stampbench: the link did not open %s\n", qPrintable(stationPath));
        stopSpinners();
        return 1;
    }

    std::vector<qint64> written(size_t(presses), 0);
    std::vector<qint64> stamped, signalled;
    stamped.reserve(size_t(presses));
    signalled.reserve(size_t(presses));
    QObject::connect(&link, &BoardLink::pressed, &app, [&](int, int, qint64 msecs) {
        signalled.push_back(microsNow());
        stamped.push_back(msecs);
        if (guiBusyMs > 0) {
            const qint64 until = microsNow() + qint64(guiBusyMs) * 1000;
            while (microsNow() < until) {
            }
        }
        if (int(stamped.size()) == presses)
            app.quit();
    });

    std::printf("stampbench: %d presses through %s, %d busy processes%s, processors %s, the "
                "board's %s, main thread busy %d ms after each press, load %s\n",
                presses, viaSocat ? "socat" : "a kernel pseudo terminal", busy,
                busyApart ? " in sessions of their own" : "",
                cpus.isEmpty() ? "all" : qPrintable(cpus),
                boardCpu < 0 ? "any" : qPrintable(QString::number(boardCpu)), guiBusyMs,
                qPrintable(loadAverage()));
    std::fflush(stdout);

    std::atomic<bool> failed{false};
    std::thread board([&] {
        if (boardCpu >= 0)
            keepTo({boardCpu});
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> pause(2000, 12000);
        static const char digits[] = {'1', '2', '4', '8'};
        for (int k = 0; k < presses && !failed; ++k) {
            std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
            const char press[2] = {char('A' + random() % 6), digits[random() % 4]};
            written[size_t(k)] = microsNow();
            if (::write(boardFd, press, 2) != 2)
                failed = true;
        }
    });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, &app, [&] {
        failed = true;
        app.quit();
    });
    watchdog.start(presses * 30 + 30000);
    app.exec();
    failed = failed || int(stamped.size()) < presses;
    board.join();
    stopSpinners();
    Clock::setInstance(nullptr);
    link.disconnectPort();
    if (viaSocat) {
        socat.kill();
        socat.waitForFinished();
    }
    ::close(boardFd);
    if (failed) {
        std::fprintf(stderr, "stampbench: %zu of %d presses came\n", stamped.size(), presses);
        return 1;
    }

    std::vector<double> stampLag, signalLag;
    for (size_t k = 0; k < size_t(presses); ++k) {
        stampLag.push_back((stamped[k] - written[k]) / 1000.0);
        signalLag.push_back((signalled[k] - written[k]) / 1000.0);
    }
    std::printf("write at the board -> %d presses:\n", presses);
    print("stamp of the press", stampLag);
    print("pressed() emitted", signalLag);
    const Figures f = figures(stampLag);
    const auto late =
        std::count_if(stampLag.begin(), stampLag.end(), [](double v) { return v > 2.0; });
    std::vector<double> sorted = stampLag;
    std::sort(sorted.begin(), sorted.end());
    std::printf("  99th percentile of the stamp %.3f ms; stamps more than 2 ms after the write: "
                "%lld\n",
                sorted[sorted.size() * 99 / 100], static_cast<long long>(late));
    std::printf("stamps within 2 ms of the write: %s\n", f.max <= 2.0 ? "yes" : "no");
    return 0;
}
