#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

// The contestants list file's flavour of CSV: fields joined by a separator,
// every line ended by CR LF, no byte-order mark, text written as its UTF-8
// bytes with no conversion.
namespace CsvWriter {

// One field: unchanged, or quoted (quotes doubled) when it holds a byte up to
// 0x20, a double quote or the separator. An empty field stays empty.
QByteArray field(const QByteArray &cell, char separator = ';');

// One record without its line end.
QByteArray record(const QList<QByteArray> &cells, char separator = ';');

// Every row as one record followed by CR LF; no rows give no bytes.
QByteArray document(const QList<QList<QByteArray>> &rows, char separator = ';');
QByteArray document(const QList<QStringList> &rows, char separator = ';');

} // namespace CsvWriter
