#include "platform/serialline.h"

#include "platform/serialout.h"
#include "util/clock.h"

#include <QByteArray>
#include <QList>
#include <QTimer>

#include <windows.h>

namespace {

// Wine reports no arrival on a port behind a pseudo terminal, and Qt's way
// of waiting for one breaks Wine's loader (see the header). A look at the
// driver's queue every few milliseconds costs one call while it is empty
// and takes a press within a few milliseconds of its arrival.
constexpr int PollMsecs = 2;

QString systemPath(const QString &name)
{
    // As Qt names them: COM10 and above only open as \\.\COM10.
    return name.startsWith(QLatin1String("COM")) ? QStringLiteral("\\\\.\\") + name : name;
}

HANDLE openHandle(const QString &name)
{
    // Without overlapped input and output: no operation of the system can
    // outlive a close.
    return CreateFileW(reinterpret_cast<const wchar_t *>(systemPath(name).utf16()),
                       GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

bool applySettings(HANDLE handle, qint32 baud, const DCB &from)
{
    DCB line = from;
    line.BaudRate = DWORD(baud);
    line.ByteSize = 8;
    line.Parity = NOPARITY;
    line.StopBits = ONESTOPBIT;
    line.fBinary = TRUE;
    line.fParity = FALSE;
    line.fOutxCtsFlow = FALSE;
    line.fOutxDsrFlow = FALSE;
    line.fDsrSensitivity = FALSE;
    line.fDtrControl = DTR_CONTROL_DISABLE;
    line.fRtsControl = RTS_CONTROL_DISABLE;
    line.fOutX = FALSE;
    line.fInX = FALSE;
    line.fNull = FALSE;
    line.fErrorChar = FALSE;
    line.fAbortOnError = FALSE;
    return SetCommState(handle, &line);
}

qint64 inputQueue(HANDLE handle)
{
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(handle, &errors, &status))
        return -1;
    return qint64(status.cbInQue);
}

} // namespace

struct SerialLine::Private
{
    HANDLE handle = INVALID_HANDLE_VALUE;
    QString name;
    // What was read from the driver: bytes from first on wait for read();
    // those up to each arrival's end came in at its msecs.
    struct Arrival
    {
        qsizetype end;
        qint64 msecs;
    };
    QByteArray buffer;
    qsizetype first = 0;
    QList<Arrival> arrivals;
    QTimer *poll = nullptr;
    // The port as it was found, given back at the close.
    DCB before{};
    COMMTIMEOUTS timeoutsBefore{};
    COMMTIMEOUTS timeouts{};

    qint64 waiting() const { return buffer.size() - first; }
};

SerialLine::SerialLine(QObject *parent) : QObject(parent), d(std::make_unique<Private>())
{
    d->buffer.reserve(ReadQueueBytes);
    d->poll = new QTimer(this);
    d->poll->setTimerType(Qt::PreciseTimer);
    d->poll->setInterval(PollMsecs);
    connect(d->poll, &QTimer::timeout, this, [this] {
        if (d->handle == INVALID_HANDLE_VALUE)
            return;
        const qint64 queued = inputQueue(d->handle);
        if (queued < 0) {
            Q_EMIT failed();
            return;
        }
        const qint64 room = ReadQueueBytes - d->waiting();
        if (queued == 0 || room <= 0)
            return;
        const qint64 msecs = Clock::instance().monotonicMsecs();
        if (d->first > 0) {
            d->buffer.remove(0, d->first);
            for (Private::Arrival &a : d->arrivals)
                a.end -= d->first;
            d->first = 0;
        }
        const qsizetype at = d->buffer.size();
        const DWORD want = DWORD(qMin(queued, room));
        d->buffer.resize(at + qsizetype(want));
        DWORD got = 0;
        // The time-outs make the read return at once with what is there.
        const bool read = ReadFile(d->handle, d->buffer.data() + at, want, &got, nullptr);
        d->buffer.resize(at + qsizetype(got));
        if (got > 0)
            d->arrivals.append({d->buffer.size(), msecs});
        if (!read)
            Q_EMIT failed();
        else if (got > 0)
            Q_EMIT readyRead();
    });
}

SerialLine::~SerialLine()
{
    close();
}

bool SerialLine::open(const QString &name, qint32 baud)
{
    close();
    const HANDLE handle = openHandle(name);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    DCB before{};
    before.DCBlength = sizeof before;
    COMMTIMEOUTS timeoutsBefore{};
    COMMTIMEOUTS timeouts{};
    // A read returns at once with the bytes that have arrived, possibly none.
    timeouts.ReadIntervalTimeout = MAXDWORD;
    if (!GetCommState(handle, &before) || !GetCommTimeouts(handle, &timeoutsBefore) ||
        !applySettings(handle, baud, before) || !SetCommTimeouts(handle, &timeouts)) {
        CloseHandle(handle);
        return false;
    }
    d->handle = handle;
    d->name = name;
    d->before = before;
    d->timeoutsBefore = timeoutsBefore;
    d->timeouts = timeouts;
    d->buffer.resize(0);
    d->first = 0;
    d->arrivals.clear();
    d->poll->start();
    return true;
}

void SerialLine::close()
{
    d->poll->stop();
    d->buffer.resize(0);
    d->first = 0;
    d->arrivals.clear();
    if (d->handle == INVALID_HANDLE_VALUE)
        return;
    SetCommState(d->handle, &d->before);
    SetCommTimeouts(d->handle, &d->timeoutsBefore);
    CloseHandle(d->handle);
    d->handle = INVALID_HANDLE_VALUE;
}

bool SerialLine::isOpen() const
{
    return d->handle != INVALID_HANDLE_VALUE;
}

QString SerialLine::portName() const
{
    return d->name;
}

quint64 SerialLine::handle() const
{
    return isOpen() ? quint64(reinterpret_cast<quintptr>(d->handle)) : 0;
}

qint64 SerialLine::bytesAvailable() const
{
    return d->waiting();
}

qint64 SerialLine::read(char *data, qint64 maxSize, qint64 *msecs)
{
    while (!d->arrivals.isEmpty() && d->arrivals.first().end <= d->first)
        d->arrivals.removeFirst();
    if (d->arrivals.isEmpty() || maxSize <= 0)
        return 0;
    const Private::Arrival &arrival = d->arrivals.first();
    const qint64 n = qMin<qint64>(maxSize, arrival.end - d->first);
    memcpy(data, d->buffer.constData() + d->first, size_t(n));
    *msecs = arrival.msecs;
    d->first += n;
    if (d->first == d->buffer.size()) {
        d->buffer.resize(0);
        d->first = 0;
        d->arrivals.clear();
    }
    return n;
}

qint64 SerialLine::queuedInput() const
{
    return isOpen() ? inputQueue(d->handle) : -1;
}

void SerialLine::resume()
{
    // The look at the queue goes on through every failure.
}

bool SerialLine::write(const char *data, qint64 size, const QDeadlineTimer &deadline,
                       QString *error)
{
    while (isOpen() && size > 0) {
        const qint64 left = deadline.remainingTime();
        if (left == 0)
            return false;
        // The write waits for room in the driver's queue until the
        // deadline, and no longer.
        COMMTIMEOUTS t = d->timeouts;
        t.WriteTotalTimeoutConstant = left < 0 ? 0 : DWORD(qMin<qint64>(left, MAXDWORD - 1));
        DWORD written = 0;
        if (!SetCommTimeouts(d->handle, &t) ||
            !WriteFile(d->handle, data, DWORD(qMin<qint64>(size, MAXDWORD)), &written, nullptr)) {
            *error = qt_error_string(int(GetLastError()));
            SetCommTimeouts(d->handle, &d->timeouts);
            Q_EMIT failed();
            return false;
        }
        data += written;
        size -= qint64(written);
    }
    if (isOpen())
        SetCommTimeouts(d->handle, &d->timeouts);
    return isOpen() && size == 0;
}

bool SerialLine::drain(const QDeadlineTimer &deadline)
{
    return SerialOut::waitUntilEmpty(
        [this]() -> qint64 {
            DWORD errors = 0;
            COMSTAT status{};
            if (!isOpen() || !ClearCommError(d->handle, &errors, &status))
                return -1;
            return qint64(status.cbOutQue);
        },
        deadline);
}

void SerialLine::dropOutput()
{
    if (isOpen())
        PurgeComm(d->handle, PURGE_TXABORT | PURGE_TXCLEAR);
}

bool SerialLine::opens(const QString &name, qint32 baud)
{
    const HANDLE handle = openHandle(name);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    DCB before{};
    before.DCBlength = sizeof before;
    bool taken = GetCommState(handle, &before) && applySettings(handle, baud, before);
    // The port is left as it was found.
    if (taken)
        SetCommState(handle, &before);
    CloseHandle(handle);
    return taken;
}
