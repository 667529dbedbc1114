// A spreadsheet's questions saved as CSV: fields quoted as RFC 4180 has it
// (blanks around a quoted field are allowed, as spreadsheets read them), the
// separator ';', ',' or a tab, whichever reads the file into questions best.
// What the rows mean is the table reader's.

#include "questionimport/questionimport.h"
#include "questionimport/tablereader.h"

namespace QuestionImport {

namespace {

// The records of a text, one at a time.
class Records
{
public:
    Records(const QString &text, QChar separator) : m_text(text), m_separator(separator) {}

    // Whether a record is left; empty lines are passed over, at no cost.
    bool atEnd()
    {
        while (m_pos < m_text.size()) {
            const int br = breakAt(m_pos);
            if (br == 0)
                return false;
            m_pos += br;
            ++m_line;
        }
        return true;
    }

    // The next record, after atEnd() said there is one.
    Row next()
    {
        Row row;
        row.line = m_line;
        const QChar *const data = m_text.constData();
        const qsizetype size = m_text.size();
        const qsizetype begin = m_pos;
        for (;;) {
            QString field;
            qsizetype start = m_pos;
            // Blanks before an opening quote belong to no text.
            qsizetype quote = m_pos;
            while (quote < size &&
                   (data[quote] == QLatin1Char(' ') ||
                    (data[quote] == QLatin1Char('\t') && m_separator != data[quote])))
                ++quote;
            if (quote < size && data[quote] == QLatin1Char('"')) {
                m_pos = quote + 1;
                bool closed = false;
                while (m_pos < size) {
                    const QChar c = data[m_pos];
                    if (c == QLatin1Char('"')) {
                        if (m_pos + 1 < size && data[m_pos + 1] == QLatin1Char('"')) {
                            field += QLatin1Char('"');
                            m_pos += 2;
                            continue;
                        }
                        ++m_pos;
                        closed = true;
                        break;
                    }
                    if (const int br = breakAt(m_pos); br > 0) {
                        ++m_line;
                        field += QLatin1Char('\n');
                        m_pos += br;
                        continue;
                    }
                    field += c;
                    ++m_pos;
                }
                row.unterminated |= !closed;
                start = m_pos; // text after the closing quote is the field's too
            }
            while (m_pos < size && data[m_pos] != m_separator && breakAt(m_pos) == 0)
                ++m_pos;
            if (m_pos > start)
                field += QStringView(m_text).mid(start, m_pos - start);
            row.cells.append(field);
            if (m_pos < size && data[m_pos] == m_separator) {
                ++m_pos;
                continue;
            }
            break;
        }
        const qsizetype end = m_pos;
        if (m_pos < size) {
            m_pos += breakAt(m_pos);
            ++m_line;
        }
        row.text = m_text.mid(begin, qMin<qsizetype>(end - begin, 400));
        return row;
    }

private:
    int breakAt(qsizetype i) const
    {
        const QChar *const data = m_text.constData();
        if (data[i] == QLatin1Char('\r'))
            return i + 1 < m_text.size() && data[i + 1] == QLatin1Char('\n') ? 2 : 1;
        return data[i] == QLatin1Char('\n') ? 1 : 0;
    }

    const QString &m_text;
    QChar m_separator;
    qsizetype m_pos = 0;
    int m_line = 1;
};

// How well a separator reads the start of the text: rows of six cells or
// more count, and rows of one cell against.
qsizetype score(const QString &text, QChar separator)
{
    Records records(text, separator);
    qsizetype score = 0;
    for (int n = 0; n < 200 && !records.atEnd();) {
        const Row row = records.next();
        if (row.cells.isEmpty())
            continue;
        ++n;
        int filled = 0;
        for (const QString &cell : row.cells)
            filled += !cell.trimmed().isEmpty();
        score += filled >= 6 ? 10 : filled >= 2 ? 1 : 0;
    }
    return score;
}

} // namespace

Result readSpreadsheet(const QString &text)
{
    Result result;
    result.format = Format::Spreadsheet;
    result.separator = QLatin1Char(';');
    qsizetype best = score(text, result.separator);
    for (QChar candidate : {QLatin1Char(','), QLatin1Char('\t')}) {
        const qsizetype s = score(text, candidate);
        if (s > best) {
            best = s;
            result.separator = candidate;
        }
    }
    Collector collector(result);
    TableReader table(collector);
    Records records(text, result.separator);
    while (!records.atEnd()) {
        if (!table.add(records.next()))
            break;
    }
    table.finish();
    return result;
}

} // namespace QuestionImport
