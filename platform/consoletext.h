#pragma once

#include <QString>

// Text for the person who started the program from a command line: the
// help, the version, a mistake in the options. A program with a window has
// no console of its own on Windows, so there the text goes to the console
// it was started from, or into a message box when there is none.
namespace ConsoleText {

enum class Kind
{
    Output, // asked for: standard output
    Error,  // a mistake: standard error
};

void show(const QString &text, Kind kind);

} // namespace ConsoleText
