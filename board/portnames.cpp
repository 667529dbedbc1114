#include "board/portnames.h"

#include <QSerialPortInfo>

#include <algorithm>

namespace {

constexpr int MaxCandidates = 20;

} // namespace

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
            while (si + 1 < ei && a[si] == QLatin1Char('0'))
                ++si;
            while (sj + 1 < ej && b[sj] == QLatin1Char('0'))
                ++sj;
            if (ei - si != ej - sj)
                return ei - si < ej - sj;
            const int c = QStringView(a).mid(si, ei - si).compare(QStringView(b).mid(sj, ej - sj));
            if (c != 0)
                return c < 0;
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

QStringList DefaultPortCandidates()
{
    QStringList names;
#ifdef Q_OS_WIN
    for (int n = 1; n <= MaxCandidates; ++n)
        names << QStringLiteral("COM%1").arg(n);
#else
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : ports)
        names << info.systemLocation();
    names.removeDuplicates();
    std::sort(names.begin(), names.end(), PortNameLess);
    if (names.size() > MaxCandidates)
        names.resize(MaxCandidates);
#endif
    return names;
}
