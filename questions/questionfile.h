#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QList>
#include <QString>

// Reading a question file into its lines. Lines are kept as bytes, so that
// nothing a file holds is lost or changed: UTF-8 text and text without a
// byte-order mark is taken as it is, UTF-16 is converted to UTF-8.
namespace QuestionFile {

// The text of a whole file as UTF-8 bytes. A byte-order mark (tested in the
// order FF FE, FE FF, EF BB BF) decides the encoding and is dropped; without
// one the bytes are returned unchanged, neither validated nor converted.
QByteArray textFromBytes(QByteArray bytes);

// CR LF, a lone LF and a lone CR each end a line (so LF CR is two breaks);
// a break at the very end starts no further line; nothing is trimmed or
// skipped. Empty text has no lines.
QList<QByteArray> splitLines(QByteArrayView text);

// Reads the file whole (others may read it meanwhile, not write it) and
// splits it. On failure returns false, leaves lines empty and puts the
// system's reason into error.
bool read(const QString &fileName, QList<QByteArray> &lines, QString &error);

// The names of the entries of a folder that can be question files
// ("question_*.csv", hidden and system ones too, no directories), in the
// file system's own order, unsorted: NTFS lists by name, most Linux file
// systems by their own hashing.
QStringList namesIn(const QDir &folder);

} // namespace QuestionFile
