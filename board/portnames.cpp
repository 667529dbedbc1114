/*
 * Orders serial port names for a start-up search and checks whether a name has a device behind it.
 * DefaultPortCandidates makes up the COM names directly on Windows; elsewhere it flags each listed
 * port as USB or not and hands the list to PortSearchOrder, which sorts it with PortNameLess,
 * drops repeats and applies the cap.
 */
#include "board/portnames.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>

bool PortNameLess(const QString &a, const QString &b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            // Compare the runs without leading zeros: length, then digits.
            qsizetype si = i, sj = j;
            // Stops one digit short of the run's end, so "000" still leaves "0" to compare.
            while (si + 1 < ei && a[si] == QLatin1Char('0'))
                ++si;
            while (sj + 1 < ej && b[sj] == QLatin1Char('0'))
                ++sj;
            // Without leading zeros the longer run is the larger number, so nothing is converted
            // and no run can overflow: "10" has two digits and follows "2" with one.
            if (ei - si != ej - sj)
                return ei - si < ej - sj;
            const int c = QStringView(a).mid(si, ei - si).compare(QStringView(b).mid(sj, ej - sj));
            if (c != 0)
                return c < 0;
            // Equal values can still differ in leading zeros; the shorter run goes first, so
            // "COM1" precedes "COM01".
            if (ei - i != ej - j)
                return ei - i < ej - j;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

QStringList PortSearchOrder(QList<SystemSerialPort> ports, int cap)
{
    std::stable_sort(ports.begin(), ports.end(),
                     [](const SystemSerialPort &a, const SystemSerialPort &b) {
                         if (a.usb != b.usb)
                             return a.usb;
                         return PortNameLess(a.name, b.name);
                     });
    QStringList names;
    for (const SystemSerialPort &port : ports) {
        if (names.contains(port.name))
            continue;
        // The sort put the USB ports first, so from here on no USB port can follow and stopping
        // loses none. With 3 USB names and a cap of 20, up to 17 others are taken; with 25 USB
        // names, none.
        if (!port.usb && names.size() >= cap)
            break;
        names << port.name;
    }
    return names;
}

bool PortDeviceExists(const QString &name)
{
#ifdef Q_OS_WIN
    Q_UNUSED(name);
    return true;
#else
    // The serial port's own mapping of names to device files.
    const bool path = name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1String("./")) ||
                      name.startsWith(QLatin1String("../"));
    return QFileInfo::exists(path ? name : QStringLiteral("/dev/") + name);
#endif
}

QStringList DefaultPortCandidates()
{
#ifdef Q_OS_WIN
    QStringList names;
    for (int n = 1; n <= MaxPortCandidates; ++n)
        names << QStringLiteral("COM%1").arg(n);
    return names;
#else
    QList<SystemSerialPort> ports;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts()) {
        const QString name = info.portName();
        // Without udev the vendor may be unknown; the driver's names tell.
        const bool usb = info.hasVendorIdentifier() || name.startsWith(QLatin1String("ttyUSB")) ||
                         name.startsWith(QLatin1String("ttyACM"));
        ports.append({name, usb});
    }
    return PortSearchOrder(ports);
#endif
}
