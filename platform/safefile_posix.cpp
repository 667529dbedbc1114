#include "platform/safefile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeFile {

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString reason(int error)
{
    return qt_error_string(error);
}

// The type is settled first, so ownership is asked only of regular files. The effective user id
// counts: a file of uid 1000 is OwnFile to a process with effective uid 1000 and ForeignFile to
// one with 1001.
Kind kindOfStat(const struct stat &st)
{
    if (S_ISLNK(st.st_mode))
        return Kind::Link;
    if (S_ISDIR(st.st_mode))
        return Kind::Folder;
    if (!S_ISREG(st.st_mode))
        return Kind::Special;
    return st.st_uid == ::geteuid() ? Kind::OwnFile : Kind::ForeignFile;
}

Status statusOf(int error)
{
    switch (error) {
    case EEXIST:
    // A rename onto a folder that still has entries may report this instead of EEXIST.
    case ENOTEMPTY:
        return Status::Taken;
    case EACCES:
    case EPERM:
    case EROFS:
        return Status::Denied;
    default:
        return Status::Failed;
    }
}

// Inode numbers are unique only within one device, so both numbers must match.
bool sameEntry(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Takes over fd whatever the outcome: the QFile closes it later, or it is closed here when the
// open fails. Callers must not close it themselves.
Status adopt(QFile &file, int fd, QIODevice::OpenMode mode, QString &error)
{
    if (!file.open(fd, mode | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        error = file.errorString();
        ::close(fd);
        return Status::Failed;
    }
    return Status::Ok;
}

int openFlags(QIODevice::OpenMode mode)
{
    // ReadWrite is the ReadOnly and WriteOnly bits together, so it is tested as a whole first; the
    // WriteOnly test alone would turn it into O_WRONLY.
    if ((mode & QIODevice::ReadWrite) == QIODevice::ReadWrite)
        return O_RDWR;
    return (mode & QIODevice::WriteOnly) ? O_WRONLY : O_RDONLY;
}

// Opens the own regular file at path without following a link and without
// blocking, and checks that what was opened is what lstat saw.
int openChecked(const QString &path, int flags, Kind &kind, QString &error)
{
    const QByteArray name = native(path);
    struct stat before
    {
    };
    if (::lstat(name.constData(), &before) != 0) {
        kind = errno == ENOENT ? Kind::Missing : Kind::Unknown;
        error = reason(errno);
        return -1;
    }
    kind = kindOfStat(before);
    if (kind != Kind::OwnFile) {
        error = describe(kind);
        return -1;
    }
    // A link put here since the lstat makes the open fail, and a pipe put here cannot block it. On
    // failure kind stays OwnFile, which tells callers that the entry was right but could not be
    // opened.
    const int fd = ::open(name.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = reason(errno);
        return -1;
    }
    struct stat after
    {
    };
    // The name may have come to mean another file between lstat and open. If lstat saw inode 10
    // and fstat reports 11, the descriptor is dropped and kind becomes Unknown, which lock takes
    // as a reason to try again.
    if (::fstat(fd, &after) != 0 || kindOfStat(after) != Kind::OwnFile ||
        !sameEntry(before, after)) {
        kind = Kind::Unknown;
        error = QStringLiteral("súbor sa práve zmenil");
        ::close(fd);
        return -1;
    }
    // Known to be a regular file now: reads and writes may wait as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

} // namespace

// A missing entry is an answer, not an error, so error is written only for Unknown.
Kind kindOf(const QString &path, QString *error)
{
    struct stat st
    {
    };
    if (::lstat(native(path).constData(), &st) != 0) {
        if (errno == ENOENT)
            return Kind::Missing;
        if (error)
            *error = reason(errno);
        return Kind::Unknown;
    }
    return kindOfStat(st);
}

Status createNew(QFile &file, const QString &path, QString &error)
{
    // O_EXCL with O_CREAT never follows a link at path, dangling or not.
    const int fd =
        ::open(native(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        // errno is copied at once, because later calls may overwrite it.
        const int e = errno;
        error = reason(e);
        return statusOf(e);
    }
    return adopt(file, fd, QIODevice::ReadWrite, error);
}

Status openOwn(QFile &file, const QString &path, QIODevice::OpenMode mode, QString &error)
{
    Kind kind = Kind::Unknown;
    const int fd = openChecked(path, openFlags(mode), kind, error);
    // Denied is kept for entries of the wrong kind: a link, a folder, a special file or another
    // user's file. A missing entry, a failed open or one that changed meanwhile gives Failed.
    if (fd < 0)
        return kind == Kind::OwnFile || kind == Kind::Unknown || kind == Kind::Missing
                   ? Status::Failed
                   : Status::Denied;
    return adopt(file, fd, mode, error);
}

Status renameNew(const QString &from, const QString &to, QString &error)
{
    const QByteArray f = native(from), t = native(to);
    // The check and the rename are one step in the kernel, so an entry that another process makes
    // at the last moment is not overwritten.
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return Status::Ok;
    // Only errors that can mean the flag or call is not supported lead to the fallback below;
    // EEXIST, for one, returns Taken here.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP) {
        const int e = errno;
        error = reason(e);
        return statusOf(e);
    }
    // A file system without that rename: a second name, then the first one
    // goes. A hard link never replaces anything either.
    if (::linkat(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), 0) == 0) {
        ::unlink(f.constData());
        return Status::Ok;
    }
    const int e = errno;
    error = reason(e);
    return statusOf(e);
}

// The replacement is atomic: whoever opens to meanwhile gets either the old file or the new one,
// not a gap.
Status renameOver(const QString &from, const QString &to, QString &error)
{
    if (::rename(native(from).constData(), native(to).constData()) == 0)
        return Status::Ok;
    const int e = errno;
    error = reason(e);
    return statusOf(e);
}

Status link(const QString &from, const QString &to, QString &error)
{
    // No AT_SYMLINK_FOLLOW: a link at from would be linked itself.
    if (::linkat(AT_FDCWD, native(from).constData(), AT_FDCWD, native(to).constData(), 0) == 0)
        return Status::Ok;
    const int e = errno;
    error = reason(e);
    // These cases must come before statusOf, which would report EPERM as Denied rather than
    // Unsupported.
    if (e == EEXIST)
        return Status::Taken;
    // FAT and some network file systems have no hard links.
    if (e == EPERM || e == ENOTSUP || e == EOPNOTSUPP || e == EXDEV || e == EMLINK || e == ENOSYS)
        return Status::Unsupported;
    return statusOf(e);
}

// Folders are not removed: Linux answers EISDIR, which statusOf turns into Failed.
Status remove(const QString &path, QString &error)
{
    if (::unlink(native(path).constData()) == 0)
        return Status::Ok;
    const int e = errno;
    error = reason(e);
    return statusOf(e);
}

// Each round looks at the entry, opens or creates it, tries for the lock without waiting, and
// confirms that the path still names the locked file. Losing a race at a step starts the next
// round. On Locked and Unlocked alike the caller owns an open descriptor and must pass it to
// unlock.
LockStatus lock(const QString &path, Lock &lock, QByteArray &content, Kind &kind, QString &error)
{
    const QByteArray name = native(path);
    content.clear();
    // A few rounds at most: another station may remove or make the file
    // between the steps.
    for (int round = 0; round < 5; ++round) {
        int fd = -1;
        kind = kindOf(path, &error);
        if (kind == Kind::Missing) {
            fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            // Another process made the file since kindOf looked; the next round finds it as an
            // existing entry.
            if (fd < 0 && errno == EEXIST)
                continue;
            if (fd < 0) {
                error = reason(errno);
                return LockStatus::Failed;
            }
        } else if (kind == Kind::OwnFile) {
            fd = openChecked(path, O_RDWR, kind, error);
            // The file vanished or was swapped after kindOf saw it, so the next round looks
            // afresh.
            if (fd < 0 && (kind == Kind::Missing || kind == Kind::Unknown))
                continue;
            if (fd < 0)
                return kind == Kind::OwnFile ? LockStatus::Failed : LockStatus::NotAFile;
        } else if (kind == Kind::Unknown) {
            return LockStatus::Failed;
        } else {
            error = describe(kind);
            return LockStatus::NotAFile;
        }
        // A file created just now was Missing until here; the caller should see what stands there
        // now.
        kind = Kind::OwnFile;

        bool held = true;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int e = errno;
            if (e == EWOULDBLOCK || e == EINTR) {
                ::close(fd);
                return LockStatus::Busy;
            }
            // The listed errors can mean that locks are not supported here. The file then stays
            // open and the result is Unlocked, leaving the decision to the content.
            if (e != ENOLCK && e != ENOTSUP && e != EOPNOTSUPP && e != EINVAL && e != ENOSYS) {
                error = reason(e);
                ::close(fd);
                return LockStatus::Failed;
            }
            held = false;
        }
        // The file may have been removed and made anew since it was opened:
        // a lock on a file without a name keeps nobody out.
        struct stat opened
        {
        }, named{};
        // Say a holder removes inode 10 while this process has it open: the flock then succeeds on
        // inode 10, but the path is gone or names inode 11, so the round is repeated.
        if (::fstat(fd, &opened) != 0 || ::lstat(name.constData(), &named) != 0 ||
            !sameEntry(opened, named)) {
            ::close(fd);
            continue;
        }
        char buffer[1024];
        // At most the first 1024 bytes are handed back; an empty or new file leaves content empty.
        const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
        if (got > 0)
            content = QByteArray(buffer, int(got));
        lock.handle = fd;
        lock.path = path;
        return held ? LockStatus::Locked : LockStatus::Unlocked;
    }
    error = QStringLiteral("zámok sa stále mení");
    return LockStatus::Failed;
}

bool setLockContent(const Lock &lock, const QByteArray &content, QString &error)
{
    const int fd = int(lock.handle);
    // Without the truncation a shorter text would keep the old tail: "78" written over "123456"
    // would read "783456". The explicit offset 0 makes the descriptor's own position irrelevant.
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, content.constData(), size_t(content.size()), 0) != ssize_t(content.size())) {
        error = reason(errno);
        return false;
    }
    return true;
}

void unlock(Lock &lock, bool remove)
{
    if (!lock.isValid())
        return;
    const int fd = int(lock.handle);
    if (remove) {
        // Removed while still held, and only if it is still this file: a
        // station waiting for it then finds it gone and makes its own.
        const QByteArray name = native(lock.path);
        struct stat opened
        {
        }, named{};
        if (::fstat(fd, &opened) == 0 && ::lstat(name.constData(), &named) == 0 &&
            sameEntry(opened, named))
            ::unlink(name.constData());
    }
    ::close(fd);
    // Marks the Lock as released, so a second unlock returns at once instead of closing a
    // descriptor number that may be in use again.
    lock.handle = -1;
}

int nameCount(const QFileDevice &file)
{
    struct stat st
    {
    };
    if (file.handle() < 0 || ::fstat(file.handle(), &st) != 0)
        return 0;
    return int(st.st_nlink);
}

bool processRunning(qint64 pid)
{
    // kill treats 0 and negative ids as groups of processes. The round trip through pid_t refuses
    // ids that do not fit: with 32 bits, 4294967297 would become 1.
    if (pid <= 0 || pid != qint64(pid_t(pid)))
        return false;
    // Signal 0 only checks and sends nothing; EPERM means the process exists but may not be
    // signalled.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace SafeFile
