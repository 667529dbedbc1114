#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

// File operations for the station's own files in a working folder that other
// users may share (a school's shared drive, a world-writable classroom
// folder). Nothing is followed through a link, no special file is opened (a
// pipe would block, a device could do anything), a file of another user is
// never taken for the station's own, and a new file is made only where no
// entry stands, so that an entry planted under a name the station uses can
// neither redirect its writes nor receive its data.
namespace SafeFile {

// What stands at a path, the entry itself, a link not followed.
enum class Kind
{
    Missing,
    OwnFile,     // a regular file of this user
    ForeignFile, // a regular file of another user
    Link,        // a symbolic link (on Windows any reparse point)
    Folder,
    Special, // a pipe, a socket or a device
    Unknown  // the system could not tell
};

enum class Status
{
    Ok,
    Taken,       // an entry already stands at the name
    Denied,      // the folder or file takes no such change (permissions, read-only)
    Unsupported, // the file system cannot do it (hard links on FAT, say)
    Held,        // another program holds the file open, so it cannot be replaced or removed now
                 // (Windows: a spreadsheet, a backup, a virus scan)
    Failed
};

Kind kindOf(const QString &path, QString *error = nullptr);

// The kind as the operator reads it, completing "Súbor X ...".
QString describe(Kind kind);

// Creates path as a new regular file and opens it for reading and writing;
// Taken when any entry stands there, a dangling link included.
Status createNew(QFile &file, const QString &path, QString &error);

// Opens an existing regular file of this user: never through a link, never
// waiting on a pipe. mode is ReadOnly, WriteOnly or ReadWrite; the file is
// unbuffered.
Status openOwn(QFile &file, const QString &path, QIODevice::OpenMode mode, QString &error);

// Renames from to to only while nothing stands at to (Taken otherwise).
Status renameNew(const QString &from, const QString &to, QString &error);

// Renames from to to, replacing the entry at to itself: a link there is
// replaced, never followed. Held while another program has it open in a way
// that keeps it from being replaced; error then says so.
Status renameOver(const QString &from, const QString &to, QString &error);

// Gives the file from the second name to; Taken when anything stands at to,
// Unsupported where the file system has no such links.
Status link(const QString &from, const QString &to, QString &error);

// Removes the entry at path (a link itself, never its target). Held as for
// renameOver.
Status remove(const QString &path, QString &error);

// The reason given with Held.
QString heldReason();

// How many names the open file has (hard links); 0 when the system cannot
// tell.
int nameCount(const QFileDevice &file);

// A name beside target for a temporary file: target's name, a full stop and
// six random letters. Nothing checks that it is free.
QString tempName(const QString &target);

// Writes bytes into a new file under a tempName of target, syncs and closes
// it; temp tells its name. On a
// failure after the file was made, created is true and the file is gone
// again. Taken when a hundred names were taken.
Status writeTemp(const QString &target, const QByteArray &bytes, QString &temp, QString &error,
                 bool &created);

// ---- lock files
// A lock is an own regular file held open with the system's lock on it, so
// that it is released when its process ends, however it ends.
enum class LockStatus
{
    Locked,   // held by this process now
    Unlocked, // opened, but the file system keeps no locks: content decides
    Busy,     // a running process holds it
    NotAFile, // the entry is not an own regular file; kind says what it is
    Failed
};

struct Lock
{
    qintptr handle = -1;
    QString path;
    bool isValid() const { return handle != -1; }
};

// Takes the lock file at path, creating it when missing. content gets what
// it held before.
LockStatus lock(const QString &path, Lock &lock, QByteArray &content, Kind &kind, QString &error);

// Replaces the lock file's content.
bool setLockContent(const Lock &lock, const QByteArray &content, QString &error);

// Releases the lock; removes its file when remove is true and the file is
// still the one that was locked.
void unlock(Lock &lock, bool remove);

// Whether a process of that id runs on this machine.
bool processRunning(qint64 pid);

} // namespace SafeFile
