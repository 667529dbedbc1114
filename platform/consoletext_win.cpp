#include "platform/consoletext.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace ConsoleText {

namespace {

bool usable(HANDLE handle)
{
    return handle && handle != INVALID_HANDLE_VALUE && ::GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// A console takes the text as it is; a pipe or a file gets it as UTF-8, so
// that no letter is lost to the ANSI code page.
bool write(HANDLE handle, const QString &text)
{
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode)) {
        DWORD written = 0;
        return ::WriteConsoleW(handle, text.utf16(), DWORD(text.size()), &written, nullptr) &&
               written == DWORD(text.size());
    }
    const QByteArray bytes = text.toUtf8();
    qsizetype done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.constData() + done, DWORD(bytes.size() - done), &written,
                         nullptr) ||
            written == 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

void show(const QString &text, Kind kind)
{
    const DWORD which = kind == Kind::Error ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
    // Handles given by the starting program (a pipe, a file, a console).
    HANDLE handle = ::GetStdHandle(which);
    if (usable(handle) && write(handle, text))
        return;
    // Started from a console window: write there. The console's prompt
    // may already be back, as the console does not wait for a program with
    // a window.
    if (::AttachConsole(ATTACH_PARENT_PROCESS)) {
        HANDLE console =
            ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        const bool done = usable(console) && write(console, text);
        if (usable(console))
            ::CloseHandle(console);
        ::FreeConsole();
        if (done)
            return;
    }
    // Started from the desktop: nowhere to write, so a box says it.
    const QString title = QStringLiteral("Bzuk 2");
    ::MessageBoxW(nullptr, reinterpret_cast<const wchar_t *>(text.trimmed().utf16()),
                  reinterpret_cast<const wchar_t *>(title.utf16()),
                  MB_OK | (kind == Kind::Error ? MB_ICONERROR : MB_ICONINFORMATION));
}

} // namespace ConsoleText
