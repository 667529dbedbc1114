/*
 * Sums up measured values in three figures and reads the system's load from /proc.
 */
#include "tools/benchstats/benchstats.h"

#include <QFile>

#include <algorithm>

Figures figures(std::vector<double> values)
{
    Figures f;
    if (values.empty())
        return f;
    std::sort(values.begin(), values.end());
    f.min = values.front();
    f.max = values.back();
    const size_t n = values.size();
    // An even count has two middle values: 1, 2, 3, 10 gives (2 + 3) / 2 = 2.5.
    f.median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return f;
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    return QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2);
}
