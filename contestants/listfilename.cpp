#include "contestants/listfilename.h"

#include "platform/safefile.h"

#include <QFileInfo>

#include <cstring>

namespace ListFileName {

namespace {

quint64 bitsOf(double value)
{
    quint64 bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Any entry takes a name: a dangling link as well, since a file written
// under its name would appear wherever it points.
bool taken(const QDir &dir, const QString &name)
{
    return SafeFile::kindOf(dir.filePath(name)) != SafeFile::Kind::Missing;
}

} // namespace

quint64 number(const QDateTime &local)
{
    // One reading gives both parts, so a close at midnight cannot pair one
    // day's date with the next day's time.
    const double days = static_cast<double>(QDate(1899, 12, 30).daysTo(local.date()));
    const double fraction = local.time().msecsSinceStartOfDay() / 86400000.0;
    return bitsOf(days) + bitsOf(fraction);
}

QString generated(const QDateTime &local)
{
    return QStringLiteral("ZoznamZiakov_") + QString::number(number(local)) +
           QStringLiteral(".csv");
}

QString nextFree(const QDir &dir, const QString &fileName)
{
    if (!taken(dir, fileName))
        return fileName;
    const QFileInfo info(fileName);
    const QString base = info.completeBaseName();
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    for (int n = 2;; ++n) {
        const QString candidate = base + QLatin1Char('_') + QString::number(n) + suffix;
        if (!taken(dir, candidate))
            return candidate;
    }
}

} // namespace ListFileName
