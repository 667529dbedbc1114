#include "contestants/sessionjournal.h"

#include "contestants/listfile.h"
#include "contestants/listfilename.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

namespace {

// More stations than this in one folder are not expected; the limit only
// keeps the search for a free slot finite.
constexpr int MaxSlots = 100;

const QString Base = QStringLiteral("ZoznamZiakov_priebezny");

// "ZoznamZiakov_priebezny" for the first slot, with "_N" for the Nth, and
// the suffix.
QString slotName(int slot, QLatin1String suffix)
{
    return (slot == 1 ? Base : Base + QLatin1Char('_') + QString::number(slot)) + suffix;
}

QString lockFileName(int slot)
{
    return slotName(slot, QLatin1String(".lock"));
}

// The slot of a session file name, 0 for any other name.
int slotOf(const QString &fileName)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(Base + QStringLiteral("(?:_([0-9]{1,3}))?\\.csv")));
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return 0;
    if (match.captured(1).isEmpty())
        return 1;
    const int slot = match.captured(1).toInt();
    return slot >= 2 && slot <= MaxSlots ? slot : 0;
}

std::unique_ptr<QLockFile> makeLock(const QDir &folder, int slot)
{
    auto lock = std::make_unique<QLockFile>(folder.filePath(lockFileName(slot)));
    // A lock is stale only when its process is gone, however long a quiz day
    // runs.
    lock->setStaleLockTime(0);
    return lock;
}

// The system's reason why no file can be made where the lock should go.
QString lockFailure(const QString &lockPath)
{
    QFile probe(lockPath);
    if (probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        probe.remove();
        return QStringLiteral("Unable to create file \"%1\"")
            .arg(QDir::toNativeSeparators(lockPath));
    }
    return QStringLiteral("Unable to create file \"%1\": %2")
        .arg(QDir::toNativeSeparators(lockPath), probe.errorString());
}

SessionJournal::Recovered keepAsList(const QDir &folder, const QString &sessionFile)
{
    SessionJournal::Recovered result;
    result.sessionFile = sessionFile;
    const QFileInfo info(folder.filePath(sessionFile));
    QDateTime written = info.lastModified();
    if (!written.isValid())
        written = QDateTime::currentDateTime();
    const QString listFile =
        ListFileName::nextFree(folder, ListFileName::generated(written.toLocalTime()));
    // QFile::rename never replaces an existing file.
    QFile file(info.filePath());
    if (file.rename(folder.filePath(listFile)))
        result.listFile = listFile;
    else
        result.error = file.errorString();
    return result;
}

} // namespace

SessionJournal::SessionJournal() = default;

SessionJournal::~SessionJournal() = default;

QString SessionJournal::sessionFileName(int slot)
{
    return slotName(slot, QLatin1String(".csv"));
}

QList<SessionJournal::Recovered> SessionJournal::begin(const QDir &folder)
{
    QList<Recovered> recovered;
    if (m_begun)
        return recovered;
    m_begun = true;
    m_folder = folder.absolutePath();

    for (int slot = 1; slot <= MaxSlots; ++slot) {
        std::unique_ptr<QLockFile> lock = makeLock(folder, slot);
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            m_slot = slot;
            break;
        }
        // Held by a station that is running: its slot is taken.
        if (lock->error() == QLockFile::LockFailedError)
            continue;
        m_lockError = lockFailure(folder.filePath(lockFileName(slot)));
        return recovered;
    }
    if (!m_lock) {
        m_lockError = QStringLiteral("všetkých %1 priebežných zoznamov v priečinku je obsadených")
                          .arg(MaxSlots);
        return recovered;
    }

    // Every session file whose lock can be had belongs to a run that is gone.
    const QStringList names = folder.entryList({Base + QStringLiteral("*.csv")},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const int slot = slotOf(name);
        if (slot == 0)
            continue;
        if (slot != m_slot) {
            std::unique_ptr<QLockFile> lock = makeLock(folder, slot);
            if (lock->tryLock(0))
                recovered.append(keepAsList(folder, name));
            continue;
        }
        recovered.append(keepAsList(folder, name));
        // A session file of this slot that could not be renamed stays;
        // writing over it would lose the results it holds.
        if (recovered.last().listFile.isEmpty()) {
            m_lock.reset();
            m_lockError = QStringLiteral("súbor \"%1\" z predchádzajúceho behu zostal na mieste")
                              .arg(QDir::toNativeSeparators(folder.filePath(name)));
        }
    }
    return recovered;
}

QString SessionJournal::write(const QByteArray &bytes)
{
    if (m_finished)
        return QString();
    if (!m_begun)
        begin(QDir::current());
    if (!m_lock)
        return m_lockError;
    return ListFile::write(filePath(), bytes);
}

void SessionJournal::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_lock) {
        QFile::remove(filePath());
        m_lock.reset(); // removes the lock file
    }
}

QString SessionJournal::filePath() const
{
    if (!m_lock)
        return QString();
    return QDir(m_folder).filePath(sessionFileName(m_slot));
}
