#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The start-up search tries at most this many ports, USB adapters aside.
constexpr int MaxPortCandidates = 20;

// A serial port as the system lists it.
struct SystemSerialPort
{
    QString name; // the short name: "ttyUSB0", "ttyS3"
    bool usb = false;
};

// The names the start-up search tries, in the order tried: the USB serial
// devices first, every one of them, since a board sits on a USB adapter;
// then the others, up to cap names in all. Each group in natural order,
// without repeats.
QStringList PortSearchOrder(QList<SystemSerialPort> ports, int cap = MaxPortCandidates);

// The names the start-up search tries on this system: "COM1" to "COM20" on
// Windows; elsewhere the serial ports the system lists, by their short names
// ("ttyUSB0", which the serial link opens as /dev/ttyUSB0), in
// PortSearchOrder.
QStringList DefaultPortCandidates();

// Whether the device of a port name is there to open: its device file on
// Unix, where a short name such as "ttyUSB0" stands for /dev/ttyUSB0. On
// Windows only an open tells, and an open of a missing port fails at once.
bool PortDeviceExists(const QString &name);

// Natural order of device names: runs of digits compare by their value, so
// "/dev/ttyS2" comes before "/dev/ttyS10".
bool PortNameLess(const QString &a, const QString &b);
