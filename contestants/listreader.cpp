/*
 * Reads a contestants list file back into rows, refusing it at the first fault. read() opens the
 * file and enforces the size limit, then parse() takes records one at a time from a Scanner,
 * checks the first against ContestantsModel::titles() and turns each later one into a
 * ContestantRow. The Scanner knows only bytes, fields and lines; the meaning of a column, its
 * number format and its encoding are checked in parse(). After a fault the Scanner's position is
 * not moved to a new record, so scanning must not go on.
 */
#include "contestants/listreader.h"

#include "platform/safefile.h"

#include <QFile>
#include <QStringDecoder>

namespace ListReader {

namespace {

enum class Step
{
    Record, // fields holds the next record
    End,    // no bytes left
    Fault   // error says why
};

// Walks the file's bytes record by record.
class Scanner
{
public:
    explicit Scanner(const QByteArray &bytes) : m_bytes(bytes) {}

    // The line where the last record began.
    int recordLine() const { return m_recordLine; }

    Step next(QList<QByteArray> &fields, QString &error)
    {
        fields.clear();
        // Taken before any field is read, because line breaks inside quotes move m_line on while
        // the record is still open.
        m_recordLine = m_line;
        // The end is accepted only here, between records; bytes that run out later mean a cut-off
        // file.
        if (m_pos >= m_bytes.size())
            return Step::End;
        for (;;) {
            QByteArray field;
            bool quoted = false;
            if (!readField(field, quoted, error))
                return Step::Fault;
            fields.append(field);
            // A hostile line of a million separators stops here.
            if (fields.size() > ContestantsModel::ColumnCount) {
                error = QStringLiteral("riadok %1 nemá %2 polí")
                            .arg(m_recordLine)
                            .arg(ContestantsModel::ColumnCount);
                return Step::Fault;
            }
            // Even a complete last field needs its CR LF: without it, a number cut from 125 to 12
            // would pass as whole.
            if (m_pos >= m_bytes.size())
                return incomplete(error);
            const char c = m_bytes.at(m_pos);
            if (c == ';') {
                ++m_pos;
                continue;
            }
            if (c == '\r' && m_pos + 1 < m_bytes.size() && m_bytes.at(m_pos + 1) == '\n') {
                m_pos += 2;
                ++m_line;
                return Step::Record;
            }
            // A CR as the very last byte is a line end cut in half, so it is reported as
            // incomplete and not as a wrong line end.
            if (c == '\r' && m_pos + 1 >= m_bytes.size())
                return incomplete(error);
            // Text after a closing quote, or a quote inside a plain field.
            if (quoted || c == '"') {
                error = QStringLiteral("riadok %1 má chybné úvodzovky").arg(m_recordLine);
                return Step::Fault;
            }
            // Left over are a bare LF and a CR followed by something other than LF.
            error = QStringLiteral("riadok %1 má chybný koniec riadka").arg(m_recordLine);
            return Step::Fault;
        }
    }

private:
    Step incomplete(QString &error) const
    {
        error = QStringLiteral("riadok %1 je neúplný").arg(m_recordLine);
        return Step::Fault;
    }

    // One field, quoted or plain; leaves m_pos at the byte after it.
    bool readField(QByteArray &field, bool &quoted, QString &error)
    {
        // A quote opens a quoted field only as its first byte; further on in a plain field it ends
        // the reading, and next() reports it.
        quoted = m_pos < m_bytes.size() && m_bytes.at(m_pos) == '"';
        if (quoted) {
            ++m_pos;
            for (;;) {
                if (m_pos >= m_bytes.size()) {
                    // Called for its message alone; the false below makes next() return the fault.
                    incomplete(error);
                    return false;
                }
                const char c = m_bytes.at(m_pos);
                if (c == '"') {
                    // A doubled quote stands for one in the text, so "a""b" is read as a"b; a
                    // single one closes the field.
                    if (m_pos + 1 < m_bytes.size() && m_bytes.at(m_pos + 1) == '"') {
                        field.append('"');
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    return true;
                }
                // Keeps the line numbers in later messages true to the file when a quoted text
                // spans several lines.
                if (c == '\n')
                    ++m_line;
                field.append(c);
                ++m_pos;
            }
        }
        const qsizetype start = m_pos;
        while (m_pos < m_bytes.size()) {
            const char c = m_bytes.at(m_pos);
            if (c == ';' || c == '\r' || c == '\n' || c == '"')
                break;
            ++m_pos;
        }
        field = m_bytes.mid(start, m_pos - start);
        return true;
    }

    // A reference, not a copy: the bytes must outlive the Scanner.
    const QByteArray &m_bytes;
    qsizetype m_pos = 0;
    // The line m_pos stands on, counted from 1.
    int m_line = 1;
    int m_recordLine = 1;
};

// A decimal integer as the writer writes one: an optional minus sign and 1
// to 18 digits, so that it always fits.
bool parseNumber(const QByteArray &field, qint64 &value)
{
    // For "-42" the digits start at 1 and number 2; v goes 4, 42 and is negated at the end. A lone
    // "-" or an empty field has no digits and is refused, while leading zeros are accepted.
    qsizetype i = field.startsWith('-') ? 1 : 0;
    const qsizetype digits = field.size() - i;
    if (digits < 1 || digits > 18)
        return false;
    qint64 v = 0;
    for (; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    value = field.startsWith('-') ? -v : v;
    return true;
}

// The field's text; false for bytes that are not UTF-8. A byte-order mark
// inside a field is text like any other.
bool decode(const QByteArray &field, QString &text)
{
    // Without ConvertInitialBom the decoder would drop a leading mark. Kept, it makes a file that
    // starts with one fail the header comparison.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    text = decoder(field);
    return !decoder.hasError();
}

} // namespace

Result parse(const QByteArray &bytes)
{
    Result result;
    Scanner scanner(bytes);
    QList<QByteArray> fields;
    QString error;
    auto fail = [&](const QString &why) {
        // Rows gathered before the fault stay in the result, so a caller must look at the error
        // before using them.
        result.error = why;
        result.errorLine = scanner.recordLine();
        return result;
    };

    switch (scanner.next(fields, error)) {
    case Step::End:
        return fail(QStringLiteral("súbor je prázdny"));
    case Step::Fault:
        return fail(error);
    case Step::Record:
        break;
    }
    const QStringList titles = ContestantsModel::titles();
    QStringList header;
    for (const QByteArray &field : std::as_const(fields)) {
        QString text;
        // The outcome can be ignored: invalid bytes decode to replacement characters, which no
        // title contains, so the comparison below fails.
        decode(field, text);
        header.append(text);
    }
    if (header != titles)
        return fail(QStringLiteral("prvý riadok nie je hlavička zoznamu súťažiacich"));

    for (;;) {
        const Step step = scanner.next(fields, error);
        if (step == Step::End)
            return result;
        if (step == Step::Fault)
            return fail(error);
        const int line = scanner.recordLine();
        // Only too few fields get this far, since the Scanner stops at the eighth. An empty line
        // counts as one empty field and is refused too.
        if (fields.size() != ContestantsModel::ColumnCount)
            return fail(QStringLiteral("riadok %1 nemá %2 polí")
                            .arg(line)
                            .arg(ContestantsModel::ColumnCount));
        // Tested before appending, so exactly MaxRows rows pass and one more record fails.
        if (result.rows.size() >= MaxRows)
            return fail(QStringLiteral("zoznam má viac ako %1 súťažiacich").arg(MaxRows));

        ContestantRow row;
        // In column order, so that c picks both the field and its title for the message.
        qint64 *const numbers[] = {&row.number, &row.points, &row.tenths};
        for (int c = 0; c < 3; ++c) {
            if (!parseNumber(fields.at(c), *numbers[c]))
                return fail(
                    QStringLiteral("riadok %1: %2 nie je číslo").arg(line).arg(titles.at(c)));
        }
        QString *const texts[] = {&row.name, &row.className, &row.school, &row.contact};
        for (int c = 0; c < 4; ++c) {
            // The texts follow the three numbers: c from 0 to 3 reads fields 3 to 6.
            if (!decode(fields.at(3 + c), *texts[c]))
                return fail(QStringLiteral("riadok %1 nie je v kódovaní UTF-8").arg(line));
        }
        result.rows.append(std::move(row));
    }
}

Result read(const QString &fileName)
{
    Result result;
    QFile file;
    QString reason;
    if (SafeFile::openOwn(file, fileName, QIODevice::ReadOnly, reason) != SafeFile::Status::Ok) {
        result.error = reason;
        return result;
    }
    // Read as far as one byte beyond the limit: the file may grow meanwhile.
    const QByteArray bytes = file.size() > MaxBytes ? QByteArray() : file.read(MaxBytes + 1);
    // Checked before parsing, so that a failed read is reported as such and not as an empty or
    // incomplete list.
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString();
        return result;
    }
    // An oversized file was not read and left bytes empty, so its size is tested again here, or it
    // would be reported as empty. The second test catches a read that went past the limit.
    if (file.size() > MaxBytes || bytes.size() > MaxBytes) {
        result.error = QStringLiteral("súbor je väčší ako %1 bajtov").arg(MaxBytes);
        return result;
    }
    return parse(bytes);
}

} // namespace ListReader
