#include "platform/filesync.h"

#include <io.h>
#include <windows.h>

namespace FileSync {

namespace {

// The system's text without its closing full stop: callers end the sentence.
QString message(DWORD code)
{
    wchar_t *text = nullptr;
    ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                         FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString result = text ? QString::fromWCharArray(text).trimmed() : QString();
    ::LocalFree(text);
    while (result.endsWith(QLatin1Char('.')))
        result.chop(1);
    return result.isEmpty() ? QStringLiteral("error %1").arg(code) : result;
}

} // namespace

bool file(QFileDevice &file, QString &error)
{
    const intptr_t osHandle = ::_get_osfhandle(file.handle());
    if (osHandle == -1) {
        error = QStringLiteral("file is not open");
        return false;
    }
    const HANDLE handle = reinterpret_cast<HANDLE>(osHandle);
    if (::FlushFileBuffers(handle))
        return true;
    DWORD code = ::GetLastError();
    // Windows flushes a file only through a handle that may write to it. One
    // opened for reading is flushed through a second handle to the very same
    // file, never to whatever its name leads to by now; SafeFile opens files
    // for reading so that they allow it.
    if (code == ERROR_ACCESS_DENIED && !file.isWritable()) {
        const HANDLE writer = ::ReOpenFile(
            handle, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
        if (writer != INVALID_HANDLE_VALUE) {
            const bool flushed = ::FlushFileBuffers(writer);
            code = ::GetLastError();
            ::CloseHandle(writer);
            if (flushed)
                return true;
        } else {
            code = ::GetLastError();
        }
    }
    error = message(code);
    return false;
}

// Windows has no call that syncs a folder's entries. The station's renames
// use MOVEFILE_WRITE_THROUGH, which returns once the move is on the disk (the
// way a copy to a FAT stick takes a list's name). A second name and a removal
// are not written through, but NTFS, the only one of Windows' file systems
// with second names, logs its changes in order: after a power cut a removal
// is never on the disk without the name made before it.
bool folder(const QString &, QString *)
{
    return true;
}

} // namespace FileSync
