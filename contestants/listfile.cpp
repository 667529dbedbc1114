#include "contestants/listfile.h"

#include <QDir>
#include <QSaveFile>

namespace ListFile {

QString write(const QString &fileName, const QByteArray &bytes)
{
    // The full path tells the operator where; a working folder that has gone
    // away has no path, and then the name alone is shown.
    const QString shown = QDir::toNativeSeparators(
        QDir::currentPath().isEmpty() ? fileName : QDir::current().absoluteFilePath(fileName));
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("Unable to create file \"%1\": %2").arg(shown, file.errorString());
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("Stream write error \"%1\": %2").arg(shown, reason);
    }
    return QString();
}

} // namespace ListFile
