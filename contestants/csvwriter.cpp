/*
 * Builds CSV bytes from the inside out: document() joins records, record() joins fields, and
 * field() adds quotes where needsQuotes asks for them. The QString overload encodes to UTF-8 first
 * and passes on to the byte one. spreadsheetText stands apart and is not applied by the others.
 */
#include "contestants/csvwriter.h"

namespace CsvWriter {

namespace {

bool needsQuotes(const QByteArray &cell, char separator)
{
    for (const char c : cell) {
        // Plain char may be signed; the bytes of a letter such as "Š" would then be negative and
        // pass the test below, quoting the cell needlessly.
        const auto byte = static_cast<unsigned char>(c);
        // The limit includes the space, so a first name and surname with a space between them are
        // written in quotes.
        if (byte <= 0x20 || c == '"' || c == separator)
            return true;
    }
    return false;
}

} // namespace

QByteArray field(const QByteArray &cell, char separator)
{
    if (!needsQuotes(cell, separator))
        return cell;
    QByteArray quoted;
    quoted.reserve(cell.size() + 2);
    quoted.append('"');
    for (const char c : cell) {
        // Doubling tells a quote in the text from the closing one: a"b becomes "a""b".
        if (c == '"')
            quoted.append('"');
        quoted.append(c);
    }
    quoted.append('"');
    return quoted;
}

QByteArray record(const QList<QByteArray> &cells, char separator)
{
    QByteArray line;
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i > 0)
            line.append(separator);
        line.append(field(cells.at(i), separator));
    }
    return line;
}

QByteArray document(const QList<QList<QByteArray>> &rows, char separator)
{
    QByteArray bytes;
    for (const QList<QByteArray> &row : rows) {
        bytes.append(record(row, separator));
        bytes.append("\r\n");
    }
    return bytes;
}

QByteArray document(const QList<QStringList> &rows, char separator)
{
    QList<QList<QByteArray>> encoded;
    encoded.reserve(rows.size());
    for (const QStringList &row : rows) {
        QList<QByteArray> cells;
        cells.reserve(row.size());
        for (const QString &cell : row)
            cells.append(cell.toUtf8());
        encoded.append(cells);
    }
    return document(encoded, separator);
}

QString spreadsheetText(const QString &cell)
{
    if (cell.isEmpty())
        return cell;
    switch (cell.at(0).unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return QLatin1Char('\'') + cell;
    default:
        return cell;
    }
}

} // namespace CsvWriter
