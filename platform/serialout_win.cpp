/*
 * Moves a port's buffered bytes to the Windows driver within a deadline and reports how many the
 * driver still has to send.
 */
#include "platform/serialout.h"

#include <QSerialPort>

#include <climits>
#include <windows.h>

namespace SerialOut {

bool handOver(QSerialPort &port, const QDeadlineTimer &deadline)
{
    // Writes are overlapped: the driver queues them and reports back.
    while (port.isOpen() && port.bytesToWrite() > 0 && !deadline.hasExpired()) {
        // A deadline without end has a remaining time of -1, which passes through qMin and makes
        // this wait unlimited too.
        if (!port.waitForBytesWritten(int(qMin<qint64>(deadline.remainingTime(), INT_MAX))))
            break;
    }
    return port.isOpen() && port.bytesToWrite() == 0;
}

qint64 pending(QSerialPort &port)
{
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(port.handle(), &errors, &status))
        return -1;
    return qint64(status.cbOutQue);
}

} // namespace SerialOut
