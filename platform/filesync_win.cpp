#include "platform/filesync.h"

#include <io.h>
#include <windows.h>

namespace FileSync {

bool file(QFileDevice &file, QString &error)
{
    const intptr_t osHandle = ::_get_osfhandle(file.handle());
    if (osHandle == -1) {
        error = QStringLiteral("file is not open");
        return false;
    }
    if (!::FlushFileBuffers(reinterpret_cast<HANDLE>(osHandle))) {
        wchar_t *text = nullptr;
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                             FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, ::GetLastError(), 0, reinterpret_cast<wchar_t *>(&text), 0,
                         nullptr);
        error = text ? QString::fromWCharArray(text).trimmed() : QStringLiteral("unknown error");
        ::LocalFree(text);
        return false;
    }
    return true;
}

// Windows has no call that syncs a folder's entries; the station's renames
// use MOVEFILE_WRITE_THROUGH instead, which returns once the move is on the
// disk.
bool folder(const QString &, QString *)
{
    return true;
}

} // namespace FileSync
