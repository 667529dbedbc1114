#include "platform/serialout.h"

#include <QSerialPort>

#include <cerrno>
#include <climits>
#include <poll.h>
#include <sys/ioctl.h>

namespace SerialOut {

bool handOver(QSerialPort &port, const QDeadlineTimer &deadline)
{
    // QSerialPort's waitForBytesWritten reads as well, and gives up at once
    // when its read queue is full; flush() only writes, and must only be
    // called when the driver has room, or a full queue reads as a lost
    // device.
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
    return port.isOpen() && port.bytesToWrite() == 0;
}

qint64 pending(QSerialPort &port)
{
    int queued = 0;
    if (::ioctl(port.handle(), TIOCOUTQ, &queued) != 0)
        return -1;
    return queued;
}

} // namespace SerialOut
