#pragma once

#include "questions/questionlines.h"

#include <QByteArray>
#include <QDir>
#include <QList>
#include <QString>

#include <array>

// One question as a teacher writes it: the texts and which answer is right.
struct QuestionEntry
{
    QString text;
    std::array<QString, 4> answers;
    int correct = 0; // 1 to 4; 0 when none is chosen

    friend bool operator==(const QuestionEntry &a, const QuestionEntry &b)
    {
        return a.text == b.text && a.answers == b.answers && a.correct == b.correct;
    }
};

// Question sets written in the station's own format, and read back for
// editing.
namespace QuestionSetFile {

// A text as a field of a question file holds it. The format has no quoting:
// a ';' would end the field, so it is written as U+037E, the character that
// Unicode holds canonically equal to ';' and that fonts draw alike; a line
// break would end the question, so it becomes a space. A lone surrogate
// (which UTF-8 cannot hold) becomes U+FFFD; U+FEFF, a byte-order mark left
// in a text, is invisible and would be taken for a mark at a field's start,
// so it goes. Everything else stays.
QString fieldText(const QString &text);

// The whole file: UTF-8 with a byte-order mark (a spreadsheet opens it with
// its diacritics), CR LF line ends, the set's name on the title line and one
// line per question.
QByteArray bytes(const QString &name, const QList<QuestionEntry> &questions);
// One question's line of that file, without its line end.
QByteArray line(const QuestionEntry &question);
// Why the station would not load a file of these bytes (the whole file, or
// the set's name or a question on a line too long for it to read), in
// Slovak; empty when it would.
QString sizeRefusal(const QByteArray &bytes);

// The part of a file name question_<base>.csv made from a set's name:
// letters without their accents, digits and '_', at most 40 characters;
// "okruh" when nothing is left. Never a path.
QString baseName(const QString &name);
inline QString fileName(const QString &base)
{
    return QStringLiteral("question_") + base + QStringLiteral(".csv");
}
// question_<base>.csv, or question_<base>_2.csv ... when an entry of any kind
// stands at the name.
QString freeFileName(const QDir &folder, const QString &base);
// The base of that name: base, or base_2 ...
QString freeBase(const QDir &folder, const QString &base);

// A field's text: UTF-8 when it is valid UTF-8, otherwise Windows-1250, as a
// set saved by a Slovak Windows program is.
QString fieldFromBytes(const QByteArray &field);
// The set's name and its questions, as an editor shows them; blank lines are
// left out, a correct answer outside 1 to 4 is none.
void fromLines(const QuestionLines &lines, QString &name, QList<QuestionEntry> &questions);

// Each returns an empty string on success, otherwise a Slovak text that names
// the file and the reason. The bytes reach the disk in a temporary file
// beside the target, which takes the target's name only once complete and
// synced; no link is followed. writeNew never replaces an entry that stands
// at the name; replace does, after the operator agreed.
QString writeNew(const QString &path, const QByteArray &bytes);
QString replace(const QString &path, const QByteArray &bytes);

} // namespace QuestionSetFile
