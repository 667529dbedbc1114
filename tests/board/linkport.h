#pragma once

// The station's end of the serial link, as tests look at it: the link's own
// port object and what waits in the driver behind it.

#include <QCoreApplication>
#include <QSerialPort>

#include <sys/ioctl.h>

// The link's own port object; nullptr before the link made one.
inline QSerialPort *linkPort()
{
    const auto ports = QCoreApplication::instance()->findChildren<QSerialPort *>();
    return ports.size() == 1 ? ports.first() : nullptr;
}

// Bytes in the driver's input queue that the port has not taken yet.
inline int driverQueue(QSerialPort *port)
{
    int queued = -1;
    ::ioctl(int(port->handle()), FIONREAD, &queued);
    return queued;
}
