#include "contestants/sessionjournal.h"

#include "contestants/listfile.h"
#include "contestants/listfilename.h"
#include "platform/filesync.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>

#include <algorithm>

namespace {

using SafeFile::Kind;
using SafeFile::Status;

// More stations than this in one folder are not expected; the limit only
// keeps the search for a free slot finite.
constexpr int MaxSlots = 100;

// A session file is the table of one day at one station: far below this.
// Larger files are not read whole into memory.
constexpr qint64 MaxBytes = 64 * 1024 * 1024;

const QString Base = QStringLiteral("ZoznamZiakov_priebezny");

// "ZoznamZiakov_priebezny" for the first slot, with "_N" for the Nth, and
// the suffix.
QString slotName(int slot, QLatin1String suffix)
{
    return (slot == 1 ? Base : Base + QLatin1Char('_') + QString::number(slot)) + suffix;
}

int slotNumber(const QRegularExpressionMatch &match)
{
    if (!match.hasMatch())
        return 0;
    if (match.captured(1).isEmpty())
        return 1;
    const int slot = match.captured(1).toInt();
    return slot >= 2 && slot <= MaxSlots ? slot : 0;
}

// The slot of a session file name, 0 for any other name.
int slotOf(const QString &fileName)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(Base + QStringLiteral("(?:_([0-9]{1,3}))?\\.csv")));
    return slotNumber(pattern.match(fileName));
}

// The slot of a session write's temporary file (the session file's name and
// six letters or digits), 0 for any other name.
int tempSlotOf(const QString &fileName)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        Base + QStringLiteral("(?:_([0-9]{1,3}))?\\.csv\\.[A-Za-z0-9]{6}")));
    return slotNumber(pattern.match(fileName));
}

// Reads an own regular file whole, never through a link or from a pipe.
bool readOwn(const QString &path, QByteArray &bytes, QString &reason)
{
    QFile file;
    if (SafeFile::openOwn(file, path, QIODevice::ReadOnly, reason) != Status::Ok)
        return false;
    if (file.size() > MaxBytes) {
        reason = QStringLiteral("súbor je väčší ako %1 bajtov").arg(MaxBytes);
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return false;
    }
    return true;
}

// The bytes up to and with the last line end: what a cut write completed.
QByteArray completeLines(const QByteArray &bytes)
{
    const qsizetype end = bytes.lastIndexOf("\r\n");
    return end < 0 ? QByteArray() : bytes.left(end + 2);
}

} // namespace

QString SessionJournal::Recovered::line() const
{
    switch (outcome) {
    case Kept: {
        QString text =
            QStringLiteral("Zoznam súťažiacich z behu, ktorý nebol riadne ukončený, je uložený v "
                           "súbore ") +
            listFile + QLatin1Char('.');
        if (tempSlotOf(sessionFile) != 0)
            text += QStringLiteral(" Posledná hra bola len v dočasnom súbore ") + sessionFile +
                    QLatin1Char('.');
        if (!error.isEmpty())
            text += QStringLiteral(" Súbor ") + sessionFile +
                    QStringLiteral(" sa nepodarilo odstrániť: ") + error + QLatin1Char('.');
        return text;
    }
    case AlreadyKept:
        return QStringLiteral("Priebežný zoznam súťažiacich ") + sessionFile +
               QStringLiteral(" z behu, ktorý nebol riadne ukončený, je už uložený v súbore ") +
               listFile +
               (error.isEmpty() ? QStringLiteral("; odstránil sa.")
                                : QStringLiteral(", no nepodarilo sa ho odstrániť: ") + error +
                                      QLatin1Char('.'));
    case Failed:
        return QStringLiteral("Priebežný zoznam súťažiacich ") + sessionFile +
               QStringLiteral(" z behu, ktorý nebol riadne ukončený, sa nepodarilo uložiť ako "
                              "zoznam: ") +
               error +
               QStringLiteral(". Súbor zostáva na mieste; stanica to skúsi znova po každej hre "
                              "aj pri ďalšom spustení.");
    case LeftAlone:
        return QStringLiteral("Súbor ") + sessionFile + QLatin1Char(' ') + error +
               QStringLiteral("; stanica ho nechá tak a nepoužije ho.");
    case OtherHost:
        return QStringLiteral("Priebežný zoznam súťažiacich ") + sessionFile +
               QStringLiteral(" patrí stanici na počítači ") + host + QStringLiteral(" (zámok ") +
               lockFile +
               QStringLiteral("). Ak tá stanica už nebeží, zatvorte túto stanicu, odstráňte "
                              "súbor ") +
               lockFile + QStringLiteral(" a spustite ju znova; zoznam sa potom uloží.");
    }
    return QString();
}

SessionJournal::SessionJournal() = default;

SessionJournal::~SessionJournal()
{
    // Without finish the session file stays for the next start.
    SafeFile::unlock(m_lock, true);
    for (SafeFile::Lock &lock : m_pending)
        SafeFile::unlock(lock, true);
}

QString SessionJournal::sessionFileName(int slot)
{
    return slotName(slot, QLatin1String(".csv"));
}

QString SessionJournal::lockFileName(int slot)
{
    return slotName(slot, QLatin1String(".lock"));
}

QString SessionJournal::path(const QString &name) const
{
    return QDir(m_folder).filePath(name);
}

SessionJournal::Take SessionJournal::takeLock(int slot, SafeFile::Lock &lock, QString &detail) const
{
    QByteArray content;
    Kind kind = Kind::Unknown;
    const SafeFile::LockStatus status =
        SafeFile::lock(path(lockFileName(slot)), lock, content, kind, detail);
    switch (status) {
    case SafeFile::LockStatus::Busy:
        return Take::Busy;
    case SafeFile::LockStatus::NotAFile:
        detail = SafeFile::describe(kind);
        return Take::NotOurs;
    case SafeFile::LockStatus::Failed:
        // A lock file that stands there but cannot be opened (made read-only,
        // say) closes its slot only; one that cannot be made closes them all.
        if (kind == Kind::OwnFile) {
            detail = QStringLiteral("sa nedá otvoriť: ") + detail;
            return Take::NotOurs;
        }
        return Take::Failed;
    case SafeFile::LockStatus::Locked:
    case SafeFile::LockStatus::Unlocked:
        break;
    }
    // The holder's process id, program and computer, one to a line.
    const QList<QByteArray> fields = content.split('\n');
    const qint64 pid = fields.value(0).trimmed().toLongLong();
    const QString host = QString::fromUtf8(fields.value(2).trimmed());
    // A lock taken on another computer says nothing about whether its
    // station still runs: the system's lock may not reach across a network.
    if (!host.isEmpty() && host != m_host) {
        SafeFile::unlock(lock, false);
        detail = host;
        return Take::OtherHost;
    }
    // Where the file system keeps no locks, the holder's process decides.
    if (status == SafeFile::LockStatus::Unlocked && pid > 0 &&
        pid != QCoreApplication::applicationPid() && SafeFile::processRunning(pid)) {
        SafeFile::unlock(lock, false);
        return Take::Busy;
    }
    QString ignored;
    SafeFile::setLockContent(lock,
                             QByteArray::number(QCoreApplication::applicationPid()) + "\nbzukii\n" +
                                 m_host.toUtf8() + '\n',
                             ignored);
    return Take::Taken;
}

QStringList SessionJournal::tempsOf(int slot) const
{
    QStringList temps;
    const QStringList names =
        QDir(m_folder).entryList({sessionFileName(slot) + QStringLiteral(".*")},
                                 QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names)
        if (tempSlotOf(name) == slot)
            temps.append(name);
    return temps;
}

QString SessionJournal::listHolding(const QByteArray &bytes) const
{
    const QStringList names =
        QDir(m_folder).entryList({QStringLiteral("ZoznamZiakov_*.csv")},
                                 QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (slotOf(name) != 0 || SafeFile::kindOf(path(name)) != Kind::OwnFile)
            continue;
        QFile list;
        QString ignored;
        if (SafeFile::openOwn(list, path(name), QIODevice::ReadOnly, ignored) == Status::Ok &&
            list.size() >= bytes.size() && list.read(bytes.size()) == bytes)
            return name;
    }
    return QString();
}

SessionJournal::Recovered SessionJournal::keepAsList(const QString &name, const QByteArray &bytes)
{
    Recovered result;
    result.sessionFile = name;
    const QString source = path(name);
    QString reason;

    QFile file;
    if (SafeFile::openOwn(file, source, QIODevice::ReadOnly, reason) != Status::Ok) {
        result.error = reason;
        return result;
    }
    // The bytes on the disk before they get a second name.
    if (!FileSync::file(file, reason)) {
        result.error = reason;
        return result;
    }
    QDateTime written = file.fileTime(QFileDevice::FileModificationTime);
    if (!written.isValid())
        written = QDateTime::currentDateTime();
    file.close();

    // A kill after the list was made but before the session file went, a
    // session file that could not be removed at a close, or one whose newer
    // temporary file was kept before a kill: a list holds its rows already
    // (the table only grows, so as its beginning).
    result.listFile = listHolding(bytes);
    if (!result.listFile.isEmpty()) {
        result.outcome = Recovered::AlreadyKept;
    } else {
        const QDir dir(m_folder);
        const QString wanted = ListFileName::generated(written.toLocalTime());
        QString target = ListFileName::nextFree(dir, wanted);
        Status linked = Status::Failed;
        for (int attempt = 0; attempt < 1000; ++attempt) {
            // A second name for the very file: complete at once, and the
            // session file stays until the list's name is on the disk.
            linked = SafeFile::link(source, path(target), reason);
            if (linked != Status::Taken)
                break;
            target = ListFileName::nextFree(dir, wanted);
        }
        if (linked == Status::Ok) {
            // What got the name must be the file that was checked.
            if (SafeFile::kindOf(path(target)) != Kind::OwnFile ||
                QFileInfo(path(target)).size() != bytes.size()) {
                QString ignored;
                SafeFile::remove(path(target), ignored);
                result.error = QStringLiteral("súbor sa práve zmenil");
                return result;
            }
        } else if (linked == Status::Unsupported) {
            // No hard links here: a copy, complete and synced before it
            // takes the list's name.
            QString copy = path(target);
            const QString error = ListFile::writeNew(copy, bytes);
            if (!error.isEmpty()) {
                result.error = error;
                return result;
            }
            target = QFileInfo(copy).fileName();
        } else {
            result.error = reason;
            return result;
        }
        result.listFile = target;
        if (!FileSync::folder(m_folder, &reason)) {
            result.error = reason;
            return result;
        }
        result.outcome = Recovered::Kept;
    }

    if (SafeFile::remove(source, reason) != Status::Ok) {
        result.error = reason;
        return result;
    }
    // Should the removal not reach the disk, the next start finds the same
    // bytes in the list and only removes the file again.
    if (!FileSync::folder(m_folder, &reason))
        result.error = reason;
    return result;
}

bool SessionJournal::recoverSlot(int slot, QList<Recovered> &results)
{
    const QString session = sessionFileName(slot);
    bool allKept = true;
    QString reason;

    const Kind sessionKind = SafeFile::kindOf(path(session), &reason);
    QByteArray sessionBytes;
    bool haveSession = false;
    if (sessionKind == Kind::OwnFile) {
        if (!readOwn(path(session), sessionBytes, reason)) {
            Recovered failed;
            failed.sessionFile = session;
            failed.error = reason;
            results.append(failed);
            return false;
        }
        haveSession = true;
    } else if (sessionKind != Kind::Missing) {
        Recovered alone;
        alone.outcome = Recovered::LeftAlone;
        alone.sessionFile = session;
        alone.error = sessionKind == Kind::Unknown ? reason : SafeFile::describe(sessionKind);
        results.append(alone);
        m_refused.insert(slot);
    }

    // Temporary files of session writes that a kill stopped. One whose
    // complete lines the session file begins with holds nothing more;
    // one with rows beyond it holds the newest game.
    struct Temp
    {
        QString name;
        QByteArray bytes;
    };
    QList<Temp> temps;
    for (const QString &name : tempsOf(slot)) {
        const Kind kind = SafeFile::kindOf(path(name), &reason);
        if (kind != Kind::OwnFile) {
            Recovered alone;
            alone.outcome = Recovered::LeftAlone;
            alone.sessionFile = name;
            alone.error = kind == Kind::Unknown ? reason : SafeFile::describe(kind);
            results.append(alone);
            continue;
        }
        QByteArray bytes;
        if (!readOwn(path(name), bytes, reason)) {
            Recovered failed;
            failed.sessionFile = name;
            failed.error = reason;
            results.append(failed);
            allKept = false;
            continue;
        }
        const QByteArray complete = completeLines(bytes);
        const bool nothingMore =
            haveSession ? sessionBytes.startsWith(complete) : complete.count("\r\n") <= 1;
        if (nothingMore) {
            QString ignored;
            SafeFile::remove(path(name), ignored);
            continue;
        }
        temps.append({name, bytes});
    }

    QString supersededBy; // a kept temporary file that holds the session file whole
    for (const Temp &temp : std::as_const(temps)) {
        const Recovered kept = keepAsList(temp.name, temp.bytes);
        results.append(kept);
        if (kept.outcome == Recovered::Failed)
            allKept = false;
        else if (haveSession && temp.bytes.startsWith(sessionBytes))
            supersededBy = kept.listFile;
    }

    if (haveSession) {
        Recovered kept;
        if (!supersededBy.isEmpty()) {
            kept.sessionFile = session;
            kept.listFile = supersededBy;
            kept.outcome = Recovered::AlreadyKept;
            if (SafeFile::remove(path(session), reason) != Status::Ok)
                kept.error = reason;
        } else {
            kept = keepAsList(session, sessionBytes);
        }
        results.append(kept);
        if (kept.outcome == Recovered::Failed)
            allKept = false;
    }
    return allKept;
}

bool SessionJournal::lockAndRecover(int slot, QList<Recovered> &results, bool quiet)
{
    SafeFile::Lock lock = m_pending.take(slot);
    QString detail;
    if (!lock.isValid()) {
        const Take take = takeLock(slot, lock, detail);
        if (take == Take::Busy) // a running station's own
            return true;
        if (take == Take::OtherHost) {
            if (!quiet) {
                Recovered other;
                other.outcome = Recovered::OtherHost;
                other.sessionFile = sessionFileName(slot);
                other.host = detail;
                other.lockFile = lockFileName(slot);
                results.append(other);
            }
            m_refused.insert(slot);
            return true;
        }
        if (take != Take::Taken) {
            // The session file cannot be told from a running station's
            // without its lock, so it stays.
            const Kind sessionKind = SafeFile::kindOf(path(sessionFileName(slot)));
            const bool hasSession = sessionKind == Kind::OwnFile;
            if (!quiet && !hasSession && sessionKind != Kind::Missing) {
                Recovered alone;
                alone.outcome = Recovered::LeftAlone;
                alone.sessionFile = sessionFileName(slot);
                alone.error = SafeFile::describe(sessionKind);
                results.append(alone);
            }
            if (take == Take::NotOurs) {
                if (!quiet) {
                    Recovered alone;
                    alone.outcome = Recovered::LeftAlone;
                    alone.sessionFile = lockFileName(slot);
                    alone.error = detail;
                    results.append(alone);
                }
                m_refused.insert(slot);
                detail = QStringLiteral("zámok %1 %2").arg(lockFileName(slot), detail);
            }
            if (!hasSession)
                return true;
            Recovered failed;
            failed.sessionFile = sessionFileName(slot);
            failed.error = detail;
            results.append(failed);
            m_pending.insert(slot, SafeFile::Lock());
            return false;
        }
    }

    if (recoverSlot(slot, results)) {
        const bool free = SafeFile::kindOf(path(sessionFileName(slot))) == Kind::Missing;
        if (!m_lock.isValid() && free && !m_refused.contains(slot)) {
            m_lock = lock;
            m_slot = slot;
        } else {
            SafeFile::unlock(lock, true);
        }
        return true;
    }
    // Held until the next try, so that no other station starts on it.
    m_pending.insert(slot, lock);
    return false;
}

QList<SessionJournal::Recovered> SessionJournal::begin(const QDir &folder)
{
    QList<Recovered> results;
    if (m_begun)
        return results;
    m_begun = true;
    m_folder = folder.absolutePath();
    m_host = QSysInfo::machineHostName();

    // Every slot with a session file or a temporary one of any kind.
    QList<int> used;
    const QStringList names = QDir(m_folder).entryList(
        {Base + QStringLiteral("*")}, QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        const int slot = qMax(slotOf(name), tempSlotOf(name));
        if (slot != 0 && !used.contains(slot))
            used.append(slot);
    }
    std::sort(used.begin(), used.end());

    for (const int slot : std::as_const(used)) {
        QList<Recovered> found;
        if (!lockAndRecover(slot, found, false))
            for (const Recovered &r : std::as_const(found))
                if (r.outcome == Recovered::Failed)
                    m_pendingProblem.insert(slot, r.line());
        results += found;
    }
    for (const Recovered &r : std::as_const(results))
        m_lines.append(r.line());
    if (!m_lock.isValid())
        chooseSlot();
    return results;
}

bool SessionJournal::chooseSlot()
{
    for (int slot = 1; slot <= MaxSlots; ++slot) {
        if (m_refused.contains(slot) || m_pending.contains(slot))
            continue;
        const Kind kind = SafeFile::kindOf(path(sessionFileName(slot)));
        if (kind == Kind::OwnFile) // a running station's
            continue;
        if (kind != Kind::Missing) {
            Recovered alone;
            alone.outcome = Recovered::LeftAlone;
            alone.sessionFile = sessionFileName(slot);
            alone.error = SafeFile::describe(kind);
            m_lines.append(alone.line());
            m_refused.insert(slot);
            continue;
        }
        SafeFile::Lock lock;
        QString detail;
        switch (takeLock(slot, lock, detail)) {
        case Take::Taken:
            m_lock = lock;
            m_slot = slot;
            m_lockError.clear();
            return true;
        case Take::Busy:
        case Take::OtherHost:
            continue;
        case Take::NotOurs: {
            Recovered alone;
            alone.outcome = Recovered::LeftAlone;
            alone.sessionFile = lockFileName(slot);
            alone.error = detail;
            m_lines.append(alone.line());
            m_refused.insert(slot);
            continue;
        }
        case Take::Failed:
            // A folder that takes no lock file takes no session file either.
            m_lockError = QStringLiteral("Unable to create file \"%1\": %2")
                              .arg(QDir::toNativeSeparators(path(lockFileName(slot))), detail);
            return false;
        }
    }
    m_lockError =
        QStringLiteral("všetkých %1 priebežných zoznamov v priečinku je obsadených").arg(MaxSlots);
    return false;
}

void SessionJournal::retryPending()
{
    const QList<int> pending = m_pending.keys();
    for (const int slot : pending) {
        QList<Recovered> found;
        const bool kept = lockAndRecover(slot, found, true);
        for (const Recovered &r : std::as_const(found)) {
            // Only news goes to the log: a failure that lasts is in problem().
            if (r.outcome == Recovered::Kept || r.outcome == Recovered::AlreadyKept)
                m_lines.append(r.line());
            else if (r.outcome == Recovered::Failed)
                m_pendingProblem.insert(slot, r.line());
        }
        if (kept)
            m_pendingProblem.remove(slot);
    }
}

QString SessionJournal::write(const QByteArray &bytes)
{
    if (m_finished)
        return QString();
    if (!m_begun)
        begin(QDir::current());
    retryPending();

    if (!m_lock.isValid() && !chooseSlot())
        return m_writeError = m_lockError;
    // An entry that appeared under the session file's name since: left as it
    // is, and the session goes on in the next free slot.
    const Kind kind = SafeFile::kindOf(filePath());
    if (kind != Kind::Missing && kind != Kind::OwnFile) {
        Recovered alone;
        alone.outcome = Recovered::LeftAlone;
        alone.sessionFile = sessionFileName(m_slot);
        alone.error = SafeFile::describe(kind);
        m_lines.append(alone.line());
        m_refused.insert(m_slot);
        SafeFile::unlock(m_lock, true);
        m_slot = 0;
        if (!chooseSlot())
            return m_writeError = m_lockError;
        m_lines.append(QStringLiteral("Priebežný zoznam súťažiacich sa odteraz ukladá do súboru ") +
                       QDir::toNativeSeparators(filePath()) + QLatin1Char('.'));
    }
    return m_writeError = ListFile::write(filePath(), bytes);
}

QString SessionJournal::finish()
{
    if (m_finished)
        return QString();
    m_finished = true;
    QString error;
    if (m_lock.isValid()) {
        QString reason;
        if (SafeFile::kindOf(filePath()) == Kind::OwnFile &&
            SafeFile::remove(filePath(), reason) != Status::Ok)
            error = QStringLiteral("Priebežný zoznam súťažiacich %1 sa nepodarilo odstrániť: %2. "
                                   "Pri ďalšom spustení ho stanica spracuje znova.")
                        .arg(QDir::toNativeSeparators(filePath()), reason);
        // Should the removal not reach the disk, the next start finds the
        // same bytes in the list just written and removes the file again.
        FileSync::folder(m_folder);
        SafeFile::unlock(m_lock, true);
    }
    for (SafeFile::Lock &lock : m_pending)
        SafeFile::unlock(lock, true);
    m_pending.clear();
    return error;
}

QString SessionJournal::filePath() const
{
    if (!m_lock.isValid())
        return QString();
    return path(sessionFileName(m_slot));
}

QStringList SessionJournal::takeLines()
{
    QStringList lines;
    lines.swap(m_lines);
    return lines;
}

QString SessionJournal::problem() const
{
    QStringList lines;
    if (!m_writeError.isEmpty())
        lines.append(QStringLiteral("Priebežný zoznam súťažiacich sa nepodarilo uložiť: ") +
                     m_writeError);
    else if (m_begun && !m_finished && !m_lock.isValid() && !m_lockError.isEmpty())
        lines.append(QStringLiteral("Priebežný zoznam súťažiacich sa nedá uložiť: ") + m_lockError);
    lines += m_pendingProblem.values();
    return lines.join(QLatin1Char('\n'));
}
