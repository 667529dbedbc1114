#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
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

// A text cell for a file meant to be opened in a spreadsheet, such as an
// export of the ranking (the contestants list file keeps its bytes as they
// are). Text that a spreadsheet would take for a formula, one that begins
// with =, +, -, @, a tab or a carriage return, gets an apostrophe in front,
// which spreadsheets show as text and never evaluate; a name typed at the
// registration cannot then run a formula, a link or a command on the
// teacher's computer. Other text is returned unchanged. For text columns
// only: a negative number would become text too.
QString spreadsheetText(const QString &cell);

} // namespace CsvWriter
