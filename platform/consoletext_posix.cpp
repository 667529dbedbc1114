/*
 * Writes locale-encoded text to the chosen standard stream and flushes it at once.
 */
#include "platform/consoletext.h"

#include <cstdio>

namespace ConsoleText {

void show(const QString &text, Kind kind)
{
    std::FILE *stream = kind == Kind::Error ? stderr : stdout;
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

} // namespace ConsoleText
