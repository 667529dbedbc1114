/*
 * Joins each caption with the pattern after it, so "Text|*.txt;*.log" becomes "Text (*.txt
 * *.log)".
 */
#include "util/filefilter.h"

QStringList NameFiltersFrom(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    // A last part without a partner is dropped, so an empty filter gives an empty list.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString pattern = parts.at(i + 1);
#ifndef Q_OS_WIN
        if (pattern == QLatin1String("*.*"))
            pattern = QStringLiteral("*");
#endif
        pattern.replace(QLatin1Char(';'), QLatin1Char(' '));
        result << parts.at(i) + QStringLiteral(" (") + pattern + QLatin1Char(')');
    }
    return result;
}
