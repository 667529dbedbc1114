#include "app/workingfolder.h"

#include "platform/filesync.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <filesystem>
#include <system_error>

#ifndef BZUK_SAMPLES_FROM_PROGRAM
#define BZUK_SAMPLES_FROM_PROGRAM "../share/bzukii"
#endif

namespace WorkingFolder {

namespace {

QString shown(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString makeFolder(const QString &folder)
{
    std::error_code error;
    // The system's own form of the name: wide characters on Windows, where
    // the 8-bit form would lose every letter outside the ANSI code page.
    std::filesystem::create_directories(QFileInfo(folder).filesystemFilePath(), error);
    if (!error && QFileInfo(folder).isDir())
        return QString();
    const QString reason = error ? QString::fromLocal8Bit(error.message().c_str())
                                 : QStringLiteral("nie je to priečinok");
    return QStringLiteral("Priečinok %1 sa nepodarilo vytvoriť: %2").arg(shown(folder), reason);
}

// Puts bytes into the file target, which must not exist yet. The bytes go
// into a temporary file first, so that a full disk or a power cut never
// leaves a cut-off file under the target's name; the rename that follows
// refuses to replace a file that appeared meanwhile, which is then kept.
// Returns the system's reason on failure.
QString writeNew(const QString &target, const QByteArray &bytes)
{
    QTemporaryFile out(QFileInfo(target).dir().filePath(QStringLiteral(".bzukii-copy-XXXXXX")));
    if (!out.open())
        return out.errorString();
    QString reason;
    if (out.write(bytes) != bytes.size() || !out.flush()) {
        reason = out.errorString();
        return reason.isEmpty() ? QStringLiteral("zápis zlyhal") : reason;
    }
    if (!FileSync::file(out, reason))
        return reason;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                       QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // A renamed temporary file would still be removed with its object.
    out.setAutoRemove(false);
    if (out.rename(target))
        return QString();
    reason = out.errorString();
    out.remove();
    return QFileInfo::exists(target) ? QString() : reason;
}

// Copies the sample file source into folder unless a file of its name is
// there. Returns a line for the operator when the copy failed.
QString copyIn(const QString &source, const QDir &folder)
{
    const QString name = QFileInfo(source).fileName();
    const QString target = folder.filePath(name);
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return QString();

    const auto failed = [&](const QString &reason) {
        return QStringLiteral("Súbor %1 sa nepodarilo skopírovať do priečinka %2: %3")
            .arg(name, shown(folder.path()), reason);
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return failed(in.errorString());
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return failed(in.errorString());
    const QString reason = writeNew(target, bytes);
    return reason.isEmpty() ? QString() : failed(reason);
}

QStringList sampleFiles(const QString &samples)
{
    const QDir dir(samples);
    QStringList files;
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("question_*.csv"), QStringLiteral("*.wav")},
                          QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &entry : entries)
        files.append(entry.filePath());
    return files;
}

// Fills folder with the samples unless its marker says it had them.
QStringList fill(const QDir &folder, const QString &samples)
{
    const QString marker = folder.filePath(markerName());
    if (QFileInfo::exists(marker))
        return {};

    const QStringList files = sampleFiles(samples);
    if (files.isEmpty())
        return {QStringLiteral("Ukážkové okruhy otázok a zvuky sa nenašli v priečinku %1.")
                    .arg(shown(samples))};

    QStringList problems;
    for (const QString &file : files) {
        const QString problem = copyIn(file, folder);
        if (!problem.isEmpty())
            problems.append(problem);
    }
    if (!problems.isEmpty())
        return problems;

    const QString reason =
        writeNew(marker, "Bzuk 2 sem skopíroval ukážkové okruhy otázok a zvuky. Kým tento súbor "
                         "existuje, nekopíruje ich znova.\n");
    if (!reason.isEmpty())
        problems.append(
            QStringLiteral("Súbor %1 sa nepodarilo zapísať: %2").arg(shown(marker), reason));
    else
        FileSync::folder(folder.path());
    return problems;
}

} // namespace

QString userFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        return QString();
    return QDir(documents).filePath(QStringLiteral("Bzuk"));
}

QString samplesFolder()
{
    return QDir::cleanPath(QDir(QCoreApplication::applicationDirPath())
                               .filePath(QStringLiteral(BZUK_SAMPLES_FROM_PROGRAM)));
}

QString markerName()
{
    return QStringLiteral(".bzukii-samples");
}

Outcome enter(const QString &folder, const QString &samples)
{
    Outcome outcome;
    if (!folder.isEmpty()) {
        const QString absolute = QDir(folder).absolutePath();
        QString problem = makeFolder(absolute);
        if (problem.isEmpty() && !QDir::setCurrent(absolute))
            problem = QStringLiteral("Do priečinka %1 sa nedá prejsť.").arg(shown(absolute));
        if (problem.isEmpty())
            outcome.problems = fill(QDir(absolute), samples);
        else
            outcome.problems.append(problem);
    }
    outcome.folder = QDir::currentPath();
    if (!outcome.problems.isEmpty() && !folder.isEmpty() &&
        QDir(outcome.folder) != QDir(QDir(folder).absolutePath()))
        outcome.problems.append(
            QStringLiteral("Stanica pracuje v priečinku %1.").arg(shown(outcome.folder)));
    return outcome;
}

} // namespace WorkingFolder
