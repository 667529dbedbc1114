#include "platform/serialline.h"

#include "platform/serialout.h"

#include <QSerialPort>

#include <cerrno>
#include <climits>
#include <poll.h>
#include <sys/ioctl.h>

namespace {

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
bool openPort(QSerialPort &port, const QString &name, qint32 baud)
{
    port.setPortName(name);
    applySettings(port, baud);
    bool opened = port.open(QIODevice::ReadWrite);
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

} // namespace

struct SerialLine::Private
{
    QSerialPort *port = nullptr;
};

SerialLine::SerialLine(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->port = new QSerialPort(this);
    d->port->setReadBufferSize(ReadQueueBytes);
    connect(d->port, &QSerialPort::readyRead, this, &SerialLine::readyRead);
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
    return openPort(*d->port, name, baud);
}

void SerialLine::close()
{
    if (d->port->isOpen())
        d->port->close();
    d->port->clearError();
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
    return d->port->bytesAvailable();
}

qint64 SerialLine::read(char *data, qint64 maxSize)
{
    // A full queue stops the port's reading from the driver; once there is
    // room again, it reads on.
    const bool full = d->port->bytesAvailable() >= ReadQueueBytes;
    const qint64 n = d->port->read(data, maxSize);
    if (full)
        d->port->setReadBufferSize(ReadQueueBytes);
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
    if (!d->port->isOpen())
        return;
    // A read of nothing ("Resource temporarily unavailable") turns the
    // port's read notifier off; setting the queue's size turns it on.
    d->port->clearError();
    d->port->setReadBufferSize(ReadQueueBytes);
}

bool SerialLine::write(const char *data, qint64 size, const QDeadlineTimer &deadline,
                       QString *error)
{
    QSerialPort &port = *d->port;
    if (size > 0 && port.write(data, size) < 0) {
        *error = port.errorString();
        return false;
    }
    // QSerialPort's waitForBytesWritten reads as well, and gives up at once
    // when its read queue is full; flush() only writes, and must only be
    // called when the driver has room, or a full queue reads as a failure.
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
    if (!openPort(probe, name, baud))
        return false;
    probe.close();
    return true;
}
