#pragma once

#include "questions/questionsetfile.h"
#include "questions/textencoding.h"

#include <QList>
#include <QString>
#include <QStringList>

// Questions kept in the forms teachers already have: a spreadsheet saved as
// CSV, Moodle's Aiken format and the multiple-choice questions of Moodle's
// GIFT format. Each reader takes what it can as questions with four answers
// and one correct answer, and names every other question with its line and
// the reason.
namespace QuestionImport {

enum class Format
{
    Automatic, // the format that gives the most questions
    Spreadsheet,
    Aiken,
    Gift
};

struct Question
{
    QuestionEntry entry;
    int line = 0; // where the question starts in the file, from 1
};

struct Refusal
{
    int line = 0;
    QString reason;
};

struct Result
{
    Format format = Format::Spreadsheet;
    TextEncoding::Encoding encoding = TextEncoding::Encoding::Utf8;
    QChar separator; // of a spreadsheet
    QString title;   // the set's name as the file gives it; may be empty
    QList<Question> questions;
    QList<Refusal> refused;
    QStringList notes; // what was read besides questions ("riadok 1: hlavička tabuľky")

    // "tabuľka CSV, oddeľovač „,“, kódovanie Windows-1250".
    QString description() const;
};

// The largest file imported: a UTF-16 file of a full set is twice its size.
constexpr qint64 MaxBytes = 16 * 1024 * 1024;

// Reads a whole file (others may read it meanwhile); false with the reason in
// Slovak when it cannot, or when it is larger than MaxBytes.
bool readFile(const QString &path, QByteArray &bytes, QString &error);

// fileName only helps to tell the format when two give as many questions
// (.gift, .txt, .csv), and gives the title when the file has none.
Result fromBytes(const QByteArray &bytes, const QString &fileName = QString(),
                 Format format = Format::Automatic);
Result fromText(const QString &text, TextEncoding::Encoding encoding,
                const QString &fileName = QString(), Format format = Format::Automatic);

Result readSpreadsheet(const QString &text);
Result readAiken(const QString &text);
Result readGift(const QString &text);

QString formatName(Format format);

// Puts each question's answers in an order of its own, the same for the same
// question every time and on every system: a GIFT author writes the right
// answer first, and the game would have it on panel A every time.
void shuffleAnswers(QList<Question> &questions);

// A question's text or an answer read from a file: line breaks and runs of
// blanks as one space, nothing around it.
QString simplified(const QString &text);
// The lines of a text, whichever of CR LF, LF or CR ends them.
QStringList linesOf(const QString &text);

} // namespace QuestionImport
