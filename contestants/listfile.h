#pragma once

#include <QByteArray>
#include <QString>

// Writing a contestants list file.
//
// Both writes report success only once every byte is on the disk. The new
// content goes into a temporary file next to the target (the target's name
// and six random letters), which takes the target's name only when complete
// and synced; the folder is synced after. A failure leaves an earlier file of
// that name as it was. No write goes through a link or into a pipe or a
// device: such an entry at the name is refused.
//
// Each returns an empty string on success, otherwise a text for the operator
// that names the file and the reason.
namespace ListFile {

// Writes bytes to fileName, replacing a file of that name (the operator
// asked for it). A folder that takes no temporary file but holds an own
// list that the new one only extends gets the new rows appended in place; a
// rewrite in place could leave old and new content mixed after a power cut,
// so anything else is refused there and the old file stays as it was.
//
// When another program holds fileName open so that it cannot be replaced
// now (on Windows), the error says so. With heldTemp the new content is not
// given up then: it stays, complete and synced, in its temporary file, whose
// path goes into *heldTemp; the caller renames it over fileName later or
// removes it.
QString write(const QString &fileName, const QByteArray &bytes, QString *heldTemp = nullptr);

// Writes bytes under fileName without ever replacing anything: when an entry
// of any kind stands at that name, or appears there before the file is
// complete, the next free name of ListFileName::nextFree is taken instead.
// fileName tells the name used.
QString writeNew(QString &fileName, const QByteArray &bytes);

// The texts of a file that cannot be made, and of one that cannot be
// written, with the file as the operator sees it and the system's reason.
QString cannotCreate(const QString &shownName, const QString &reason);
QString cannotWrite(const QString &shownName, const QString &reason);

} // namespace ListFile
