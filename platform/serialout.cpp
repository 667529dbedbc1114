#include "platform/serialout.h"

#include <QThread>

namespace SerialOut {

bool waitUntilEmpty(const std::function<qint64()> &pending, const QDeadlineTimer &deadline)
{
    for (;;) {
        if (pending() <= 0)
            return true;
        if (deadline.hasExpired())
            return false;
        // A byte takes about 1 ms at 9600 baud; looking every 0.5 ms adds
        // little to a two-byte command.
        QThread::usleep(500);
    }
}

} // namespace SerialOut
