#include "platform/safefile.h"

#include <QDir>

#include <fcntl.h>
#include <io.h>
#include <qt_windows.h>

// Windows has no owner check here: a folder's access list decides who may
// change what, and files made by an administrator belong to a group. A link
// (any reparse point: symbolic link, junction, mount point) is never
// followed, and only a disk file is opened.
namespace SafeFile {

namespace {

std::wstring native(const QString &path)
{
    return QDir::toNativeSeparators(path).toStdWString();
}

// The system's text without its closing full stop: callers end the sentence.
QString reason(DWORD error)
{
    QString text = qt_error_string(int(error)).trimmed();
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

Status statusOf(DWORD error)
{
    switch (error) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return Status::Taken;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return Status::Denied;
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_FUNCTION:
        return Status::Unsupported;
    default:
        return Status::Failed;
    }
}

// A disk file that is neither a reparse point nor a folder.
Kind kindOfHandle(HANDLE handle)
{
    if (::GetFileType(handle) != FILE_TYPE_DISK)
        return Kind::Special;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(handle, &info))
        return Kind::Unknown;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return Kind::Link;
    if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        return Kind::Folder;
    return Kind::OwnFile;
}

Status adopt(QFile &file, HANDLE handle, QIODevice::OpenMode mode, QString &error)
{
    const int flags = ((mode & QIODevice::ReadWrite) == QIODevice::ReadWrite ? _O_RDWR
                       : (mode & QIODevice::WriteOnly)                       ? _O_WRONLY
                                                                             : _O_RDONLY) |
                      _O_BINARY;
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags);
    if (fd == -1) {
        error = reason(::GetLastError());
        ::CloseHandle(handle);
        return Status::Failed;
    }
    if (!file.open(fd, mode | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        error = file.errorString();
        ::_close(fd);
        return Status::Failed;
    }
    return Status::Ok;
}

DWORD accessOf(QIODevice::OpenMode mode)
{
    DWORD access = 0;
    if (mode & QIODevice::ReadOnly)
        access |= GENERIC_READ;
    if (mode & QIODevice::WriteOnly)
        access |= GENERIC_WRITE;
    return access;
}

// Whether another program holds path open without letting it be deleted:
// then no rename or removal can touch it until that program lets go.
bool heldOpen(const QString &path)
{
    const HANDLE handle = ::CreateFileW(
        native(path).c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
        ::CloseHandle(handle);
        return false;
    }
    return ::GetLastError() == ERROR_SHARING_VIOLATION;
}

} // namespace

Kind kindOf(const QString &path, QString *error)
{
    // The attributes of the entry itself: a reparse point is not resolved.
    const DWORD attributes = ::GetFileAttributesW(native(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD e = ::GetLastError();
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND)
            return Kind::Missing;
        if (error)
            *error = reason(e);
        return Kind::Unknown;
    }
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
        return Kind::Link;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return Kind::Folder;
    if (attributes & FILE_ATTRIBUTE_DEVICE)
        return Kind::Special;
    return Kind::OwnFile;
}

Status createNew(QFile &file, const QString &path, QString &error)
{
    // CREATE_NEW fails on any existing entry, a link included.
    const HANDLE handle =
        ::CreateFileW(native(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD e = ::GetLastError();
        error = reason(e);
        return statusOf(e);
    }
    return adopt(file, handle, QIODevice::ReadWrite, error);
}

Status openOwn(QFile &file, const QString &path, QIODevice::OpenMode mode, QString &error)
{
    // A file opened for reading lets a second handle write, so that FileSync
    // can flush it: Windows flushes only through a handle that may write.
    const DWORD share =
        (mode & QIODevice::WriteOnly) ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE;
    const HANDLE handle =
        ::CreateFileW(native(path).c_str(), accessOf(mode), share, nullptr, OPEN_EXISTING,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD e = ::GetLastError();
        error = reason(e);
        return e == ERROR_ACCESS_DENIED ? Status::Denied : Status::Failed;
    }
    const Kind kind = kindOfHandle(handle);
    if (kind != Kind::OwnFile) {
        error = describe(kind);
        ::CloseHandle(handle);
        return Status::Denied;
    }
    return adopt(file, handle, mode, error);
}

Status renameNew(const QString &from, const QString &to, QString &error)
{
    // Without MOVEFILE_REPLACE_EXISTING an entry at to makes it fail;
    // MOVEFILE_WRITE_THROUGH returns once the move is on the disk.
    if (::MoveFileExW(native(from).c_str(), native(to).c_str(), MOVEFILE_WRITE_THROUGH))
        return Status::Ok;
    const DWORD e = ::GetLastError();
    error = reason(e);
    return statusOf(e);
}

Status renameOver(const QString &from, const QString &to, QString &error)
{
    if (::MoveFileExW(native(from).c_str(), native(to).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return Status::Ok;
    const DWORD e = ::GetLastError();
    if (e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION) {
        // MoveFileExW replaces no file that anyone holds open, even a reader
        // that shares its deletion (a backup, a virus scan); ReplaceFileW
        // does. It would follow a link at to, so only a plain file goes.
        if (kindOf(to) == Kind::OwnFile) {
            // The old file goes to a backup of a save's temporary shape:
            // without one, Wine moves it to an "rf….tmp" of its own making and
            // leaves that file behind, empty, each time the file is held.
            QString backup;
            for (int attempt = 0; attempt < 100 && backup.isEmpty(); ++attempt) {
                backup = tempName(to);
                if (kindOf(backup) != Kind::Missing)
                    backup.clear();
            }
            if (!backup.isEmpty()) {
                if (::ReplaceFileW(native(to).c_str(), native(from).c_str(), native(backup).c_str(),
                                   REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                                   nullptr, nullptr)) {
                    // A reader that still holds the old file keeps it until
                    // it lets go; a backup left over goes with the stale
                    // temporary files.
                    ::DeleteFileW(native(backup).c_str());
                    return Status::Ok;
                }
                // The old file went to the backup and the new one did not
                // come: the old one goes back, as if nothing had been tried.
                if (::GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2)
                    ::MoveFileExW(native(backup).c_str(), native(to).c_str(),
                                  MOVEFILE_WRITE_THROUGH);
            }
        }
        if (heldOpen(to)) {
            error = heldReason();
            return Status::Held;
        }
    }
    error = reason(e);
    return statusOf(e);
}

Status link(const QString &from, const QString &to, QString &error)
{
    if (::CreateHardLinkW(native(to).c_str(), native(from).c_str(), nullptr))
        return Status::Ok;
    const DWORD e = ::GetLastError();
    error = reason(e);
    if (e == ERROR_ALREADY_EXISTS || e == ERROR_FILE_EXISTS)
        return Status::Taken;
    // FAT and many network shares have no hard links.
    if (e == ERROR_NOT_SUPPORTED || e == ERROR_INVALID_FUNCTION || e == ERROR_NOT_SAME_DEVICE ||
        e == ERROR_ACCESS_DENIED)
        return Status::Unsupported;
    return statusOf(e);
}

Status remove(const QString &path, QString &error)
{
    // DeleteFileW removes a symbolic link itself.
    if (::DeleteFileW(native(path).c_str()))
        return Status::Ok;
    const DWORD e = ::GetLastError();
    if ((e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION) && heldOpen(path)) {
        error = heldReason();
        return Status::Held;
    }
    error = reason(e);
    return statusOf(e);
}

LockStatus lock(const QString &path, Lock &lock, QByteArray &content, Kind &kind, QString &error)
{
    content.clear();
    kind = kindOf(path, &error);
    if (kind == Kind::Unknown)
        return LockStatus::Failed;
    if (kind != Kind::Missing && kind != Kind::OwnFile) {
        error = describe(kind);
        return LockStatus::NotAFile;
    }
    // Others may read it (to learn the holder's host) but not open it for
    // writing while it is held; a process that ends closes it.
    const HANDLE handle = ::CreateFileW(
        native(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
        OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD e = ::GetLastError();
        error = reason(e);
        if (e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION)
            return LockStatus::Busy;
        return LockStatus::Failed;
    }
    kind = kindOfHandle(handle);
    if (kind != Kind::OwnFile) {
        error = describe(kind);
        ::CloseHandle(handle);
        return LockStatus::NotAFile;
    }
    char buffer[1024];
    DWORD got = 0;
    if (::ReadFile(handle, buffer, sizeof buffer, &got, nullptr) && got > 0)
        content = QByteArray(buffer, int(got));
    lock.handle = reinterpret_cast<qintptr>(handle);
    lock.path = path;
    return LockStatus::Locked;
}

bool setLockContent(const Lock &lock, const QByteArray &content, QString &error)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(lock.handle);
    LARGE_INTEGER start{};
    DWORD written = 0;
    if (!::SetFilePointerEx(handle, start, nullptr, FILE_BEGIN) || !::SetEndOfFile(handle) ||
        !::WriteFile(handle, content.constData(), DWORD(content.size()), &written, nullptr) ||
        written != DWORD(content.size())) {
        error = reason(::GetLastError());
        return false;
    }
    return true;
}

void unlock(Lock &lock, bool remove)
{
    if (!lock.isValid())
        return;
    const HANDLE handle = reinterpret_cast<HANDLE>(lock.handle);
    if (remove) {
        // Marked for deletion through the handle that holds it, so it is
        // this very file that goes when the handle closes.
        FILE_DISPOSITION_INFO disposition{};
        disposition.DeleteFile = TRUE;
        ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition);
    }
    ::CloseHandle(handle);
    lock.handle = -1;
}

int nameCount(const QFileDevice &file)
{
    const intptr_t handle = ::_get_osfhandle(file.handle());
    BY_HANDLE_FILE_INFORMATION info{};
    if (handle == -1 || !::GetFileInformationByHandle(reinterpret_cast<HANDLE>(handle), &info))
        return 0;
    return int(info.nNumberOfLinks);
}

bool processRunning(qint64 pid)
{
    if (pid <= 0 || pid > qint64(MAXDWORD))
        return false;
    const HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, DWORD(pid));
    if (!process)
        return ::GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    const bool running = ::GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    ::CloseHandle(process);
    return running;
}

} // namespace SafeFile
