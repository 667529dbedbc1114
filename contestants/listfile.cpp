#include "contestants/listfile.h"

#include "contestants/listfilename.h"
#include "platform/filesync.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace ListFile {

namespace {

using SafeFile::Kind;
using SafeFile::Status;

QString createError(const QString &shown, const QString &reason)
{
    return cannotCreate(shown, reason);
}

QString writeError(const QString &shown, const QString &reason)
{
    return cannotWrite(shown, reason);
}

QString heldError(const QString &shown, const QString &temp)
{
    QString text =
        QStringLiteral("Súbor „%1“ sa teraz nedá nahradiť: %2").arg(shown, SafeFile::heldReason());
    if (!temp.isEmpty())
        text += QStringLiteral("; nový obsah je zatiaľ celý v súbore „%1“")
                    .arg(QDir::toNativeSeparators(QFileInfo(temp).absoluteFilePath()));
    return text;
}

// The full path tells the operator where; a working folder that has gone
// away has no path, and then the name alone is shown.
QString shownName(const QString &fileName)
{
    return QDir::toNativeSeparators(
        QDir::currentPath().isEmpty() ? fileName : QDir::current().absoluteFilePath(fileName));
}

QString folderOf(const QString &fileName)
{
    return QFileInfo(fileName).absolutePath();
}

// Every byte through the file and onto the disk.
bool putOnDisk(QFile &file, const QByteArray &bytes, QString &reason)
{
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        reason = file.errorString();
        return false;
    }
    return FileSync::file(file, reason);
}

QString syncFolder(const QString &fileName, const QString &shown)
{
    QString reason;
    if (!FileSync::folder(folderOf(fileName), &reason))
        return writeError(shown, reason);
    return QString();
}

// For a folder that takes no new file: the new rows appended to the own list
// that stands there, when it is the beginning of the new one. Anything else
// would have to be rewritten in place, which a power cut could leave half
// old and half new.
QString appendInPlace(const QString &fileName, const QString &shown, const QByteArray &bytes,
                      const QString &createReason)
{
    const QString refused = createError(
        shown, createReason + QStringLiteral("; priečinok neprijme nový súbor a prepísanie na "
                                             "mieste by pri výpadku mohlo zmiešať starý a nový "
                                             "obsah, súbor preto zostal, ako bol"));
    QFile file;
    QString reason;
    if (SafeFile::openOwn(file, fileName, QIODevice::ReadWrite, reason) != Status::Ok)
        return createError(shown, createReason);
    // A file with a second name is a kept list as well, which stays as it is.
    const qint64 oldSize = file.size();
    if (oldSize > bytes.size() || SafeFile::nameCount(file) > 1)
        return refused;
    const QByteArray old = file.read(oldSize);
    if (old.size() != oldSize)
        return createError(shown, file.errorString());
    if (!bytes.startsWith(old))
        return refused;
    if (file.seek(oldSize) && putOnDisk(file, bytes.mid(oldSize), reason))
        return QString();
    if (reason.isEmpty())
        reason = file.errorString();
    // Back to the old list.
    file.unsetError();
    if (file.resize(oldSize)) {
        QString ignored;
        FileSync::file(file, ignored);
    }
    return writeError(shown, reason);
}

} // namespace

QString cannotCreate(const QString &shownName, const QString &reason)
{
    return QStringLiteral("Súbor „%1“ sa nepodarilo vytvoriť: %2").arg(shownName, reason);
}

QString cannotWrite(const QString &shownName, const QString &reason)
{
    return QStringLiteral("Do súboru „%1“ sa nepodarilo zapísať: %2").arg(shownName, reason);
}

QString write(const QString &fileName, const QByteArray &bytes, QString *heldTemp)
{
    const QString shown = shownName(fileName);
    QString reason;
    const Kind kind = SafeFile::kindOf(fileName, &reason);
    switch (kind) {
    case Kind::Link:
    case Kind::Folder:
    case Kind::Special:
        return createError(shown, SafeFile::describe(kind));
    case Kind::Unknown:
        return createError(shown, reason);
    default:
        break;
    }

    QString temp;
    bool created = false;
    const Status status = SafeFile::writeTemp(fileName, bytes, temp, reason, created);
    if (status == Status::Denied && kind == Kind::OwnFile)
        return appendInPlace(fileName, shown, bytes, reason);
    if (status != Status::Ok)
        return created ? writeError(shown, reason) : createError(shown, reason);
    const Status renamed = SafeFile::renameOver(temp, fileName, reason);
    if (renamed == Status::Held && heldTemp) {
        *heldTemp = temp;
        return heldError(shown, temp);
    }
    if (renamed != Status::Ok) {
        QString ignored;
        SafeFile::remove(temp, ignored);
        return renamed == Status::Held ? heldError(shown, QString()) : createError(shown, reason);
    }
    return syncFolder(fileName, shown);
}

QString writeNew(QString &fileName, const QByteArray &bytes)
{
    // Names keep the caller's folder part; only the file's own name moves on.
    const QFileInfo wanted(fileName);
    const QString prefix = fileName.left(fileName.size() - wanted.fileName().size());
    const QDir dir = wanted.dir();
    auto nextFree = [&] { return prefix + ListFileName::nextFree(dir, wanted.fileName()); };

    fileName = nextFree();
    QString temp;
    QString reason;
    bool created = false;
    const Status status = SafeFile::writeTemp(fileName, bytes, temp, reason, created);
    if (status != Status::Ok)
        return created ? writeError(shownName(fileName), reason)
                       : createError(shownName(fileName), reason);
    // Another station may take the name between the look and the rename.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const Status renamed = SafeFile::renameNew(temp, fileName, reason);
        if (renamed == Status::Ok)
            return syncFolder(fileName, shownName(fileName));
        if (renamed != Status::Taken)
            break;
        fileName = nextFree();
    }
    QString ignored;
    SafeFile::remove(temp, ignored);
    return createError(shownName(fileName), reason);
}

} // namespace ListFile
