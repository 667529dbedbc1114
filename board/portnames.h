#pragma once

#include <QStringList>

// The serial device names the start-up search tries, in the order tried:
// "COM1" to "COM20" on Windows; elsewhere the device paths of the serial
// ports the system lists, in natural order, at most 20.
QStringList DefaultPortCandidates();

// Natural order of device names: runs of digits compare by their value, so
// "/dev/ttyS2" comes before "/dev/ttyS10".
bool PortNameLess(const QString &a, const QString &b);
