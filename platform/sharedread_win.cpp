/*
 * Opens an existing disk file for reading through the Windows API and hands it to a QFile: the
 * path becomes a handle, the handle a C descriptor, and the descriptor goes to the QFile, so a
 * failure closes whichever of them holds the file by then.
 */
#include "platform/sharedread.h"

#include <QDir>

#include <fcntl.h>
#include <io.h>
#include <qt_windows.h>

namespace SharedRead {

bool open(QFile &file, const QString &fileName, QString &error)
{
    const QString native = QDir::toNativeSeparators(fileName);
    // Other programs may read the file meanwhile, but cannot open it for writing or deleting.
    HANDLE handle =
        CreateFileW(reinterpret_cast<LPCWSTR>(native.utf16()), GENERIC_READ, FILE_SHARE_READ,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        error = qt_error_string(int(GetLastError()));
        return false;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        error = QStringLiteral("nie je obyčajný súbor");
        CloseHandle(handle);
        return false;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd == -1) {
        error = qt_error_string(int(GetLastError()));
        CloseHandle(handle);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        error = file.errorString();
        _close(fd);
        return false;
    }
    return true;
}

} // namespace SharedRead
