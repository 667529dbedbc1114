/*
 * Judges the lines of a question set and words in Slovak what is wrong with them. checkSet takes
 * the title line through checkTitleLine and each later line through checkQuestionLine, and gathers
 * the verdicts into one Report. Both checks split a line with LoadCSV and share fieldsReason,
 * which names the gaps that stop a question from being played. The first test that matches gives
 * the message, so the order of the tests matters. A playable line may still carry a reason and
 * count as a problem.
 */
#include "questions/questioncheck.h"

#include "questions/pcsv.h"
#include "questions/textencoding.h"
#include "util/bnumstr.h"
#include "util/slovakcount.h"

namespace QuestionCheck {

namespace {

const QByteArray Replacement("\xEF\xBF\xBD");

// True for an empty line too. Semicolons count as blank because a row of empty cells, ";;;;;",
// holds no question.
bool isBlank(const QByteArray &line)
{
    for (char c : line) {
        if (c != ' ' && c != '\t' && c != ';')
            return false;
    }
    return true;
}

bool isEmptyText(const QByteArray &field)
{
    for (char c : field) {
        if (c != ' ' && c != '\t')
            return false;
    }
    return true;
}

// "1 pole", "2 polia", "5 polí".
QString fields(qsizetype n)
{
    return countText(n, "pole", "polia", "polí");
}

// At most a few dozen characters of a text, for a message.
QString excerpt(const QByteArray &bytes)
{
    QString text = QString::fromUtf8(bytes);
    // 41 characters become 39 and an ellipsis. The cut may fall inside a surrogate pair, whose
    // first half alone is no character and is dropped.
    if (text.size() > 40) {
        text.truncate(39);
        if (text.back().isHighSurrogate())
            text.chop(1);
        text += QChar(0x2026);
    }
    return text;
}

QString quoted(const QString &text)
{
    return QStringLiteral("„") + text + QStringLiteral("“");
}

// A field the way a spreadsheet quotes it: wrapped in '"', with the quotes of
// the text doubled or a ';' inside. A field that is only wrapped in quotes
// ("Hamlet") may be meant so and is left alone. example gets the field.
bool hasSpreadsheetQuotes(const QByteArray &line, QByteArray &example)
{
    const qsizetype size = line.size();
    qsizetype pos = 0;
    while (pos < size) {
        if (line.at(pos) == '"') {
            bool doubled = false;
            bool separator = false;
            qsizetype i = pos + 1;
            qsizetype close = -1;
            while (i < size) {
                if (line.at(i) == '"') {
                    if (i + 1 < size && line.at(i + 1) == '"') {
                        doubled = true;
                        i += 2;
                        continue;
                    }
                    close = i;
                    break;
                }
                separator |= line.at(i) == ';';
                ++i;
            }
            // The closing quote must also end the field: in "Hamlet" a Ofélia;b a space follows
            // it, so the field is left alone. "a;b" passes through separator, "a ""b""" through
            // doubled.
            if (close > 0 && (close + 1 == size || line.at(close + 1) == ';') &&
                (doubled || separator)) {
                example = line.mid(pos, close + 1 - pos);
                return true;
            }
        }
        // The search goes on from the field's start, not from close, so the next field begins
        // where LoadCSV would split.
        const qsizetype next = line.indexOf(';', pos);
        if (next < 0)
            break;
        pos = next + 1;
    }
    return false;
}

// Why the correct-answer field gives no answer 1 to 4, or nothing.
QString correctAnswerReason(const pCsv &rec)
{
    if (rec.p6.isEmpty())
        return QStringLiteral("chýba číslo správnej odpovede");
    if (rec.i6 >= 1 && rec.i6 <= 4)
        return QString();
    const QByteArray trimmed = rec.p6.trimmed();
    const QString shown = quoted(excerpt(rec.p6));
    if (trimmed.isEmpty())
        return QStringLiteral("chýba číslo správnej odpovede");
    // Called again for its side effect: bnsResult tells whether the text was a number, which i6
    // cannot, since "0" and "abc" both leave it 0.
    bStrToNum(rec.p6);
    if (!bnsResult) {
        if (trimmed.size() == 1 && trimmed.at(0) >= '1' && trimmed.at(0) <= '4')
            return QStringLiteral("číslo správnej odpovede %1 má okolo seba medzery").arg(shown);
        const char letter = trimmed.size() == 1 ? char(trimmed.at(0) & ~0x20) : 0;
        if (letter >= 'A' && letter <= 'D')
            return QStringLiteral("správna odpoveď je písmeno %1, má byť číslo 1 až 4 (A = 1, "
                                  "B = 2, C = 3, D = 4)")
                .arg(shown);
        return QStringLiteral("%1 nie je číslo správnej odpovede, má byť 1 až 4").arg(shown);
    }
    // For "7" the text equals the stored value and the message names it plainly. Where they
    // differ, as when 65541 is cut to 16 bits and leaves 5, the message shows both.
    if (QByteArray::number(rec.i6) == rec.p6)
        return QStringLiteral("správna odpoveď %1 neexistuje, má byť 1 až 4").arg(rec.i6);
    return QStringLiteral("%1 sa číta ako číslo %2, správna odpoveď má byť 1 až 4")
        .arg(shown)
        .arg(rec.i6);
}

// What keeps a parsed line from being played, empty when nothing does.
QString fieldsReason(const QByteArray &line, const pCsv &rec)
{
    // Counted from the separators, as rec.Count stops at the last field with content: "Q;a;b;c;d;"
    // has 6 fields but Count 5.
    const qsizetype count = qMin<qsizetype>(line.count(';') + 1, 6);
    if (count < 5)
        return QStringLiteral("má len %1, otázka potrebuje 6: otázku, 4 odpovede a číslo "
                              "správnej odpovede")
            .arg(fields(count));
    if (count == 5) {
        // The fifth field is parsed as though it were the sixth. For "Q;a;b;c;3" the probe yields
        // 3, so an answer may be missing instead of the number; for "Q;a;b;c;d" it yields none, so
        // the number is what is missing.
        pCsv probe;
        LoadCSV(probe, "q;a;b;c;d;" + rec.p5);
        if (probe.i6 >= 1 && probe.i6 <= 4)
            return QStringLiteral("má len 5 polí: chýba jedna odpoveď alebo číslo správnej "
                                  "odpovede");
        return QStringLiteral("chýba číslo správnej odpovede");
    }
    QStringList missing;
    if (isEmptyText(rec.p1))
        missing << QStringLiteral("chýba text otázky");
    QStringList answers;
    const QByteArray *const texts[4] = {&rec.p2, &rec.p3, &rec.p4, &rec.p5};
    for (int k = 0; k < 4; ++k) {
        if (isEmptyText(*texts[k]))
            answers << QString::number(k + 1);
    }
    if (answers.size() == 1)
        missing << QStringLiteral("chýba odpoveď ") + answers.first();
    else if (answers.size() > 1)
        missing << QStringLiteral("chýbajú odpovede ") +
                       answers.mid(0, answers.size() - 1).join(", ") + QStringLiteral(" a ") +
                       answers.last();
    const QString correct = correctAnswerReason(rec);
    if (!correct.isEmpty())
        missing << correct;
    return missing.join(QStringLiteral(", "));
}

// Reduces a column title to bare lower-case letters and digits. Form D splits "á" into "a" and a
// combining mark, which is no letter and drops out, so "Znenie otázky" becomes "znenieotazky".
QString normalised(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D).toLower();
    QString out;
    for (QChar c : decomposed) {
        if (c.isLetterOrNumber())
            out += c;
    }
    return out;
}

bool startsWithAny(const QString &word, std::initializer_list<const char *> starts)
{
    for (const char *start : starts) {
        if (word.startsWith(QLatin1String(start)))
            return true;
    }
    return false;
}

// Exactly a column title: a set may well be named "Otázky z dejepisu".
bool isQuestionTitle(const QString &word)
{
    static const QStringList titles{
        QStringLiteral("otazka"),    QStringLiteral("otazky"),       QStringLiteral("textotazky"),
        QStringLiteral("znenie"),    QStringLiteral("znenieotazky"), QStringLiteral("question"),
        QStringLiteral("questions"), QStringLiteral("questiontext"), QStringLiteral("frage")};
    return titles.contains(word);
}

bool isAnswerTitle(const QString &word)
{
    static const QStringList plain{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                   QStringLiteral("d"), QStringLiteral("1"), QStringLiteral("2"),
                                   QStringLiteral("3"), QStringLiteral("4")};
    return plain.contains(word) ||
           startsWithAny(word, {"odpoved", "moznost", "answer", "option", "choice", "antwort"});
}

// Answer words count here too, since isHeaderRow applies this to the sixth column, where a title
// such as "Odpoveď" can mean the correct one.
bool isCorrectTitle(const QString &word)
{
    return startsWithAny(word, {"spravn", "correct", "riesen", "kluc", "vysled", "answer",
                                "odpoved", "key", "richtig"});
}

} // namespace

// A question title alone is not enough, since a set may be called "Otázky": two answer titles
// among fields 2 to 5, or a correct-answer title in field 6, must confirm it. Lists shorter than
// six fields are accepted.
bool isHeaderRow(const QStringList &fields)
{
    if (fields.isEmpty() || !isQuestionTitle(normalised(fields.first())))
        return false;
    int answers = 0;
    for (int k = 1; k <= 4 && k < fields.size(); ++k)
        answers += isAnswerTitle(normalised(fields.at(k)));
    const bool correct = fields.size() > 5 && isCorrectTitle(normalised(fields.at(5)));
    return answers >= 2 || correct;
}

Verdict checkQuestionLine(const QByteArray &line)
{
    Verdict v;
    if (isBlank(line)) {
        v.state = LineState::Blank;
        return v;
    }
    v.state = LineState::Unplayable;
    if (!TextEncoding::isValidUtf8(line)) {
        v.reason = QStringLiteral("text nie je v kódovaní UTF-8, písmená s diakritikou by sa "
                                  "zobrazili ako „�“");
        v.fromSpreadsheet = true;
        return v;
    }
    // Here the line is valid UTF-8 and the sign is in the file itself. The lost letter cannot be
    // read back, so fromSpreadsheet stays false.
    if (line.contains(Replacement)) {
        v.reason = QStringLiteral("text obsahuje znak „�“ namiesto písmena, ktoré sa nedalo "
                                  "prečítať");
        return v;
    }
    if (!line.contains(';')) {
        v.fromSpreadsheet = true;
        // A question and four answers need at least four separators; fewer commas may be mere
        // punctuation.
        if (line.count(',') >= 4)
            v.reason = QStringLiteral("polia sú oddelené čiarkami, nie bodkočiarkami");
        else if (line.count('\t') >= 4)
            v.reason = QStringLiteral("polia sú oddelené tabulátormi, nie bodkočiarkami");
        else {
            v.reason = QStringLiteral("chýbajú odpovede a číslo správnej odpovede (riadok nemá "
                                      "ani jednu bodkočiarku)");
            v.fromSpreadsheet = false;
        }
        return v;
    }

    pCsv rec;
    LoadCSV(rec, line);
    // Worked out before the quote test, which needs it: quotes around otherwise complete fields
    // leave the line playable but reported. If there are gaps too, the quotes message replaces
    // them, since a ';' inside quotes shifts the fields and can make false gaps.
    const QString reason = fieldsReason(line, rec);
    QByteArray example;
    if (hasSpreadsheetQuotes(line, example)) {
        v.reason = QStringLiteral("text je v úvodzovkách z tabuľkového procesora (%1), v hre by "
                                  "sa zobrazil aj s nimi")
                       .arg(excerpt(example));
        v.fromSpreadsheet = true;
        if (reason.isEmpty())
            v.state = LineState::Playable;
        return v;
    }
    if (reason.isEmpty()) {
        v.state = LineState::Playable;
        return v;
    }
    const QStringList texts{QString::fromUtf8(rec.p1), QString::fromUtf8(rec.p2),
                            QString::fromUtf8(rec.p3), QString::fromUtf8(rec.p4),
                            QString::fromUtf8(rec.p5), QString::fromUtf8(rec.p6)};
    // Asked only of a line that cannot be played, so a complete question is never taken for a
    // header.
    if (isHeaderRow(texts)) {
        v.reason = QStringLiteral("je hlavička tabuľky, nie otázka");
        v.fromSpreadsheet = true;
        return v;
    }
    v.reason = reason;
    return v;
}

// The result is in reason and fromSpreadsheet; state keeps its default Playable, and checkSet does
// not look at it.
Verdict checkTitleLine(const QByteArray &line, bool semicolonSet)
{
    Verdict v;
    if (!TextEncoding::isValidUtf8(line)) {
        v.reason = QStringLiteral("názov okruhu nie je v kódovaní UTF-8, písmená s diakritikou by "
                                  "sa zobrazili ako „�“");
        v.fromSpreadsheet = true;
        return v;
    }
    pCsv rec;
    LoadCSV(rec, line);
    const QStringList texts{QString::fromUtf8(rec.p1), QString::fromUtf8(rec.p2),
                            QString::fromUtf8(rec.p3), QString::fromUtf8(rec.p4),
                            QString::fromUtf8(rec.p5), QString::fromUtf8(rec.p6)};
    if (isHeaderRow(texts)) {
        v.reason = QStringLiteral("je hlavička tabuľky, nie názov okruhu: okruh by sa volal %1; "
                                  "prvý riadok má obsahovať názov okruhu")
                       .arg(quoted(excerpt(rec.p1)));
        v.fromSpreadsheet = true;
        return v;
    }
    // A title exported with empty cells, "Dejepis;;;;;", also has five semicolons, but
    // fieldsReason finds its answers missing and it passes as a name.
    if (line.count(';') >= 5 && fieldsReason(line, rec).isEmpty()) {
        v.reason = QStringLiteral("je otázka, nie názov okruhu: prvý riadok je názov okruhu a hra "
                                  "ho nepoloží; vložte nad neho riadok s názvom okruhu");
        return v;
    }
    // The whole file exported with commas or tabs: its first row is one
    // field with the separators in it.
    if (!semicolonSet && !line.contains(';') && (line.count(',') >= 5 || line.count('\t') >= 5)) {
        v.reason = QStringLiteral("má polia oddelené %1, nie bodkočiarkami")
                       .arg(line.count(',') >= 5 ? QStringLiteral("čiarkami")
                                                 : QStringLiteral("tabulátormi"));
        v.fromSpreadsheet = true;
    }
    return v;
}

Report checkSet(const QuestionLines &lines)
{
    Report report;
    // problemCount goes on past MaxListed while problems stops there: 25 problems give a count of
    // 25 and a list of 10. fromSpreadsheet also takes in the problems not listed.
    auto add = [&report](qsizetype line, bool unplayable, const Verdict &v) {
        ++report.problemCount;
        report.fromSpreadsheet |= v.fromSpreadsheet;
        if (report.problems.size() < MaxListed)
            report.problems.append({line, unplayable, v.reason});
    };
    if (lines.isEmpty())
        return report;
    bool semicolons = false;
    for (qsizetype i = 1; i < lines.size() && !semicolons; ++i)
        semicolons = lines.at(i).contains(';');
    const Verdict title = checkTitleLine(lines.at(0), semicolons);
    if (!title.reason.isEmpty())
        add(0, false, title);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const Verdict v = checkQuestionLine(lines.at(i));
        if (v.state == LineState::Blank)
            continue;
        ++report.questions;
        if (v.state == LineState::Playable)
            ++report.playable;
        // Tested by reason, not by state, so a playable line with spreadsheet quotes is listed
        // too, with unplayable false.
        if (!v.reason.isEmpty())
            add(i, v.state == LineState::Unplayable, v);
    }
    if (report.questions == 0) {
        Verdict none;
        none.reason = QStringLiteral("okruh nemá ani jednu otázku");
        add(-1, false, none);
    }
    return report;
}

// The file name is joined on and not passed through arg, so a "%1" in it stays text. Index 0 gives
// row 1 without a question number, and -1 gives no row at all.
QString problemLine(const QString &fileName, const Problem &problem)
{
    QString where = QStringLiteral("Súbor ") + fileName;
    if (problem.line == 0)
        where += QStringLiteral(", riadok 1");
    else if (problem.line > 0)
        where +=
            QStringLiteral(", riadok %1 (otázka č. %2)").arg(problem.line + 1).arg(problem.line);
    return where + QStringLiteral(": ") + problem.text;
}

} // namespace QuestionCheck
