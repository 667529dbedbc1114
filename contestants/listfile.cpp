#include "contestants/listfile.h"

#include "platform/filesync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ListFile {

namespace {

QString createError(const QString &shown, const QString &reason)
{
    return QStringLiteral("Unable to create file \"%1\": %2").arg(shown, reason);
}

QString writeError(const QString &shown, const QString &reason)
{
    return QStringLiteral("Stream write error \"%1\": %2").arg(shown, reason);
}

// Every byte through the buffer and onto the disk. QSaveFile::commit() alone
// is not enough: Qt 6.4 renames the temporary file even when flushing its
// last buffered bytes failed, so a full disk would leave an empty list.
bool putOnDisk(QFileDevice &file, const QByteArray &bytes, QString &reason)
{
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        reason = file.errorString();
        return false;
    }
    return FileSync::file(file, reason);
}

// The target rewritten where it stands, for a folder that takes no new
// files. The old content is read first and put back if the new one does not
// fit, so the earlier list survives a full disk here too.
QString writeInPlace(const QString &fileName, const QString &shown, const QByteArray &bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return createError(shown, file.errorString());
    const QByteArray old = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return createError(shown, file.errorString());

    QString reason;
    if (file.seek(0) && file.write(bytes) == bytes.size() && file.resize(bytes.size())) {
        if (FileSync::file(file, reason))
            return QString();
    } else {
        reason = file.errorString();
    }
    file.unsetError();
    if (file.seek(0) && file.write(old) == old.size() && file.resize(old.size())) {
        QString ignored;
        FileSync::file(file, ignored);
    }
    return writeError(shown, reason);
}

} // namespace

QString write(const QString &fileName, const QByteArray &bytes)
{
    // The full path tells the operator where; a working folder that has gone
    // away has no path, and then the name alone is shown.
    const QString shown = QDir::toNativeSeparators(
        QDir::currentPath().isEmpty() ? fileName : QDir::current().absoluteFilePath(fileName));

    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        // No temporary file beside the target (a folder without write
        // permission, say); an existing list there can still be rewritten.
        const QFileInfo target(fileName);
        if (target.isFile() && target.isWritable())
            return writeInPlace(fileName, shown, bytes);
        return createError(shown, file.errorString());
    }
    QString reason;
    if (!putOnDisk(file, bytes, reason)) {
        file.cancelWriting();
        return writeError(shown, reason);
    }
    if (!file.commit())
        return writeError(shown, file.errorString());
    FileSync::folder(QFileInfo(fileName).absolutePath());
    return QString();
}

} // namespace ListFile
