#include "platform/sharedread.h"

namespace SharedRead {

// POSIX has no share modes; a plain read-only open.
bool open(QFile &file, const QString &fileName, QString &error)
{
    file.setFileName(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    return true;
}

} // namespace SharedRead
