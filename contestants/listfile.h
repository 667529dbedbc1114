#pragma once

#include <QByteArray>
#include <QString>

// Writing a contestants list file.
namespace ListFile {

// Writes bytes to fileName, replacing a file of that name only once the new
// content is complete on disk. Returns an empty string on success, otherwise
// a text for the operator that names the file and the system's reason.
QString write(const QString &fileName, const QByteArray &bytes);

} // namespace ListFile
