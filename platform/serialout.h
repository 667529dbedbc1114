#pragma once

#include <QDeadlineTimer>
#include <QtGlobal>

#include <functional>

class QSerialPort;

// Getting written bytes out of a serial port within a time limit, each
// system in its own way.
namespace SerialOut {
// Hands what the port holds for writing to the driver, waiting for room in
// the driver's queue until the deadline; returns whether all of it went.
// Reading is left alone: a full read queue must not stop a send.
bool handOver(QSerialPort &port, const QDeadlineTimer &deadline);
// Bytes the driver still holds for sending; -1 when the system cannot tell.
qint64 pending(QSerialPort &port);
// Waits until the driver has sent everything or the deadline has passed;
// returns whether everything was sent. The system's own drain (tcdrain,
// FlushFileBuffers) has no time limit and waits for as long as a stalled
// device keeps the bytes. A queue that cannot be read counts as sent.
bool drain(QSerialPort &port, const QDeadlineTimer &deadline);
// The drain with the queue read through pending, for any source.
bool waitUntilEmpty(const std::function<qint64()> &pending, const QDeadlineTimer &deadline);
} // namespace SerialOut
