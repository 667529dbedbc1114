#include "platform/serialline.h"

#include "platform/threadlatency.h"

#include "platform/serialout.h"
#include "util/clock.h"

#include <QByteArray>
#include <QFile>
#include <QPointer>
#include <QSerialPort>

#include <atomic>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif

namespace {

// How long the reader waits after a read that failed before it looks
// again: a line whose device has gone stays readable, and would keep it
// busy until the link has closed it.
constexpr int FailedPauseMsecs = 50;

bool applySettings(QSerialPort &port, qint32 baud)
{
    bool ok = port.setBaudRate(baud);
    ok = port.setDataBits(QSerialPort::Data8) && ok;
    ok = port.setParity(QSerialPort::NoParity) && ok;
    ok = port.setStopBits(QSerialPort::OneStop) && ok;
    ok = port.setFlowControl(QSerialPort::NoFlowControl) && ok;
    return ok;
}

// Opens name with the board's settings; leaves no error behind.
bool openPort(QSerialPort &port, const QString &name, qint32 baud, QIODevice::OpenMode mode)
{
    port.setPortName(name);
    applySettings(port, baud);
    bool opened = port.open(mode);
    if (opened && !applySettings(port, baud)) {
        port.close();
        opened = false;
    }
    if (opened) {
        // Modem lines are not supported on every device (a pseudo terminal
        // has none); that is no reason to refuse the port.
        port.setDataTerminalReady(false);
        port.setRequestToSend(false);
    }
    port.clearError();
    return opened;
}

// The device file of a port name, as Qt's port maps it.
QString devicePath(const QString &name)
{
    const bool path = name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1String("./")) ||
                      name.startsWith(QLatin1String("../"));
    return path ? name : QStringLiteral("/dev/") + name;
}

struct Arrival
{
    qint64 msecs;
    QByteArray bytes;
};

} // namespace

struct SerialLine::Private
{
    SerialLine *line = nullptr;
    // Holds the device and writes; opened for writing only, so that no
    // notifier of its own reads what the reader waits for.
    QSerialPort *port = nullptr;
    // The reader's own descriptor of the device, and the pipe that wakes it
    // to end.
    int readFd = -1;
    int wake[2] = {-1, -1};
    std::thread reader;

    // What the reader has read and the line's thread has not taken yet.
    mutable std::mutex mutex;
    std::condition_variable room;
    std::deque<Arrival> arrivals;
    qsizetype taken = 0; // of the first arrival
    qint64 waiting = 0;  // bytes in arrivals, not taken yet
    bool stopping = false;
    std::atomic<bool> readyPosted{false};

    void read();
    void post(bool failure);
    void stop();
};

// Runs on the reader thread.
void SerialLine::Private::read()
{
    // The reader wakes for a press and is back asleep within microseconds:
    // a real-time priority, where the system grants one, keeps its stamp
    // true however busy the processors are.
    if (!ThreadLatency::askForRealtime())
        ThreadLatency::askForShortSlices();
    char buffer[ReadQueueBytes];
    for (;;) {
        {
            // A full queue waits for the line's thread to take from it; the
            // board's bytes wait in the driver meanwhile.
            std::unique_lock<std::mutex> lock(mutex);
            room.wait(lock, [this] { return stopping || waiting < ReadQueueBytes; });
            if (stopping)
                return;
        }
        pollfd p[2] = {{readFd, POLLIN, 0}, {wake[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            post(true);
            return;
        }
        if (p[1].revents)
            return;
        // The moment of the arrival, before anything else.
        const qint64 msecs = Clock::instance().monotonicMsecs();
        qint64 space = 0;
        {
            std::lock_guard<std::mutex> lock(mutex);
            space = ReadQueueBytes - waiting;
        }
        const ssize_t n = ::read(readFd, buffer, size_t(space));
        if (n > 0) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                arrivals.push_back({msecs, QByteArray(buffer, n)});
                waiting += n;
            }
            post(false);
            continue;
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue; // nothing after all: no news of the device
        // End of file or an error: the device may be gone; the link asks it.
        post(true);
        pollfd w{wake[0], POLLIN, 0};
        if (::poll(&w, 1, FailedPauseMsecs) > 0)
            return;
    }
}

// Runs on the reader thread: tells the line's thread.
void SerialLine::Private::post(bool failure)
{
    if (!failure && readyPosted.exchange(true))
        return;
    const QPointer<SerialLine> target(line);
    QMetaObject::invokeMethod(
        line,
        [this, target, failure] {
            if (!target)
                return;
            if (failure) {
                if (port->isOpen())
                    Q_EMIT line->failed();
                return;
            }
            readyPosted = false;
            if (port->isOpen() && line->bytesAvailable() > 0)
                Q_EMIT line->readyRead();
        },
        Qt::QueuedConnection);
}

void SerialLine::Private::stop()
{
    if (reader.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            stopping = true;
        }
        room.notify_all();
        const char byte = 0;
        [[maybe_unused]] const ssize_t n = ::write(wake[1], &byte, 1);
        reader.join();
    }
    for (int *fd : {&readFd, &wake[0], &wake[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    std::lock_guard<std::mutex> lock(mutex);
    arrivals.clear();
    taken = 0;
    waiting = 0;
    stopping = false;
}

SerialLine::SerialLine(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->line = this;
    d->port = new QSerialPort(this);
    connect(d->port, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
        if (e != QSerialPort::NoError && e != QSerialPort::TimeoutError && d->port->isOpen())
            Q_EMIT failed();
    });
}

SerialLine::~SerialLine()
{
    close();
}

bool SerialLine::open(const QString &name, qint32 baud)
{
    close();
    // The reader's descriptor first: once Qt's port has the device, it is
    // for its own use only (TIOCEXCL), and no other open gets it.
    d->readFd = ::open(QFile::encodeName(devicePath(name)).constData(),
                       O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (d->readFd < 0 || ::pipe2(d->wake, O_CLOEXEC | O_NONBLOCK) != 0 ||
        !openPort(*d->port, name, baud, QIODevice::WriteOnly)) {
        d->stop();
        return false;
    }
    // Qt's port turns the receiver on only when it reads itself.
    termios t{};
    if (::tcgetattr(d->readFd, &t) == 0 && !(t.c_cflag & CREAD)) {
        t.c_cflag |= CREAD;
        ::tcsetattr(d->readFd, TCSANOW, &t);
    }
    d->reader = std::thread([this] { d->read(); });
    return true;
}

void SerialLine::close()
{
    d->stop();
    if (d->port->isOpen())
        d->port->close();
    d->port->clearError();
    d->readyPosted = false;
}

bool SerialLine::isOpen() const
{
    return d->port->isOpen();
}

QString SerialLine::portName() const
{
    return d->port->portName();
}

quint64 SerialLine::handle() const
{
    return d->port->isOpen() ? quint64(d->port->handle()) : 0;
}

qint64 SerialLine::bytesAvailable() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->waiting;
}

qint64 SerialLine::read(char *data, qint64 maxSize, qint64 *msecs)
{
    qint64 n = 0;
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        if (d->arrivals.empty() || maxSize <= 0)
            return 0;
        const Arrival &first = d->arrivals.front();
        n = qMin<qint64>(maxSize, first.bytes.size() - d->taken);
        memcpy(data, first.bytes.constData() + d->taken, size_t(n));
        *msecs = first.msecs;
        d->taken += n;
        if (d->taken == first.bytes.size()) {
            d->arrivals.pop_front();
            d->taken = 0;
        }
        d->waiting -= n;
    }
    d->room.notify_one();
    return n;
}

qint64 SerialLine::queuedInput() const
{
    // A hung-up line (its adapter gone, its pseudo terminal's other end
    // closed) refuses every request but a few with EIO.
    int queued = 0;
    if (!d->port->isOpen() || ::ioctl(d->port->handle(), FIONREAD, &queued) != 0)
        return -1;
    return queued;
}

void SerialLine::resume()
{
    // The reader looks again by itself after a failure.
    d->port->clearError();
}

bool SerialLine::write(const char *data, qint64 size, const QDeadlineTimer &deadline,
                       QString *error)
{
    QSerialPort &port = *d->port;
    if (size > 0 && port.write(data, size) < 0) {
        *error = port.errorString();
        return false;
    }
    // flush() writes what the driver has room for; it must only be called
    // when there is room, or a full queue reads as a failure.
    while (port.isOpen() && port.bytesToWrite() > 0) {
        const qint64 left = deadline.remainingTime();
        pollfd p{port.handle(), POLLOUT, 0};
        const int ready = ::poll(&p, 1, left < 0 ? -1 : int(qMin<qint64>(left, INT_MAX)));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break; // the deadline, or no way to wait
        // Room, or an error that the write brings to light.
        if (!port.flush())
            break;
    }
    const bool all = port.isOpen() && port.bytesToWrite() == 0;
    port.clearError();
    return all;
}

bool SerialLine::drain(const QDeadlineTimer &deadline)
{
    return SerialOut::waitUntilEmpty(
        [this]() -> qint64 {
            int queued = 0;
            if (!d->port->isOpen() || ::ioctl(d->port->handle(), TIOCOUTQ, &queued) != 0)
                return -1;
            return queued;
        },
        deadline);
}

void SerialLine::dropOutput()
{
    if (d->port->isOpen())
        d->port->clear(QSerialPort::Output);
    d->port->clearError();
}

bool SerialLine::opens(const QString &name, qint32 baud)
{
    // Qt's port takes the lock file and the exclusive use, as the line's
    // own open does, and gives both back when it closes.
    QSerialPort probe;
    if (!openPort(probe, name, baud, QIODevice::ReadWrite))
        return false;
    probe.close();
    return true;
}
