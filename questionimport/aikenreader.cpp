// Moodle's Aiken format, read as Moodle reads it: a question on a line, its
// options on the lines after it ("A. …", "A) …", with or without a space),
// then "ANSWER: B"; blank lines anywhere between are nothing. The station
// plays questions of exactly four options, A to D.

#include "questionimport/collector.h"
#include "questionimport/lines.h"
#include "util/slovakcount.h"

#include <QRegularExpression>

namespace QuestionImport {

namespace {

struct Pending
{
    QString text;
    int line = 0;
    QList<QPair<QChar, QString>> options;
    QString source; // the lines as written, for a refusal
    bool active() const { return line > 0; }
};

QString optionCount(qsizetype n)
{
    return countText(n, "možnosť", "možnosti", "možností");
}

// The option an ANSWER line names, from 1; 0 with the reason.
int answerOf(const QString &answer, const QString &letters, const Pending &q, QString &reason)
{
    // "B", "B)", "B. dva": the letter, and the option's text if it is there.
    static const QRegularExpression named(QStringLiteral("^([A-Za-z])(?:[.)]\\s*(.*))?$"));
    const QRegularExpressionMatch m = named.match(answer);
    if (m.hasMatch()) {
        const QChar letter = m.captured(1).at(0).toUpper();
        const qsizetype k = letters.indexOf(letter);
        if (k < 0) {
            reason = QStringLiteral("správna odpoveď „%1“ nie je medzi možnosťami A až D")
                         .arg(answer.left(40));
            return 0;
        }
        const QString text = simplified(m.captured(2));
        if (!text.isEmpty() && text != simplified(q.options.at(k).second)) {
            reason = QStringLiteral("ANSWER: %1, ale možnosť %2 je „%3“")
                         .arg(answer.left(40), letter, simplified(q.options.at(k).second).left(40));
            return 0;
        }
        return int(k) + 1;
    }
    // The right option's own text.
    for (int k = 0; k < q.options.size(); ++k) {
        if (simplified(q.options.at(k).second) == simplified(answer))
            return k + 1;
    }
    reason =
        QStringLiteral("správna odpoveď „%1“ nie je medzi možnosťami A až D").arg(answer.left(40));
    return 0;
}

void finish(Collector &collector, Pending &q, const QString *answer)
{
    const auto refuse = [&](const QString &reason) { collector.refuse(q.line, reason, q.source); };
    QString letters;
    for (const auto &option : q.options)
        letters += option.first.toUpper();
    QString reason;
    if (!answer) {
        refuse(q.options.isEmpty() ? QStringLiteral("po texte nenasledujú možnosti A. až D.")
                                   : QStringLiteral("chýba riadok ANSWER: so správnou odpoveďou"));
    } else if (q.options.size() != 4) {
        refuse(QStringLiteral("má %1, stanica hrá len otázky so štyrmi možnosťami A až D")
                   .arg(optionCount(q.options.size())));
    } else if (letters != QLatin1String("ABCD")) {
        refuse(QStringLiteral("možnosti sú označené %1, nie A, B, C, D").arg(letters));
    } else if (const int correct = answerOf(*answer, letters, q, reason); correct == 0) {
        refuse(reason);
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
        entry.correct = correct;
        if (empty)
            refuse(QStringLiteral("niektorá možnosť nemá text"));
        else
            collector.accept(entry, q.line);
    }
    q = Pending();
}

} // namespace

Result readAiken(const QString &text)
{
    static const QRegularExpression option(QStringLiteral("^([A-Za-z])[.)][ \\t]*(.*)$"));
    static const QRegularExpression answerLine(QStringLiteral("^ANSWER\\s*:\\s*(.*?)\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
    Result result;
    result.format = Format::Aiken;
    Collector collector(result);
    Pending q;
    bool anyQuestion = false;
    bool blank = false; // a blank line since the last line of text
    Lines lines(text);
    QStringView raw;
    while (collector.reading() && lines.next(raw)) {
        const int number = lines.number();
        const QString line = raw.trimmed().toString();
        if (line.isEmpty()) {
            blank = true;
            continue;
        }
        const bool afterBlank = blank;
        blank = false;
        const QRegularExpressionMatch answer = answerLine.match(line);
        if (answer.hasMatch()) {
            if (q.active()) {
                q.source += QLatin1Char(' ') + line;
                const QString given = answer.captured(1);
                finish(collector, q, &given);
                anyQuestion = true;
            } else {
                collector.refuse(number, QStringLiteral("riadok ANSWER: bez otázky"), line);
            }
            continue;
        }
        const QRegularExpressionMatch m = option.match(line);
        if (q.active() && m.hasMatch()) {
            q.options.append({m.captured(1).at(0), m.captured(2)});
            q.source += QLatin1Char(' ') + line;
            continue;
        }
        if (q.active() && !q.options.isEmpty()) {
            finish(collector, q, nullptr);
        } else if (q.active()) {
            // Two lines of text before the options: a sentence that goes on
            // is one question; a line above a question is its heading.
            if (line.at(0).isLower() && !afterBlank) {
                q.text += QLatin1Char(' ') + line;
                q.source += QLatin1Char(' ') + line;
                continue;
            }
            if (!anyQuestion && result.title.isEmpty() && result.refused.isEmpty()) {
                result.title = simplified(q.text);
                collector.note(
                    QStringLiteral("riadok %1: názov okruhu „%2“").arg(q.line).arg(result.title));
            } else {
                collector.note(QStringLiteral("riadok %1: nadpis „%2“, nie je súčasťou otázky")
                                   .arg(q.line)
                                   .arg(excerpt(q.text).left(60)));
            }
        }
        q = Pending();
        q.text = line;
        q.line = number;
        q.source = line;
    }
    if (q.active() && collector.reading())
        finish(collector, q, nullptr);
    return result;
}

} // namespace QuestionImport
