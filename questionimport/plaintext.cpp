/*
 * Turns HTML or Markdown into one line of plain text by a chain of regular expression
 * replacements. Markdown goes first through its own rules and then through the HTML ones, as it
 * may hold tags. In the HTML path the tags go before the references are decoded, so that
 * "&lt;b&gt;" ends as the visible text "<b>" and is not removed as a tag. The functions share no
 * state but their constant patterns.
 */
#include "questionimport/plaintext.h"

#include <QRegularExpression>

namespace PlainText {

namespace {

// An escaped mark waits at this base plus its own code: '*' (0x2A) becomes U+E02A until the
// Markdown rules are done.
constexpr char16_t EscapedBase = 0xE000;

// Surrogates are no characters of their own. Zero is refused too, which lets decodeReferences use
// it for "nothing decoded".
bool isCharacter(char32_t code)
{
    return code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

} // namespace

// One pass from left to right that does not read its own output again, so "&amp;lt;" gives "&lt;".
// Where no reference is found, just the '&' is copied and the scan goes on behind it: in "a & b
// &amp; c" the first '&' stays and the second reference is still decoded.
QString decodeReferences(const QString &text)
{
    if (!text.contains(QLatin1Char('&')))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('&')) {
            out += c;
            ++i;
            continue;
        }
        // The longest reference is "&#x10FFFF;" or an eight-letter name.
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), i + 1);
        if (semicolon < 0 || semicolon - i > 10 || semicolon == i + 1) {
            out += c;
            ++i;
            continue;
        }
        const QStringView body = QStringView(text).mid(i + 1, semicolon - i - 1);
        char32_t code = 0;
        if (body.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const bool hex = body.size() > 1 &&
                             (body.at(1) == QLatin1Char('x') || body.at(1) == QLatin1Char('X'));
            const QStringView digits = body.mid(hex ? 2 : 1);
            const uint value = digits.isEmpty() ? 0 : digits.toUInt(&ok, hex ? 16 : 10);
            // toUInt takes more than bare digits, a leading sign for one, so each character is
            // checked as well.
            bool allDigits = ok;
            for (QChar d : digits)
                allDigits &= hex ? isxdigit(d.unicode()) != 0 : d.isDigit();
            if (allDigits)
                code = value;
        } else {
            code = namedEntity(body);
        }
        if (!isCharacter(code)) {
            out += c;
            ++i;
            continue;
        }
        out += QString::fromUcs4(&code, 1);
        i = semicolon + 1;
    }
    return out;
}

QString fromHtml(const QString &html)
{
    static const QRegularExpression comment(QStringLiteral("<!--.*?(-->|$)"),
                                            QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression hidden(
        QStringLiteral("<(script|style)\\b[^>]*>.*?(</\\1\\s*>|$)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    // These must be replaced before the general tag pattern runs, which would match them too and
    // join the words on both sides.
    static const QRegularExpression breaking(
        QStringLiteral("</?(br|p|div|li|ul|ol|tr|td|th|table|h[1-6]|blockquote|pre|hr)\\b[^<>]*>"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("</?[A-Za-z][^<>]*>"));
    QString text = html;
    if (text.contains(QLatin1Char('<'))) {
        text.replace(comment, QString());
        text.replace(hidden, QString());
        text.replace(breaking, QStringLiteral(" "));
        text.replace(tag, QString());
    }
    // Blanks are collapsed after decoding, so that a decoded "&nbsp;" counts as a blank as well.
    return decodeReferences(text).simplified();
}

QString fromMarkdown(const QString &text)
{
    static const QRegularExpression image(QStringLiteral("!\\[([^\\]]*)\\]\\([^)]*\\)"));
    static const QRegularExpression link(QStringLiteral("\\[([^\\]]+)\\]\\([^)]*\\)"));
    static const QRegularExpression code(QStringLiteral("`+([^`]+)`+"));
    // Emphasis opens after a blank or a sign and closes before one, around
    // text that is more than the marks: 2*3*4 and a blank ____ stay.
    static const QRegularExpression strong(QStringLiteral(
        "(^|[\\s\\p{P}])(\\*\\*|__)(?=[^\\s*_])(.+?)(?<=[^\\s*_])\\2(?=$|[\\s\\p{P}])"));
    static const QRegularExpression emphasis(
        QStringLiteral("(^|[\\s\\p{P}])([*_])(?=[^\\s*_])(.+?)(?<=[^\\s*_])\\2(?=$|[\\s\\p{P}])"));
    static const QRegularExpression heading(QStringLiteral("^\\s{0,3}#{1,6}\\s+"),
                                            QRegularExpression::MultilineOption);
    // An escaped mark is set aside first, as a character of the private use
    // area, so that no rule below takes it for markup.
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size() &&
            QStringLiteral("\\`*_{}[]()#+-.!").contains(text.at(i + 1))) {
            out += QChar(EscapedBase + text.at(++i).unicode());
            continue;
        }
        out += c;
    }
    // The order matters. A link rule run first would match inside "![a](b)" and leave "!a"; an
    // emphasis rule run before strong would turn "**a**" into "*a*". Group 1 of the last two is
    // the character before the mark and has to be put back.
    out.replace(image, QStringLiteral("\\1"));
    out.replace(link, QStringLiteral("\\1"));
    out.replace(code, QStringLiteral("\\1"));
    out.replace(strong, QStringLiteral("\\1\\3"));
    out.replace(emphasis, QStringLiteral("\\1\\3"));
    out.replace(heading, QString());
    for (QChar &c : out) {
        if (c.unicode() >= EscapedBase && c.unicode() < EscapedBase + 0x80)
            c = QChar(c.unicode() - EscapedBase);
    }
    return fromHtml(out);
}

} // namespace PlainText
