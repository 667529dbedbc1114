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
#include <QTimer>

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

// A temporary file of a save older than this was left by a station that
// stopped in the middle of it; a younger one may be another station's,
// writing now.
constexpr qint64 StaleTempSecs = 10 * 60;

// A save's temporary file of the station's own names (a question set, a
// list, a ranking and its PDF): the file's name and six letters or digits.
// Those of session files are recovery's.
bool isSaveTemp(const QString &fileName)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral("(?:question_.*\\.csv|ZoznamZiakov_.*\\.csv|Poradie_.*\\.(?:csv|pdf))"
                       "\\.[A-Za-z0-9]{6}")));
    return pattern.match(fileName).hasMatch() && tempSlotOf(fileName) == 0;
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
        // A day that may go on keeps its session file until the answer.
        return QStringLiteral("Priebežný zoznam súťažiacich ") + sessionFile +
               QStringLiteral(" z behu, ktorý nebol riadne ukončený, je už uložený v súbore ") +
               listFile +
               (!error.isEmpty()
                    ? QStringLiteral(", no nepodarilo sa ho odstrániť: ") + error + QLatin1Char('.')
                : stays ? QStringLiteral(".")
                        : QStringLiteral("; odstránil sa."));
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

SessionJournal::SessionJournal(QObject *parent) : QObject(parent)
{
    m_retry = new QTimer(this);
    m_retry->setSingleShot(true);
    m_retry->setInterval(RetryMsecs);
    connect(m_retry, &QTimer::timeout, this, &SessionJournal::retryHeld);
}

SessionJournal::~SessionJournal()
{
    // Without finish the session files stay for the next start, a held
    // write's temporary file too.
    SafeFile::unlock(m_lock, true);
    for (SafeFile::Lock &lock : m_pending)
        SafeFile::unlock(lock, true);
    for (HeldDay &day : m_held)
        SafeFile::unlock(day.lock, true);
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

SessionJournal::Take SessionJournal::takeLock(int slot, SafeFile::Lock &lock, QString &detail,
                                              bool *closed) const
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
    // The holder's process id, program and computer, one to a line, and
    // "closed" after a normal close that could not remove its session file.
    const QList<QByteArray> fields = content.split('\n');
    const qint64 pid = fields.value(0).trimmed().toLongLong();
    const QString host = QString::fromUtf8(fields.value(2).trimmed());
    if (closed)
        *closed = fields.value(3).trimmed() == "closed";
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
    SafeFile::setLockContent(lock, lockContent(false), ignored);
    return Take::Taken;
}

QByteArray SessionJournal::lockContent(bool closed) const
{
    return QByteArray::number(QCoreApplication::applicationPid()) + "\nbzukii\n" + m_host.toUtf8() +
           '\n' + (closed ? "closed\n" : "");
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

QString SessionJournal::listHolding(const QByteArray &bytes, const QDateTime &written) const
{
    const QStringList names =
        QDir(m_folder).entryList({QStringLiteral("ZoznamZiakov_*.csv")},
                                 QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (slotOf(name) != 0 || SafeFile::kindOf(path(name)) != Kind::OwnFile)
            continue;
        QFile list;
        QString ignored;
        if (SafeFile::openOwn(list, path(name), QIODevice::ReadOnly, ignored) != Status::Ok ||
            list.size() < bytes.size() || list.read(bytes.size()) != bytes)
            continue;
        // A longer list holds a table that grew from this one: the newer
        // temporary file of the same run, kept before. One written before
        // is the day this table went on from, then lost rows since.
        if (list.size() == bytes.size() ||
            list.fileTime(QFileDevice::FileModificationTime) >= written)
            return name;
    }
    return QString();
}

SessionJournal::Recovered SessionJournal::keepAsList(const QString &name, const QByteArray &bytes,
                                                     bool removeAfter)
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
    // temporary file was kept before a kill, a day taken up again: a list
    // holds its rows already (the whole list, or its beginning when the
    // table grew since).
    result.listFile = listHolding(bytes, written);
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

    if (!removeAfter)
        return result;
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

// With hold, the day's newest table stays in the session file until
// settle: a kill before then leaves the same day to offer again.
bool SessionJournal::recoverSlot(int slot, QList<Recovered> &results, bool hold)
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

    // Without a session file, the largest of them finishes the write that
    // the kill stopped when the day is held.
    qsizetype largest = -1;
    if (hold && !haveSession)
        for (qsizetype i = 0; i < temps.size(); ++i)
            if (largest < 0 || temps.at(i).bytes.size() > temps.at(largest).bytes.size())
                largest = i;

    QString supersededBy; // a kept temporary file that holds the session file whole
    for (qsizetype i = 0; i < temps.size(); ++i) {
        const Temp &temp = temps.at(i);
        Recovered kept = keepAsList(temp.name, temp.bytes, i != largest);
        if (kept.outcome == Recovered::Failed) {
            allKept = false;
        } else {
            kept.continuable = hold;
            if (haveSession && temp.bytes.startsWith(sessionBytes))
                supersededBy = kept.listFile;
            if (i == largest &&
                SafeFile::renameNew(path(temp.name), path(session), reason) != Status::Ok) {
                // Kept as a list all the same; only the offer of a next
                // start is lost.
                QString ignored;
                SafeFile::remove(path(temp.name), ignored);
            }
        }
        results.append(kept);
    }

    if (haveSession) {
        Recovered kept;
        if (!supersededBy.isEmpty()) {
            kept.sessionFile = session;
            kept.listFile = supersededBy;
            kept.outcome = Recovered::AlreadyKept;
            kept.stays = hold;
            if (!hold && SafeFile::remove(path(session), reason) != Status::Ok)
                kept.error = reason;
        } else {
            kept = keepAsList(session, sessionBytes, !hold);
            kept.continuable = hold && kept.outcome != Recovered::Failed;
            kept.stays = hold;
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
    bool closed = false;
    if (!lock.isValid()) {
        const Take take = takeLock(slot, lock, detail, &closed);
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

    // A day is offered at start only, and never one that a normal close
    // ended.
    const bool hold = !quiet && !closed;
    const qsizetype first = results.size();
    if (recoverSlot(slot, results, hold)) {
        if (hold && SafeFile::kindOf(path(sessionFileName(slot))) == Kind::OwnFile) {
            HeldDay day;
            day.lock = lock;
            for (qsizetype i = first; i < results.size(); ++i)
                if (results.at(i).continuable)
                    day.lists.append(results.at(i).listFile);
            m_held.insert(slot, day);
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
    removeStaleTemps();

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
    // With days to offer, the slot waits for the answer: a day that goes on
    // keeps its own.
    if (m_held.isEmpty()) {
        m_settled = true;
        chooseSlot();
    }
    return results;
}

// A kill between a save's temporary file and its rename leaves the file
// for good; a list's holds a whole table and confuses whoever looks. The
// table itself is safe in the session file, a question set in its own.
void SessionJournal::removeStaleTemps()
{
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-StaleTempSecs);
    const QStringList names = QDir(m_folder).entryList(
        {QStringLiteral("*.??????")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names) {
        if (!isSaveTemp(name) || SafeFile::kindOf(path(name)) != Kind::OwnFile ||
            QFileInfo(path(name)).lastModified().toUTC() > before)
            continue;
        QString reason;
        if (SafeFile::remove(path(name), reason) == Status::Ok)
            m_lines.append(QStringLiteral("Odstránil sa dočasný súbor %1, ktorý zostal po "
                                          "prerušenom ukladaní.")
                               .arg(name));
        else
            m_lines.append(QStringLiteral("Dočasný súbor %1, ktorý zostal po prerušenom "
                                          "ukladaní, sa nepodarilo odstrániť: %2.")
                               .arg(name, reason));
    }
}

void SessionJournal::settle(const QString &listFile)
{
    if (!m_begun || m_settled || m_finished)
        return;
    m_settled = true;
    const QString name = QFileInfo(listFile).fileName();
    int taken = 0;
    for (auto it = m_held.cbegin(); it != m_held.cend() && !name.isEmpty(); ++it)
        if (it->lists.contains(name)) {
            taken = it.key();
            break;
        }
    if (taken != 0) {
        m_lock = m_held.take(taken).lock;
        m_slot = taken;
    }
    closeHeldDays();
    if (!m_lock.isValid())
        chooseSlot();
}

void SessionJournal::closeHeldDays()
{
    for (auto it = m_held.begin(); it != m_held.end(); ++it) {
        const QString error = closeSlot(it.key(), it->lock);
        if (!error.isEmpty())
            m_lines.append(error);
    }
    m_held.clear();
}

// A day that ends: its session file goes, and then its lock. Should the
// file stay (another program holds it, say), the lock says that the day was
// closed, so that the next start only removes it.
QString SessionJournal::closeSlot(int slot, SafeFile::Lock &lock)
{
    const QString session = path(sessionFileName(slot));
    QString reason;
    if (SafeFile::kindOf(session) == Kind::OwnFile &&
        SafeFile::remove(session, reason) != Status::Ok) {
        QString ignored;
        SafeFile::setLockContent(lock, lockContent(true), ignored);
        SafeFile::unlock(lock, false);
        return QStringLiteral("Priebežný zoznam súťažiacich %1 sa nepodarilo odstrániť: %2. "
                              "Pri ďalšom spustení ho stanica spracuje znova.")
            .arg(QDir::toNativeSeparators(session), reason);
    }
    // Should the removal not reach the disk, the next start finds the same
    // bytes in a list and removes the file again.
    FileSync::folder(m_folder);
    SafeFile::unlock(lock, true);
    return QString();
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
            m_lockError =
                ListFile::cannotCreate(QDir::toNativeSeparators(path(lockFileName(slot))), detail);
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
    settle();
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
    QString held;
    m_writeError = ListFile::write(filePath(), bytes, &held);
    if (!held.isEmpty()) {
        // The newest table waits in its own temporary file; an older one
        // that waited holds nothing more.
        if (held != m_heldTemp)
            dropHeldTemp();
        m_heldTemp = held;
        m_retry->start();
    } else if (m_writeError.isEmpty()) {
        dropHeldTemp();
    }
    return m_writeError;
}

void SessionJournal::retryHeld()
{
    if (m_heldTemp.isEmpty() || m_finished || !m_lock.isValid())
        return;
    const QString shown = QDir::toNativeSeparators(filePath());
    QString reason;
    const Status status = SafeFile::renameOver(m_heldTemp, filePath(), reason);
    if (status == Status::Ok) {
        m_heldTemp.clear();
        m_writeError.clear();
        if (!FileSync::folder(m_folder, &reason))
            m_writeError = ListFile::cannotWrite(shown, reason);
    } else if (SafeFile::kindOf(m_heldTemp) == Kind::Missing) {
        // Taken away by someone: the next game writes the table anew.
        m_heldTemp.clear();
        m_writeError = ListFile::cannotCreate(shown, reason);
    } else {
        if (status != Status::Held)
            m_writeError = ListFile::cannotCreate(shown, reason);
        m_retry->start();
    }
    emit retried(m_writeError);
}

void SessionJournal::dropHeldTemp()
{
    m_retry->stop();
    if (m_heldTemp.isEmpty())
        return;
    QString ignored;
    SafeFile::remove(m_heldTemp, ignored);
    m_heldTemp.clear();
}

QString SessionJournal::finish()
{
    if (m_finished)
        return QString();
    m_finished = true;
    m_settled = true;
    // The close's list holds the table: a write that waited is not needed,
    // and days that were kept but not taken up end here.
    dropHeldTemp();
    closeHeldDays();
    QString error;
    if (m_lock.isValid())
        error = closeSlot(m_slot, m_lock);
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
                     m_writeError +
                     (isHeld() ? QStringLiteral(". Stanica ho uloží, hneď ako ho ten program "
                                                "pustí: zatvorte v ňom tento súbor.")
                               : QString()));
    else if (m_begun && !m_finished && !m_lock.isValid() && !m_lockError.isEmpty())
        lines.append(QStringLiteral("Priebežný zoznam súťažiacich sa nedá uložiť: ") + m_lockError);
    lines += m_pendingProblem.values();
    return lines.join(QLatin1Char('\n'));
}
