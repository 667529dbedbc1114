#pragma once

#include <QFile>
#include <QString>

// Opens a file for reading while other programs may read it but not write
// it, where the system has such share modes.
namespace SharedRead {
// On failure returns false and puts the system's reason into error.
bool open(QFile &file, const QString &fileName, QString &error);
} // namespace SharedRead
