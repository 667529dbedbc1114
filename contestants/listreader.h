#pragma once

#include "contestants/contestantsmodel.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Reading a contestants list file back into rows: the file that the station
// writes (CsvWriter, ContestantsModel::listBytes), and nothing looser. The
// header line of the column titles, then one record per contestant; fields
// joined by ";", every line ended by CR LF; a field in double quotes (with
// its quotes doubled) may hold anything, line ends included; UTF-8 without a
// byte-order mark. Whatever does not keep to this stops the reading at that
// record with a reason: the rows before it are given, never a guess at the
// rest.
namespace ListReader {

struct Result
{
    QList<ContestantRow> rows; // read up to the first fault, in file order
    QString error;             // why the reading stopped early; empty: the whole file
    int errorLine = 0;         // the file's line (counted from 1) where it stopped

    bool complete() const { return error.isEmpty(); }
};

// More rows than a school's quiz day could ever have; a file with more is
// not a contestants list.
constexpr int MaxRows = 100000;
// The largest file that is read at all.
constexpr qint64 MaxBytes = 64 * 1024 * 1024;

Result parse(const QByteArray &bytes);

// Reads the file: an own regular file only, never through a link, nor from
// a pipe or a device, and no larger than MaxBytes.
Result read(const QString &fileName);

} // namespace ListReader
