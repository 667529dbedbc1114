/*
 * Syncs files and folders through one fsync loop, which leaves its failure reason in errno for the
 * caller to turn into text.
 */
#include "platform/filesync.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace FileSync {

namespace {

bool syncDescriptor(int fd)
{
    int result;
    // A signal can interrupt fsync with EINTR; that is no disk error, so it is tried again.
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace

bool file(QFileDevice &file, QString &error)
{
    const int fd = file.handle();
    if (fd < 0) {
        error = QStringLiteral("file is not open");
        return false;
    }
    if (!syncDescriptor(fd)) {
        error = qt_error_string(errno);
        return false;
    }
    return true;
}

bool folder(const QString &path, QString *error)
{
    // O_NOFOLLOW makes a path whose last part is a symbolic link fail here.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = qt_error_string(errno);
        return false;
    }
    const bool synced = syncDescriptor(fd);
    // Kept before close, which may overwrite errno.
    const int e = errno;
    ::close(fd);
    if (synced)
        return true;
    // File systems that have nothing to sync for a folder say so this way.
    if (e == EINVAL || e == ENOTSUP || e == EOPNOTSUPP || e == ENOSYS || e == EROFS)
        return true;
    if (error)
        *error = qt_error_string(e);
    return false;
}

} // namespace FileSync
