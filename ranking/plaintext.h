#pragma once

#include <QString>

// Registration texts shown where one line is expected: a cell of the
// ranking, a line of a question to the operator. The texts are typed (or
// pasted) by anyone at the station and are shown as they are, but what
// would break the line or turn the text around is taken out: control
// characters and line breaks become blanks, and the marks that set the
// writing direction (which could reverse the rest of a line) go.
namespace PlainText {

QString oneLine(const QString &text);

} // namespace PlainText
