/*
 * Makes a text fit on one line, unit by unit: direction marks are dropped, while control
 * characters and line or paragraph separators become one blank each, so CR LF leaves two.
 * Surrogate pairs pass unchanged.
 */
#include "ranking/plaintext.h"

namespace PlainText {

namespace {

bool setsDirection(char16_t c)
{
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E ||
           c == 0x200F || c == 0x061C;
}

} // namespace

QString oneLine(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (const QChar c : text) {
        if (setsDirection(c.unicode()))
            continue;
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            line.append(QLatin1Char(' '));
        else
            line.append(c);
    }
    return line;
}

} // namespace PlainText
