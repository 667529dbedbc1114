#pragma once

#include <QFileDevice>
#include <QString>

// Getting written bytes onto the disk itself, not just into the system's
// cache, so that a power cut right after a save cannot undo it.
namespace FileSync {

// Syncs an open file's data. On failure returns false and puts the system's
// reason into error: some file systems only find out then that the disk is
// full.
bool file(QFileDevice &file, QString &error);

// Syncs a folder's entries, so that a file renamed into it or removed from it
// stays so. A file system that cannot sync a folder at all counts as synced;
// an error of one that can (an I/O error, say) returns false with the reason
// in error. On Windows the renames themselves are written through.
bool folder(const QString &path, QString *error = nullptr);

} // namespace FileSync
