#include "platform/safefile.h"

#include "platform/filesync.h"

#include <QRandomGenerator>

namespace SafeFile {

QString describe(Kind kind)
{
    switch (kind) {
    case Kind::Missing:
        return QStringLiteral("neexistuje");
    case Kind::OwnFile:
        return QStringLiteral("je súbor tejto stanice");
    case Kind::ForeignFile:
        return QStringLiteral("patrí inému používateľovi");
    case Kind::Link:
        return QStringLiteral("je symbolický odkaz");
    case Kind::Folder:
        return QStringLiteral("je priečinok");
    case Kind::Special:
        return QStringLiteral("je špeciálny súbor (rúra, soket alebo zariadenie)");
    case Kind::Unknown:
        break;
    }
    return QStringLiteral("sa nedá preskúmať");
}

QString heldReason()
{
    return QStringLiteral("súbor má otvorený iný program (tabuľkový procesor, zálohovanie alebo "
                          "antivírus), ktorý ho nedovolí nahradiť");
}

QString tempName(const QString &target)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString suffix;
    for (int i = 0; i < 6; ++i)
        suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(62)]);
    return target + QLatin1Char('.') + suffix;
}

Status writeTemp(const QString &target, const QByteArray &bytes, QString &temp, QString &error,
                 bool &created)
{
    created = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = tempName(target);
        QFile file;
        const Status status = createNew(file, temp, error);
        if (status == Status::Taken)
            continue;
        if (status != Status::Ok)
            return status;
        created = true;
        bool written = file.write(bytes) == bytes.size() && file.flush();
        if (!written)
            error = file.errorString();
        written = written && FileSync::file(file, error);
        file.close();
        if (!written) {
            QString ignored;
            remove(temp, ignored);
            return Status::Failed;
        }
        return Status::Ok;
    }
    return Status::Taken;
}

} // namespace SafeFile
