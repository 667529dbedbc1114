#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// Opens a file for reading while other programs may read it but not write
// it, where the system has such share modes.
namespace SharedRead {
// On failure returns false and puts the system's reason into error.
bool open(QFile &file, const QString &fileName, QString &error);

enum class Status
{
    Read,
    TooBig,
    Failed
};

// Reads a regular file whole, opened as above, keeping at most limit bytes.
// Pipes and devices are refused: reading them could wait or run forever.
// Read: bytes holds the file and size its length. TooBig: size is the
// file's size, found before reading or after it grew past the limit while
// being read. Failed: error holds the reason. bytes is empty unless Read.
Status readAll(const QString &fileName, qint64 limit, QByteArray &bytes, qint64 &size,
               QString &error);
} // namespace SharedRead
