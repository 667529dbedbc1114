// A spreadsheet's questions saved as CSV: one row a question, its four
// answers and the correct one (1 to 4, A to D or a to d), fields quoted as
// RFC 4180 has it, the separator ';', ',' or a tab, whichever reads the
// file into questions best.

#include "questionimport/questionimport.h"
#include "questions/questioncheck.h"
#include "util/slovakcount.h"

namespace QuestionImport {

namespace {

struct Record
{
    QStringList fields;
    int line = 0;              // where the record starts, from 1
    bool unterminated = false; // a quoted field runs to the end of the text
};

// The records of text, at most limit of them (all for a negative limit). A
// quoted field may hold separators, doubled quotes and line breaks; a quote
// inside an unquoted field is an ordinary character, and so is text after a
// field's closing quote.
QList<Record> records(const QString &text, QChar separator, int limit = -1)
{
    QList<Record> out;
    const QChar *const data = text.constData();
    const qsizetype size = text.size();
    qsizetype pos = 0;
    int line = 1;
    auto lineBreakAt = [&](qsizetype i) -> int {
        if (data[i] == QLatin1Char('\r'))
            return i + 1 < size && data[i + 1] == QLatin1Char('\n') ? 2 : 1;
        return data[i] == QLatin1Char('\n') ? 1 : 0;
    };
    while (pos < size && (limit < 0 || out.size() < limit)) {
        Record record;
        record.line = line;
        QString field;
        for (;;) {
            if (pos < size && data[pos] == QLatin1Char('"')) {
                ++pos;
                bool closed = false;
                while (pos < size) {
                    if (data[pos] == QLatin1Char('"')) {
                        if (pos + 1 < size && data[pos + 1] == QLatin1Char('"')) {
                            field += QLatin1Char('"');
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        closed = true;
                        break;
                    }
                    const int br = lineBreakAt(pos);
                    if (br > 0) {
                        ++line;
                        field += QLatin1Char('\n');
                        pos += br;
                        continue;
                    }
                    field += data[pos++];
                }
                record.unterminated |= !closed;
            }
            while (pos < size && data[pos] != separator && lineBreakAt(pos) == 0)
                field += data[pos++];
            record.fields.append(field);
            field.clear();
            if (pos < size && data[pos] == separator) {
                ++pos;
                continue;
            }
            break;
        }
        if (pos < size) {
            pos += lineBreakAt(pos);
            ++line;
        }
        out.append(record);
    }
    return out;
}

QStringList cleaned(const QStringList &fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString &field : fields)
        out.append(simplified(field));
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// 1 to 4 for "1" to "4", "A" to "D" or "a" to "d"; 0 otherwise.
int correctAnswer(const QString &field)
{
    if (field.size() != 1)
        return 0;
    const char16_t c = field.at(0).unicode();
    if (c >= u'1' && c <= u'4')
        return c - u'0';
    if (c >= u'A' && c <= u'D')
        return c - u'A' + 1;
    if (c >= u'a' && c <= u'd')
        return c - u'a' + 1;
    return 0;
}

// The question of a row, or the reason there is none.
bool question(const QStringList &fields, QuestionEntry &entry, QString &reason)
{
    if (fields.size() < 6) {
        const qsizetype n = fields.size();
        const QString columns = countText(n, "stĺpec", "stĺpce", "stĺpcov");
        reason = QStringLiteral("má %1, otázka potrebuje 6: otázku, 4 odpovede a správnu "
                                "odpoveď")
                     .arg(columns);
        return false;
    }
    QStringList missing;
    if (fields.at(0).isEmpty())
        missing << QStringLiteral("chýba otázka");
    for (int k = 1; k <= 4; ++k) {
        if (fields.at(k).isEmpty())
            missing << QStringLiteral("chýba odpoveď %1").arg(k);
    }
    const int correct = correctAnswer(fields.at(5));
    if (correct == 0)
        missing << (fields.at(5).isEmpty()
                        ? QStringLiteral("chýba správna odpoveď")
                        : QStringLiteral("správna odpoveď „%1“ nie je 1 až 4 ani A až D")
                              .arg(fields.at(5).left(40)));
    for (int k = 0; k < 5; ++k) {
        if (fields.at(k).contains(QChar(QChar::ReplacementCharacter))) {
            missing << QStringLiteral("text obsahuje znak „�“, ktorý sa nedal prečítať");
            break;
        }
    }
    if (!missing.isEmpty()) {
        reason = missing.join(QStringLiteral(", "));
        return false;
    }
    entry.text = fields.at(0);
    entry.answers = {fields.at(1), fields.at(2), fields.at(3), fields.at(4)};
    entry.correct = correct;
    return true;
}

bool looksLikeTitle(const QStringList &fields)
{
    if (fields.isEmpty() || fields.first().isEmpty())
        return false;
    if (fields.size() == 1)
        return true;
    // The station's own title line with column titles after the name.
    QStringList asHeader = fields;
    asHeader[0] = QStringLiteral("Otázka");
    return QuestionCheck::isHeaderRow(asHeader);
}

// How well a separator reads the start of the text: rows that are
// questions count most, rows of six fields or more next.
qsizetype score(const QString &text, QChar separator)
{
    qsizetype questions = 0;
    qsizetype wide = 0;
    QuestionEntry entry;
    QString reason;
    for (const Record &r : records(text, separator, 200)) {
        const QStringList fields = cleaned(r.fields);
        questions += question(fields, entry, reason);
        wide += fields.size() >= 6;
    }
    return questions * 1000 + wide;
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

    bool first = true; // no row read yet
    bool afterTitle = false;
    for (const Record &record : records(text, result.separator)) {
        const QStringList fields = cleaned(record.fields);
        if (fields.isEmpty())
            continue;
        QuestionEntry entry;
        QString reason;
        const bool isQuestion = question(fields, entry, reason);
        if (record.unterminated) {
            result.refused.append({record.line, QStringLiteral("úvodzovky otvorené na tomto "
                                                               "riadku sa do konca súboru "
                                                               "nezatvárajú")});
            break;
        }
        if ((first || afterTitle) && !isQuestion && QuestionCheck::isHeaderRow(fields)) {
            result.notes.append(
                QStringLiteral("riadok %1: hlavička tabuľky, preskočená").arg(record.line));
            first = afterTitle = false;
            continue;
        }
        if (first && !isQuestion && looksLikeTitle(fields)) {
            result.title = fields.first();
            result.notes.append(
                QStringLiteral("riadok %1: názov okruhu „%2“").arg(record.line).arg(result.title));
            first = false;
            afterTitle = true;
            continue;
        }
        first = afterTitle = false;
        if (isQuestion)
            result.questions.append({entry, record.line});
        else
            result.refused.append({record.line, reason});
    }
    return result;
}

} // namespace QuestionImport
