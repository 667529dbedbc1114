#pragma once

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>

#include <memory>

class QLockFile;

// The running list of a session: after every finished game the whole
// contestants table is written to a session file in the working folder, so
// that a crash, a kill or a power cut loses no result. A normal close removes
// the file once the list file is written.
//
// A session file found at start-up belongs to a run that did not end
// normally: it is kept as a list file, under the name the close would have
// given it when that file was last written. A lock file beside each session
// file tells a living run from one that is gone, so that two stations started
// in one folder keep to their own files.
class SessionJournal
{
public:
    // What became of a session file that a run left behind.
    struct Recovered
    {
        QString sessionFile; // as it was found
        QString listFile;    // the list file it became; empty if it could not
        QString error;       // why not, for the operator
    };

    SessionJournal();
    ~SessionJournal();
    SessionJournal(const SessionJournal &) = delete;
    SessionJournal &operator=(const SessionJournal &) = delete;

    // Takes a session file of its own in folder and keeps the ones that
    // earlier runs left there. Only the first call does anything.
    QList<Recovered> begin(const QDir &folder);
    bool isBegun() const { return m_begun; }

    // Writes the whole list into the session file, on the disk before it
    // returns. Returns an empty string on success, otherwise a text that
    // names the file and the reason.
    QString write(const QByteArray &bytes);

    // The list is safe elsewhere: removes the session file and its lock.
    // Nothing is written after this.
    void finish();

    // The session file's full path; empty before begin or without a lock.
    QString filePath() const;

    // "ZoznamZiakov_priebezny.csv" for the first station in a folder,
    // "ZoznamZiakov_priebezny_N.csv" for the Nth.
    static QString sessionFileName(int slot);

private:
    QString m_folder;
    int m_slot = 0;
    std::unique_ptr<QLockFile> m_lock;
    QString m_lockError;
    bool m_begun = false;
    bool m_finished = false;
};
