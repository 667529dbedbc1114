// Moodle's GIFT format, its multiple-choice questions: "Question?{=right
// ~wrong ~wrong ~wrong}", exactly one right and three wrong answers, with
// the optional title ::…::, feedback #…, comment lines //…, a text format
// [html] … and the escapes \= \~ \{ \} \# \: \n. Questions are apart by
// blank lines. Every other kind of question is named with its line.

#include "questionimport/questionimport.h"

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

// Removes the tags first and decodes the entities last, so "&lt;b&gt;" ends up as the visible text
// "<b>" and is not removed as a tag.
QString withoutHtml(const QString &s)
{
    // Tags that break a line leave a space, others nothing: "H<sub>2</sub>O".
    static const QRegularExpression breaking(
        QStringLiteral("<\\s*/?\\s*(br|p|div|li|tr|td|h[1-6])\\b[^>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression entity(QStringLiteral("&(#x[0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);"));
    QString text = s;
    // The line-breaking tags go first: "Praha<br>Brno" becomes "Praha Brno". The general pattern
    // below would join the two words.
    text.replace(breaking, QStringLiteral(" "));
    text.replace(tag, QString());
    QString out;
    qsizetype last = 0;
    // Walks once over the text, copying what lies between the entities. Decoded text is not
    // scanned again, so "&amp;lt;" gives "&lt;". text must not change during the loop, as the
    // positions refer to it.
    auto it = entity.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        const QString name = m.captured(1);
        // 0 stands for not decoded: an unknown name, or a number too large for toUInt(). Such an
        // entity is copied unchanged below.
        char32_t code = 0;
        if (name.startsWith(QLatin1String("#x")))
            code = name.mid(2).toUInt(nullptr, 16);
        else if (name.startsWith(QLatin1Char('#')))
            code = name.mid(1).toUInt();
        else if (name == QLatin1String("amp"))
            code = '&';
        else if (name == QLatin1String("lt"))
            code = '<';
        else if (name == QLatin1String("gt"))
            code = '>';
        else if (name == QLatin1String("quot"))
            code = '"';
        else if (name == QLatin1String("apos"))
            code = '\'';
        else if (name == QLatin1String("nbsp"))
            code = ' ';
        // Accepts valid Unicode code points only: nothing above 0x10FFFF and no surrogates, which
        // are not characters by themselves. "&#65;" becomes "A", "&#xD800;" stays as written.
        if (code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF))
            out += QString::fromUcs4(&code, 1);
        else
            out += m.captured(0);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

// The text format a part may start with; html is set for [html].
QString withoutFormat(const QString &s, bool &html)
{
    static const QRegularExpression format(
        QStringLiteral("^\\s*\\[(html|moodle|plain|markdown)\\]"),
        QRegularExpression::CaseInsensitiveOption);
    // Without a format mark html keeps the caller's value, which is how the parts inherit the
    // format of the question. With one it is set either way, so [plain] turns HTML off.
    const QRegularExpressionMatch m = format.match(s);
    if (!m.hasMatch())
        return s;
    html = m.captured(1).compare(QLatin1String("html"), Qt::CaseInsensitive) == 0;
    return s.mid(m.capturedEnd());
}

// The one way from raw GIFT to text for play: format mark, escapes, HTML, then white space. The
// html argument is the inherited format; a mark in the part itself overrides it for this part
// only.
QString cleanText(const QString &s, bool html)
{
    bool ownHtml = html;
    QString text = unescaped(withoutFormat(s, ownHtml));
    if (ownHtml)
        text = withoutHtml(text);
    return simplified(text);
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

// Adds exactly one item to the result, a question or a refusal with the line where the block
// begins. The tests go from the outer structure inwards, and later steps rely on the earlier ones.
void readBlock(const Block &block, Result &result)
{
    const auto refuse = [&](const QString &reason) { result.refused.append({block.line, reason}); };
    const QString &s = block.text;
    qsizetype start = 0;
    while (start < s.size() && s.at(start).isSpace())
        ++start;
    if (QStringView(s).mid(start).startsWith(QLatin1String("::"))) {
        // Searches past the opening "::", which would otherwise be found as its own end. The title
        // is skipped and not kept.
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
    // With a second group it would be unclear which answers belong to the question, and the braces
    // would end up in the text after the first one.
    if (unescapedIndex(s, QLatin1Char('{'), close + 1) >= 0)
        return refuse(QStringLiteral("otázka má viac skupín odpovedí {…}, stanica hrá len otázky "
                                     "s jednou"));

    bool html = false;
    // Takes the format mark off the question first, so that html is known before the text after
    // the braces and the answers are cleaned with it.
    const QString question = withoutFormat(s.mid(start, open - start), html);
    const QString before = cleanText(question, html);
    const QString after = cleanText(s.mid(close + 1), html);
    const QString body = s.mid(open + 1, close - open - 1);
    const QString trimmedBody = body.trimmed();

    static const QRegularExpression trueFalse(QStringLiteral("^(T|F|TRUE|FALSE)\\s*(#.*)?$"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
    // These kinds are sorted out before answersOf(), which would otherwise refuse the last two for
    // a missing = or ~ and hide the real reason.
    if (trimmedBody.isEmpty())
        return refuse(QStringLiteral("otázka s voľnou odpoveďou, stanica hrá len otázky so "
                                     "štyrmi odpoveďami"));
    if (trimmedBody.startsWith(QLatin1Char('#')))
        return refuse(QStringLiteral("číselná otázka, stanica hrá len otázky so štyrmi "
                                     "odpoveďami"));
    // Feedback after the letter may run over several lines, which is why the dot matches line
    // breaks too: "T#Áno" and "FALSE" both match.
    if (trueFalse.match(trimmedBody).hasMatch())
        return refuse(QStringLiteral("otázka pravda/nepravda, stanica hrá len otázky so štyrmi "
                                     "odpoveďami"));

    QList<Answer> answers;
    QString reason;
    if (!answersOf(body, answers, reason))
        return refuse(reason);
    int right = 0;
    int wrong = 0;
    for (const Answer &a : answers) {
        if (a.kind == QLatin1Char('='))
            ++right;
        else
            ++wrong;
        // An unescaped "->" in a right answer marks a matching pair. It is looked for in the raw
        // text, so "\->" does not count.
        if (a.kind == QLatin1Char('=') && unescapedIndex(a.text, QLatin1String("->")) >= 0)
            return refuse(QStringLiteral("priraďovacia otázka, stanica hrá len otázky so štyrmi "
                                         "odpoveďami"));
    }
    // Comes before the general count, so that a list of right answers only is named as a
    // short-answer question.
    if (wrong == 0)
        return refuse(QStringLiteral("otázka s krátkou odpoveďou, stanica hrá len otázky so "
                                     "štyrmi odpoveďami"));
    // From here on there are exactly four answers with one right among them, so the loop below may
    // index 0 to 3 and sets entry.correct once.
    if (right != 1 || wrong != 3)
        return refuse(QStringLiteral("má %1 správnych (=) a %2 nesprávnych (~) odpovedí, stanica "
                                     "hrá len otázky s jednou správnou a tromi nesprávnymi")
                          .arg(right)
                          .arg(wrong));
    QuestionEntry entry;
    for (int k = 0; k < 4; ++k) {
        const Answer &a = answers.at(k);
        // A positive weight on a wrong answer makes it partly right, which one correct answer
        // cannot express. A penalty such as ~%-33% is accepted and its weight dropped.
        if (a.kind == QLatin1Char('~') && a.weighted && a.weight > 0)
            return refuse(QStringLiteral("nesprávna odpoveď s čiastočným hodnotením (~%…%), "
                                         "stanica pozná len jednu správnu odpoveď"));
        entry.answers[k] = cleanText(a.text, html);
        if (entry.answers[k].isEmpty())
            return refuse(QStringLiteral("odpoveď %1 je prázdna").arg(k + 1));
        // The order of the file is kept: "~a =b ~c ~d" gives correct answer 2.
        if (a.kind == QLatin1Char('='))
            entry.correct = k + 1;
    }

    // Answers in the middle of the text: a blank for the missing word.
    QString text = before;
    // "Mesto {…} leží na Dunaji" becomes "Mesto _____ leží na Dunaji". With nothing after the
    // braces no blank is added and the text stays a plain question.
    if (!after.isEmpty()) {
        text += text.isEmpty() ? QStringLiteral("_____") : QStringLiteral(" _____");
        static const QRegularExpression punctuation(QStringLiteral("^[.,!?;:…)]"));
        // No space goes before punctuation: "Hlavné mesto je {…}." ends in "je _____.", not in
        // "_____ .".
        text += punctuation.match(after).hasMatch() ? after : QLatin1Char(' ') + after;
    }
    if (text.isEmpty())
        return refuse(QStringLiteral("chýba text otázky"));
    entry.text = text;
    result.questions.append({entry, block.line});
}

} // namespace

// Works in two passes: the lines are first gathered into blocks, then each block is read in file
// order. Category lines go to the title and the notes and do not become questions.
Result readGift(const QString &text)
{
    Result result;
    result.format = Format::Gift;
    const QStringList lines = linesOf(text);

    QList<Block> blocks;
    Block block;
    // Closes the block being gathered. An empty one is dropped, so several blank lines in a row,
    // or some at the start, add nothing.
    auto close = [&] {
        if (block.line > 0)
            blocks.append(block);
        block = Block();
    };
    for (int i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines.at(i).trimmed();
        // Skipped before the test for a blank line, so a comment in the middle of a question does
        // not split it.
        if (trimmed.startsWith(QLatin1String("//")))
            continue; // a comment line is no part of a question
        if (trimmed.isEmpty()) {
            close();
            continue;
        }
        // Recognised only between questions; inside a block the same text belongs to the question.
        if (block.line == 0 &&
            trimmed.startsWith(QLatin1String("$CATEGORY:"), Qt::CaseInsensitive)) {
            // $CATEGORY: $course$/top/Dejepis names a set.
            const QString path = trimmed.mid(10).trimmed();
            // The last part of the path names the set, here "Dejepis". The first usable name
            // becomes the title, and one starting with $, as in "$course$" alone, is passed over.
            // The note is written for each category line.
            const QString name = path.section(QLatin1Char('/'), -1).trimmed();
            if (result.title.isEmpty() && !name.isEmpty() && !name.startsWith(QLatin1Char('$')))
                result.title = name;
            result.notes.append(QStringLiteral("riadok %1: kategória „%2“").arg(i + 1).arg(path));
            continue;
        }
        if (block.line == 0)
            block.line = i + 1;
        else
            block.text += QLatin1Char('\n');
        // Added untrimmed and with its line break, since answers may spread over several lines;
        // the parts are cleaned later in cleanText().
        block.text += lines.at(i);
    }
    // The last question may end with the file instead of a blank line; without this call it would
    // be lost.
    close();
    for (const Block &b : blocks)
        readBlock(b, result);
    return result;
}

} // namespace QuestionImport
