#pragma once

#include "platform/safefile.h"

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QTimer;

// The running list of a session: after every finished game the whole
// contestants table is written to a session file in the working folder, so
// that a crash, a kill or a power cut loses no result. A normal close removes
// the file once the list file is written.
//
// A session file found at start-up belongs to a run that did not end
// normally: it is kept as a list file, under the name the close would have
// given it when that file was last written. It stays where it is until a
// complete, synced list file of the same bytes exists, so no failure on the
// way can lose it (one whose rows a list already holds is only removed); what could not be kept is
// tried again after every game and at the next start. A temporary file of a session write that a
// kill stopped before its rename is kept as well when it holds rows the session file lacks.
//
// The start also removes what saves of the station's own files left when a
// kill stopped them between their temporary file and its rename, once such
// a file is old enough not to be another station's that writes it now.
//
// A lock file beside each session file tells a running station from one that
// is gone, so that stations started in one folder keep to their own files. An
// entry under one of these names that is not the station's own regular file
// (a link, a pipe, a device, another user's file) is never opened, written,
// renamed or removed: the station says so and takes the next slot. A lock
// taken on another computer is not stolen either: the operator is told whose
// it is.
//
// A day kept at start-up may go on (settle): until the operator has
// answered, its session file stays beside the kept list, so that a station
// that stops again meanwhile, or right after the answer, offers the same day
// at its next start. A session file that another program holds open so
// that it cannot be replaced (on Windows) is written again on a short timer
// while the new content waits, complete, in its temporary file.
class SessionJournal : public QObject
{
    Q_OBJECT

public:
    // What became of an entry that a run left behind.
    struct Recovered
    {
        enum Outcome
        {
            Kept,        // now the list file listFile
            AlreadyKept, // listFile held its bytes already; the entry was removed
            Failed,      // stays where it is; error says why
            LeftAlone,   // not the station's own file; error says what it is
            OtherHost    // belongs to a station on the computer host
        };
        Outcome outcome = Failed;
        QString sessionFile; // as it was found
        QString listFile;    // the list file that holds it
        QString error;       // why not, or what went wrong after it was kept
        QString host;        // OtherHost: the computer's name
        QString lockFile;    // OtherHost: the lock that says so
        // listFile holds the table of a day that the operator may go on
        // with (see settle).
        bool continuable = false;
        bool stays = false; // the entry stays where it is until settle

        // The status log's line for it.
        QString line() const;
    };

    explicit SessionJournal(QObject *parent = nullptr);
    ~SessionJournal() override;
    SessionJournal(const SessionJournal &) = delete;
    SessionJournal &operator=(const SessionJournal &) = delete;

    // Keeps what earlier runs left in folder and takes a session file of its
    // own. Only the first call does anything.
    QList<Recovered> begin(const QDir &folder);
    bool isBegun() const { return m_begun; }

    // The operator's answer about the days that begin kept: listFile (a
    // continuable list, by name or path) is the day that goes on, an empty
    // one means none. Called before that day's rows come into the table. The
    // session file of the day that goes on becomes this run's, already
    // holding its rows; the others go. The first write settles with none.
    void settle(const QString &listFile = QString());

    // Writes the whole list into the session file, on the disk before it
    // returns. Tries again first what could not be kept or taken before.
    // Returns an empty string on success, otherwise a text that names the
    // file and the reason.
    QString write(const QByteArray &bytes);

    // Whether the last write waits for another program to let go of the
    // session file.
    bool isHeld() const { return !m_heldTemp.isEmpty(); }
    // Tries that write again now; the timer does so every RetryMsecs.
    // Tells the outcome through retried.
    void retryHeld();
    static constexpr int RetryMsecs = 500;

    // The list is safe elsewhere: removes the session file and releases the
    // locks. Nothing is written after this. Returns why the session file
    // could not be removed, or an empty string.
    QString finish();

    // The session file's full path; empty before begin or without a slot.
    QString filePath() const;

    // The status log's lines since the last call: what was kept, what was
    // left alone and why, where the session file went.
    QStringList takeLines();

    // What the operator must see while it lasts, one line per matter: a
    // session file that cannot be written, one left by an earlier run that
    // could not be kept. Empty when all is well.
    QString problem() const;

    // "ZoznamZiakov_priebezny.csv" for the first station in a folder,
    // "ZoznamZiakov_priebezny_N.csv" for the Nth.
    static QString sessionFileName(int slot);
    static QString lockFileName(int slot);

signals:
    // A held write was tried again: error is empty once the session file
    // holds the table, otherwise the text write would have returned.
    void retried(const QString &error);

private:
    enum class Take
    {
        Taken,
        Busy,
        NotOurs,
        OtherHost,
        Failed
    };
    Take takeLock(int slot, SafeFile::Lock &lock, QString &detail, bool *closed = nullptr) const;
    QByteArray lockContent(bool closed) const;
    bool lockAndRecover(int slot, QList<Recovered> &results, bool quiet);
    bool recoverSlot(int slot, QList<Recovered> &results, bool hold);
    Recovered keepAsList(const QString &name, const QByteArray &bytes, bool removeAfter);
    QString listHolding(const QByteArray &bytes, const QDateTime &written) const;
    void removeStaleTemps();
    void closeHeldDays();
    QString closeSlot(int slot, SafeFile::Lock &lock);
    void dropHeldTemp();
    QStringList tempsOf(int slot) const;
    bool chooseSlot();
    void retryPending();
    QString path(const QString &name) const;

    QString m_folder;
    QString m_host;
    int m_slot = 0;
    SafeFile::Lock m_lock;
    // Slots whose left-overs are not kept yet, with their lock if held.
    QMap<int, SafeFile::Lock> m_pending;
    // Slots of days kept at start whose session files wait for settle, with
    // their lock and the lists that hold their day.
    struct HeldDay
    {
        SafeFile::Lock lock;
        QStringList lists;
    };
    QMap<int, HeldDay> m_held;
    bool m_settled = false;
    QString m_heldTemp; // the newest table while another program holds the session file
    QTimer *m_retry = nullptr;
    QMap<int, QString> m_pendingProblem;
    QSet<int> m_refused; // entries not the station's own stand there
    QStringList m_lines;
    QString m_lockError;
    QString m_writeError;
    bool m_begun = false;
    bool m_finished = false;
};
