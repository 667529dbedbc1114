#pragma once

// A pair of connected pseudo terminals made by socat, standing in for a
// buzzer board on a serial port. The test holds the board's end; the
// station opens stationPath().

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <random>
#include <thread>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif
#include <termios.h>
#include <unistd.h>

class PtyPair
{
public:
    struct Arrival
    {
        qint64 ms; // since the pair was made
        QByteArray bytes;
    };

    PtyPair()
    {
        m_clock.start();
        if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty()) {
            m_problem = QStringLiteral("socat is not installed");
            return;
        }
        plugIn();
    }

    ~PtyPair()
    {
        closeBoardEnd();
        if (m_socat.state() != QProcess::NotRunning) {
            m_socat.kill();
            m_socat.waitForFinished();
        }
    }

    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool ok() const { return m_problem.isEmpty(); }
    QString problem() const { return m_problem; }
    QString stationPath() const { return m_station; }

    // What the board has been sent so far, and when each piece came.
    QByteArray received;
    QList<Arrival> arrivals;

    qint64 now() const { return m_clock.elapsed(); }
    // The board's end, for a board that writes from a thread of its own.
    int boardEnd() const { return m_fd; }

    // The board sends bytes.
    bool send(const QByteArray &bytes)
    {
        if (m_fd < 0)
            return false;
        qsizetype done = 0;
        QDeadlineTimer deadline(5000);
        while (done < bytes.size() && !deadline.hasExpired()) {
            const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else
                QTest::qWait(1);
        }
        return done == bytes.size();
    }

    // The board sends pattern over and over as fast as the line takes it,
    // until it has sent most bytes or the line has taken nothing for a
    // while (the station holds it back). Returns the bytes sent; they end
    // on a whole pattern unless the line stopped in the middle of one.
    qint64 flood(const QByteArray &pattern, qint64 most)
    {
        if (m_fd < 0 || pattern.isEmpty())
            return 0;
        QByteArray chunk;
        while (chunk.size() < 65536)
            chunk += pattern;
        qint64 sent = 0;
        for (int idle = 0; sent < most && idle < 10;) {
            const qsizetype from = qsizetype(sent % pattern.size());
            const qint64 want = qMin<qint64>(chunk.size() - from, most - sent);
            const ssize_t n = ::write(m_fd, chunk.constData() + from, size_t(want));
            if (n > 0) {
                sent += n;
                idle = 0;
            } else {
                QTest::qWait(20);
                ++idle;
            }
        }
        return sent;
    }

    // Takes what has arrived at the board's end.
    void pump()
    {
        if (m_fd < 0)
            return;
        char buf[512];
        for (;;) {
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                break;
            received.append(buf, n);
            arrivals.append({now(), QByteArray(buf, n)});
        }
    }

    // The board's end goes away; the station's end stays.
    void closeBoardEnd()
    {
        delete m_notifier;
        m_notifier = nullptr;
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

    // Both ends go away, like an adapter pulled out: socat ends and takes
    // its links along, as the system removes an unplugged adapter's device.
    void unplug()
    {
        closeBoardEnd();
        m_socat.terminate();
        if (!m_socat.waitForFinished(5000)) {
            m_socat.kill();
            m_socat.waitForFinished();
        }
    }

    // A new pair under the same paths, like the adapter plugged back in.
    // What the board received before stays in received.
    bool replug()
    {
        unplug();
        m_problem.clear();
        plugIn();
        return ok();
    }

private:
    void plugIn()
    {
        const QString board = m_dir.filePath(QStringLiteral("board"));
        const QString station = m_dir.filePath(QStringLiteral("station"));
        m_socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
#ifdef Q_OS_LINUX
        // A test that dies (a crash, a sanitizer abort) takes socat along.
        m_socat.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
        m_socat.start(QStringLiteral("socat"), {QStringLiteral("pty,raw,echo=0,link=") + board,
                                                QStringLiteral("pty,raw,echo=0,link=") + station});
        if (!m_socat.waitForStarted()) {
            m_problem = QStringLiteral("socat did not start");
            return;
        }
        QDeadlineTimer deadline(10000);
        while (!(QFileInfo::exists(board) && QFileInfo::exists(station)) && !deadline.hasExpired())
            QTest::qWait(1);
        if (!QFileInfo::exists(board) || !QFileInfo::exists(station)) {
            m_problem = QStringLiteral("socat made no pseudo terminals");
            return;
        }
        m_station = station;
        m_fd = ::open(QFile::encodeName(board).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0) {
            m_problem = QStringLiteral("cannot open the board's end");
            return;
        }
        termios t{};
        ::tcgetattr(m_fd, &t);
        ::cfmakeraw(&t);
        ::tcsetattr(m_fd, TCSANOW, &t);
        m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, m_notifier, [this] { pump(); });
    }

    QTemporaryDir m_dir;
    QProcess m_socat;
    QElapsedTimer m_clock;
    QString m_station;
    QString m_problem;
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
};

// Press/release pairs of players B-F, each write followed by a pause of 0-4 ms,
// as a board gives when several contestants press and let go in quick turns.
struct PressReleasePairs
{
    QList<QByteArray> writes;
    QList<int> pauses;  // microseconds after each write
    QByteArray presses; // the presses alone, in their order
};

inline PressReleasePairs pressReleasePairs(int pairs, unsigned seed)
{
    static const char digits[] = {'1', '2', '4', '8'};
    std::mt19937 random(seed);
    PressReleasePairs out;
    for (int i = 0; i < pairs; ++i) {
        const char player = char('B' + random() % 5);
        const char press[2] = {player, digits[random() % 4]};
        const char release[2] = {player, '0'};
        out.writes << QByteArray(press, 2) << QByteArray(release, 2);
        out.pauses << int(random() % 4001) << int(random() % 4001);
        out.presses += QByteArray(press, 2);
    }
    return out;
}

// A board that writes from a thread of its own, with the pauses between
// its writes kept to the microsecond while the test's event loop runs.
class PacedBoard
{
public:
    PacedBoard(int fd, const PressReleasePairs &script)
        : m_thread([this, fd, script] {
              for (qsizetype i = 0; i < script.writes.size(); ++i) {
                  const QByteArray &bytes = script.writes.at(i);
                  for (qsizetype done = 0; done < bytes.size();) {
                      const ssize_t n =
                          ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
                      if (n > 0)
                          done += n;
                      else
                          std::this_thread::sleep_for(std::chrono::microseconds(200));
                  }
                  std::this_thread::sleep_for(std::chrono::microseconds(script.pauses.at(i)));
              }
              m_done = true;
          })
    {
    }
    ~PacedBoard() { m_thread.join(); }
    PacedBoard(const PacedBoard &) = delete;
    PacedBoard &operator=(const PacedBoard &) = delete;

    // Every write is out.
    bool done() const { return m_done; }

private:
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};
