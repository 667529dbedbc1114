// Moodle's Aiken format: a question on one line, its options on the lines
// after it ("A. …" or "A) …"), then "ANSWER: B"; questions apart by blank
// lines. The station plays questions of exactly four options, A to D.

#include "questionimport/questionimport.h"
#include "util/slovakcount.h"

#include <QRegularExpression>

namespace QuestionImport {

namespace {

struct Pending
{
    QString text;
    int line = 0;
    QList<QPair<QChar, QString>> options;
    bool active() const { return line > 0; }
};

QString optionCount(qsizetype n)
{
    return countText(n, "možnosť", "možnosti", "možností");
}

// Turns the collected question into an entry or into one refusal, giving the first reason that
// applies, and clears q in either case. An empty answer means that no usable ANSWER line came.
void finish(Result &result, Pending &q, const QString &answer)
{
    const auto refuse = [&](const QString &reason) { result.refused.append({q.line, reason}); };
    QString letters;
    // Joined in file order and in upper case, so "a) b) c) d)" passes as ABCD, while A, C, B, D is
    // refused.
    for (const auto &option : q.options)
        letters += option.first.toUpper();
    if (answer.isEmpty()) {
        refuse(QStringLiteral("chýba riadok ANSWER: so správnou odpoveďou"));
    } else if (q.options.size() != 4) {
        refuse(QStringLiteral("má %1, stanica hrá len otázky so štyrmi možnosťami A až D")
                   .arg(optionCount(q.options.size())));
    } else if (letters != QLatin1String("ABCD")) {
        // The length is tested as well because contains() looks for a substring: "AB" occurs in
        // "ABCD" but names no single option.
        refuse(QStringLiteral("možnosti sú označené %1, nie A, B, C, D").arg(letters));
    } else if (answer.size() != 1 || !letters.contains(answer.toUpper())) {
        refuse(QStringLiteral("správna odpoveď „%1“ nie je medzi možnosťami A až D").arg(answer));
    } else if (q.text.isEmpty()) {
        refuse(QStringLiteral("chýba text otázky"));
    } else {
        QuestionEntry entry;
        entry.text = simplified(q.text);
        bool empty = false;
        for (int k = 0; k < 4; ++k) {
            entry.answers[k] = simplified(q.options.at(k).second);
            empty |= entry.answers[k].isEmpty();
        }
        // The position among the letters, counted from 1: answer "b" is found at index 1 and gives
        // 2.
        entry.correct = int(letters.indexOf(answer.toUpper())) + 1;
        if (empty)
            refuse(QStringLiteral("niektorá možnosť nemá text"));
        else
            result.questions.append({entry, q.line});
    }
    q = Pending();
}

} // namespace

Result readAiken(const QString &text)
{
    // The mark needs a blank after it, so a line such as "A.B" is not taken for an option.
    static const QRegularExpression option(QStringLiteral("^([A-Za-z])[.)][ \\t]+(.*)$"));
    static const QRegularExpression answerLine(QStringLiteral("^ANSWER\\s*:\\s*(\\S*)\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
    Result result;
    result.format = Format::Aiken;
    const QStringList lines = linesOf(text);
    Pending q;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        const int number = i + 1;
        if (line.isEmpty()) {
            // A question ends at its ANSWER line; a blank line before it
            // leaves the question without one.
            if (q.active() && !q.options.isEmpty()) {
                finish(result, q, QString());
            } else if (q.active()) {
                result.refused.append(
                    {q.line, QStringLiteral("po texte nenasledujú možnosti A. až D.")});
                q = Pending();
            }
            continue;
        }
        const QRegularExpressionMatch answer = answerLine.match(line);
        // Tested before the option and text cases; otherwise the line would be added to the
        // question's text or start a question of its own.
        if (answer.hasMatch()) {
            if (q.active())
                finish(result, q, answer.captured(1));
            else
                result.refused.append({number, QStringLiteral("riadok ANSWER: bez otázky")});
            continue;
        }
        // Options count only once a question has begun; a block whose first line looks like "A. …"
        // has that line as its question text.
        if (q.active()) {
            const QRegularExpressionMatch m = option.match(line);
            if (m.hasMatch()) {
                q.options.append({m.captured(1).at(0), m.captured(2)});
                continue;
            }
            if (q.options.isEmpty()) {
                // A question longer than a line: taken whole.
                q.text += QLatin1Char(' ') + line;
                continue;
            }
            // Another line after the options means the next question began without an ANSWER line.
            // The old one is refused, q is cleared, and this line starts the new one below.
            finish(result, q, QString());
        }
        q.text = line;
        q.line = number;
    }
    // The last question may end with the file instead of a blank line; it still lacks its answer
    // then and is reported.
    if (q.active())
        finish(result, q, QString());
    return result;
}

} // namespace QuestionImport
