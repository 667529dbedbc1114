#pragma once

#include <QString>
#include <QStringView>

// Texts written for a web page, as a question on the game page shows them:
// plain text without markup, every character reference decoded.
namespace PlainText {

// The character of an HTML 4 name ("scaron" gives U+0161); 0 when there is
// no such name.
char16_t namedEntity(QStringView name);

// Character references decoded: "&scaron;", "&#353;", "&#x161;" and
// "&#X161;". An unknown name, or a number that is no character, stays as
// written.
QString decodeReferences(const QString &text);

// The text an HTML fragment shows: comments, scripts and styles gone, every
// tag gone (one that ends a line or a cell leaves a space:
// "H<sub>2</sub>O" is "H2O", "<p>a</p><p>b</p>" is "a b"), references
// decoded, blanks as one space. A '<' that starts no tag ("3 < 5") is text.
QString fromHtml(const QString &html);

// Markdown as its reader shows it: **strong**, *emphasis*, `code`, links
// and images by their text, backslash escapes; the HTML it may hold as
// fromHtml reads it.
QString fromMarkdown(const QString &text);

} // namespace PlainText
