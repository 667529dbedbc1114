// Moodle's GIFT format, its multiple-choice questions as Moodle reads them:
// "Question?{=right ~wrong ~wrong ~wrong}", four answers of which exactly one
// gives full credit (= or ~%100%), with the optional title ::…::, feedback
// #…, comment lines //…, the text formats [html], [markdown], [plain] and
// [moodle], and the escapes \= \~ \{ \} \# \: \n. Questions are apart by
// blank lines. Every other kind of question is named with its line.

#include "questionimport/collector.h"
#include "questionimport/lines.h"
#include "questionimport/plaintext.h"
#include "util/slovakcount.h"

#include <QRegularExpression>

namespace QuestionImport {

namespace {

struct Block
{
    QString text;
    int line = 0;
};

// Index of the first c at or after from that no backslash escapes; -1 when
// there is none.
qsizetype unescapedIndex(const QString &s, QChar c, qsizetype from = 0)
{
    for (qsizetype i = from; i < s.size(); ++i) {
        // Skips the backslash together with the character after it, so in "\\{" the brace counts
        // as a real one, while in "\{" it does not.
        if (s.at(i) == QLatin1Char('\\'))
            ++i;
        else if (s.at(i) == c)
            return i;
    }
    return -1;
}

qsizetype unescapedIndex(const QString &s, QLatin1String what, qsizetype from = 0)
{
    for (qsizetype i = from; i < s.size(); ++i) {
        if (s.at(i) == QLatin1Char('\\'))
            ++i;
        else if (QStringView(s).mid(i).startsWith(what))
            return i;
    }
    return -1;
}

// Resolves the escapes in a piece already cut out. It must run after the search for braces, = and
// ~, or an escaped mark would split the text.
QString unescaped(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // A backslash at the very end has nothing to escape and stays as it is, as does one before
        // a character GIFT gives no meaning: "\x" remains "\x".
        if (c != QLatin1Char('\\') || i + 1 >= s.size()) {
            out += c;
            continue;
        }
        const QChar next = s.at(++i);
        if (next == QLatin1Char('n'))
            out += QLatin1Char(' '); // a line break of the text; a question is one line here
        else if (QStringLiteral("~=#{}:\\").contains(next))
            out += next;
        else
            out += QString(c) + next;
    }
    return out;
}

enum class TextFormat
{
    Moodle, // Moodle's own, the default: HTML may be in it
    Html,
    Markdown,
    Plain
};

// The text format a part may start with, which then holds for the answers
// too.
QString withoutFormat(const QString &s, TextFormat &format)
{
    static const QRegularExpression marker(
        QStringLiteral("^\\s*\\[(html|moodle|plain|markdown)\\]"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = marker.match(s);
    if (!m.hasMatch())
        return s;
    const QString name = m.captured(1).toLower();
    format = name == QLatin1String("html")       ? TextFormat::Html
             : name == QLatin1String("markdown") ? TextFormat::Markdown
             : name == QLatin1String("plain")    ? TextFormat::Plain
                                                 : TextFormat::Moodle;
    return s.mid(m.capturedEnd());
}

QString cleanText(const QString &s, TextFormat format)
{
    TextFormat own = format;
    const QString text = unescaped(withoutFormat(s, own));
    switch (own) {
    case TextFormat::Plain:
        return simplified(text);
    case TextFormat::Markdown:
        return PlainText::fromMarkdown(text);
    case TextFormat::Html:
    case TextFormat::Moodle:
        break;
    }
    return PlainText::fromHtml(text);
}

// One answer as it stands in the file. The text keeps its escapes, because readBlock() still looks
// for an unescaped "->" in it before cleaning.
struct Answer
{
    QChar kind; // '=' or '~'
    QString text;
    double weight = 0;
    bool weighted = false;
};

// The answers between the braces; false with a reason when they are no list
// of = and ~ answers.
bool answersOf(const QString &body, QList<Answer> &answers, QString &reason)
{
    static const QRegularExpression weightMark(QStringLiteral("^\\s*%(-?[0-9]+(?:[.,][0-9]+)?)%"));
    qsizetype i = 0;
    while (i < body.size() && body.at(i).isSpace())
        ++i;
    // Anything else before the first mark means this is no list of answers. The check also sets up
    // the loop below, where i stands on = or ~ at the start of each round.
    if (i < body.size() && body.at(i) != QLatin1Char('=') && body.at(i) != QLatin1Char('~')) {
        reason = QStringLiteral("odpovede v {…} musia začínať znakom = alebo ~");
        return false;
    }
    while (i < body.size()) {
        Answer a;
        a.kind = body.at(i++);
        qsizetype end = i;
        qsizetype feedback = -1;
        // Runs to the next unescaped = or ~ and remembers the first # on the way: in "=Praha#áno
        // ~Brno" the first answer is "Praha". A = or ~ inside feedback ends the answer as well,
        // unless it is escaped.
        for (; end < body.size(); ++end) {
            const QChar c = body.at(end);
            if (c == QLatin1Char('\\')) {
                ++end;
                continue;
            }
            if (c == QLatin1Char('=') || c == QLatin1Char('~'))
                break;
            if (c == QLatin1Char('#') && feedback < 0)
                feedback = end;
        }
        // A backslash as the last character moves end one past the body, so it is cut back before
        // it is used as a position.
        const qsizetype stop = qMin(end, body.size());
        QString raw = body.mid(i, (feedback >= 0 ? feedback : stop) - i);
        const QRegularExpressionMatch m = weightMark.match(raw);
        if (m.hasMatch()) {
            a.weighted = true;
            a.weight = m.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
            raw = raw.mid(m.capturedEnd());
        }
        a.text = raw;
        answers.append(a);
        // Stands on the next mark or at the end of the body, as the start of the loop expects.
        i = stop;
    }
    return true;
}

void readBlock(const Block &block, Collector &collector)
{
    const auto refuse = [&](const QString &reason) {
        collector.refuse(block.line, reason, block.text);
    };
    const QString &s = block.text;
    qsizetype start = 0;
    while (start < s.size() && s.at(start).isSpace())
        ++start;
    if (QStringView(s).mid(start).startsWith(QLatin1String("::"))) {
        const qsizetype end = unescapedIndex(s, QLatin1String("::"), start + 2);
        if (end < 0)
            return refuse(QStringLiteral("názov otázky ::…:: nie je uzavretý"));
        start = end + 2;
    }
    const qsizetype open = unescapedIndex(s, QLatin1Char('{'), start);
    if (open < 0)
        return refuse(QStringLiteral("text bez odpovedí v {…}, nie je to otázka"));
    const qsizetype close = unescapedIndex(s, QLatin1Char('}'), open + 1);
    if (close < 0)
        return refuse(QStringLiteral("chýba „}“ na konci odpovedí"));
    if (unescapedIndex(s, QLatin1Char('{'), close + 1) >= 0)
        return refuse(QStringLiteral("otázka má viac skupín odpovedí {…}, stanica hrá len otázky "
                                     "s jednou"));

    TextFormat format = TextFormat::Moodle;
    const QString question = withoutFormat(s.mid(start, open - start), format);
    const QString before = cleanText(question, format);
    const QString after = cleanText(s.mid(close + 1), format);
    const QString body = s.mid(open + 1, close - open - 1);
    const QString trimmedBody = body.trimmed();

    static const QRegularExpression trueFalse(QStringLiteral("^(T|F|TRUE|FALSE)\\s*(#.*)?$"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
    if (trimmedBody.isEmpty())
        return refuse(QStringLiteral("otázka s voľnou odpoveďou, stanica hrá len otázky so "
                                     "štyrmi odpoveďami"));
    if (trimmedBody.startsWith(QLatin1Char('#')))
        return refuse(QStringLiteral("číselná otázka, stanica hrá len otázky so štyrmi "
                                     "odpoveďami"));
    if (trueFalse.match(trimmedBody).hasMatch())
        return refuse(QStringLiteral("otázka pravda/nepravda, stanica hrá len otázky so štyrmi "
                                     "odpoveďami"));

    QList<Answer> answers;
    QString reason;
    if (!answersOf(body, answers, reason))
        return refuse(reason);
    // A ~ makes it a multiple-choice question, whatever "->" its answers
    // hold; only without one is "=a -> b" a matching question.
    int tildes = 0;
    for (const Answer &a : answers)
        tildes += a.kind == QLatin1Char('~');
    if (tildes == 0) {
        for (const Answer &a : answers) {
            if (unescapedIndex(a.text, QLatin1String("->")) >= 0)
                return refuse(QStringLiteral("priraďovacia otázka, stanica hrá len otázky so "
                                             "štyrmi odpoveďami"));
        }
        return refuse(QStringLiteral("otázka s krátkou odpoveďou, stanica hrá len otázky so "
                                     "štyrmi odpoveďami"));
    }
    // Full credit: "=", or "~%100%". Part of it on a wrong answer is a
    // question of several right answers.
    QList<double> credits;
    for (const Answer &a : answers)
        credits.append(a.weighted ? a.weight : a.kind == QLatin1Char('=') ? 100 : 0);
    if (const QString why = whyNotOneRightOfFour(credits, QStringLiteral(" (%…%)")); !why.isEmpty())
        return refuse(why);
    QuestionEntry entry;
    for (int k = 0; k < 4; ++k) {
        const Answer &a = answers.at(k);
        entry.answers[k] = cleanText(a.text, format);
        if (entry.answers[k].isEmpty())
            return refuse(QStringLiteral("odpoveď %1 je prázdna").arg(k + 1));
        if (credits.at(k) >= 100)
            entry.correct = k + 1;
    }

    // Answers in the middle of the text: a blank for the missing word.
    QString text = before;
    if (!after.isEmpty()) {
        text += text.isEmpty() ? QStringLiteral("_____") : QStringLiteral(" _____");
        static const QRegularExpression punctuation(QStringLiteral("^[.,!?;:…)]"));
        text += punctuation.match(after).hasMatch() ? after : QLatin1Char(' ') + after;
    }
    if (text.isEmpty())
        return refuse(QStringLiteral("chýba text otázky"));
    entry.text = text;
    collector.accept(entry, block.line);
}

} // namespace

Result readGift(const QString &text)
{
    Result result;
    result.format = Format::Gift;
    Collector collector(result);
    Block block;
    auto close = [&] {
        if (block.line > 0)
            readBlock(block, collector);
        block = Block();
    };
    Lines lines(text);
    QStringView line;
    while (collector.reading() && lines.next(line)) {
        const QStringView trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("//")))
            continue; // a comment line is no part of a question
        if (trimmed.isEmpty()) {
            close();
            continue;
        }
        if (block.line == 0 &&
            trimmed.startsWith(QLatin1String("$CATEGORY:"), Qt::CaseInsensitive)) {
            // $CATEGORY: $course$/top/Dejepis names a set.
            const QString path = trimmed.mid(10).trimmed().toString();
            const QString name = path.section(QLatin1Char('/'), -1).trimmed();
            if (result.title.isEmpty() && !name.isEmpty() && !name.startsWith(QLatin1Char('$')) &&
                name != QLatin1String("top"))
                result.title = name;
            collector.note(
                QStringLiteral("riadok %1: kategória „%2“").arg(lines.number()).arg(path));
            continue;
        }
        if (block.line == 0)
            block.line = lines.number();
        else
            block.text += QLatin1Char('\n');
        block.text += line;
    }
    if (collector.reading())
        close();
    return result;
}

} // namespace QuestionImport
