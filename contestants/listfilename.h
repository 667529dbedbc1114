#pragma once

#include <QDateTime>
#include <QDir>
#include <QString>
#include <QtGlobal>

// Names of the contestants list files that the close writes on its own.
namespace ListFileName {

// The bit pattern of the date (whole days since 30 Dec 1899, as a double)
// plus the bit pattern of the time of day (a fraction of a day, as a double),
// added as unsigned 64-bit integers. Not a time stamp: it can repeat across
// days.
quint64 number(const QDateTime &local);

// "ZoznamZiakov_" + number + ".csv".
QString generated(const QDateTime &local);

// fileName itself when dir holds no entry of that name (of any kind, a
// dangling link included); otherwise the first free one of base_2.ext,
// base_3.ext, ... so an earlier list is never replaced.
QString nextFree(const QDir &dir, const QString &fileName);

} // namespace ListFileName
