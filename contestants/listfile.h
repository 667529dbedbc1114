#pragma once

#include <QByteArray>
#include <QString>

// Writing a contestants list file.
namespace ListFile {

// Writes bytes to fileName and reports success only once every byte is on
// the disk. The new content goes into a temporary file next to the target,
// which replaces the target only when complete; a failure leaves an earlier
// file of that name as it was. A folder that cannot take the temporary file
// but holds a writable target gets the target rewritten in place, and its old
// content back if that fails.
//
// Returns an empty string on success, otherwise a text for the operator that
// names the file and the system's reason.
QString write(const QString &fileName, const QByteArray &bytes);

} // namespace ListFile
