#pragma once

#include <QDeadlineTimer>
#include <QtGlobal>

#include <functional>

// Getting written bytes out of a serial line within a time limit.
namespace SerialOut {
// Waits until pending() (the bytes the driver still holds for sending)
// says that everything was sent, or the deadline has passed; returns
// whether everything was sent. The system's own drain (tcdrain,
// FlushFileBuffers) has no time limit and waits for as long as a stalled
// device keeps the bytes. A queue that cannot be read (-1) counts as sent.
bool waitUntilEmpty(const std::function<qint64()> &pending, const QDeadlineTimer &deadline);
} // namespace SerialOut
