#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDir>
#include <QList>
#include <QString>

#include "questions/questionlines.h"

// Reading a question file into its lines. Lines are kept as bytes, so that
// nothing a file holds is lost or changed: UTF-8 text and text without a
// byte-order mark is taken as it is, UTF-16 is converted to UTF-8.
namespace QuestionFile {

// The text of a whole file as UTF-8 bytes. A byte-order mark (tested in the
// order FF FE, FE FF, EF BB BF) decides the encoding and is dropped; without
// one the bytes are returned unchanged, neither validated nor converted.
QByteArray textFromBytes(QByteArray bytes);

// The largest question file read. 4 MiB hold some 28,000 questions of 150
// bytes, many quiz days' worth, and keep 100 sets at the limit to a few
// hundred MiB; larger files are refused unread, so that a stray video or
// database named question_*.csv cannot exhaust memory.
constexpr qint64 MaxBytes = 4 * 1024 * 1024;
// The longest line taken. A question and its four answers fill a few hundred
// bytes; a line of megabytes is no question, and laying it out on the game
// page, in the question table or in the status log would hold the window up
// for seconds.
constexpr qsizetype MaxLineBytes = 16 * 1024;

// The lines of a text, as QuestionLines splits them.
QList<QByteArray> splitLines(QByteArrayView text);

enum class ReadResult
{
    Read,
    Refused, // too big, or a line too long; error says which, in Slovak
    Failed   // error holds the system's reason
};

// Reads the file whole (others may read it meanwhile, not write it) and
// splits it into lines. Anything but Read leaves lines empty.
ReadResult read(const QString &fileName, QuestionLines &lines, QString &error);

// The names of the entries of a folder that can be question files
// ("question_*.csv", hidden and system ones too, no directories), in the
// file system's own order, unsorted: NTFS lists by name, most Linux file
// systems by their own hashing.
QStringList namesIn(const QDir &folder);

} // namespace QuestionFile
