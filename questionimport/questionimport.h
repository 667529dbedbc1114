#pragma once

#include "questions/questionsetfile.h"
#include "questions/textencoding.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

// Questions kept in the forms teachers already have: a spreadsheet (saved
// as CSV, or an .xlsx or .ods workbook as it is), Moodle's Aiken and GIFT
// formats and Moodle XML. Each reader takes what it can as questions with
// four answers and one correct answer, and names every other question with
// its line and the reason. A row is taken only when every part of it is
// accounted for: a guess never becomes a question played with a wrong
// answer.
namespace QuestionImport {

enum class Format
{
    Automatic, // the reader that finds the most questions
    Spreadsheet,
    Aiken,
    Gift,
    MoodleXml
};

// What holds a spreadsheet's rows.
enum class Container
{
    Text, // CSV
    Xlsx,
    Ods
};

struct Question
{
    QuestionEntry entry;
    int line = 0; // where the question starts in the file (a sheet's row), from 1
};

struct Refusal
{
    int line = 0;
    QString reason;
    QString text; // the start of what the file has there, as one line
};

struct Result
{
    Format format = Format::Spreadsheet;
    Container container = Container::Text;
    TextEncoding::Encoding encoding = TextEncoding::Encoding::Utf8;
    QChar separator; // of a CSV file
    QString sheet;   // of a workbook: the name of the sheet read
    QString title;   // the set's name as the file gives it; may be empty
    QList<Question> questions;
    QList<Refusal> refused;
    QStringList notes; // what was read besides questions ("riadok 1: hlavička tabuľky")
    // Not empty when the file as a whole is refused, and then there are no
    // questions: what the file seems to be, in Slovak ("zoznam súťažiacich
    // stanice, nie otázky").
    QString verdict;

    // "tabuľka CSV, oddeľovač „,“, kódovanie Windows-1250".
    QString description() const;
};

// The largest file imported: a UTF-16 file of a full set is twice its size.
constexpr qint64 MaxBytes = 16 * 1024 * 1024;

// Reads a whole file (others may read it meanwhile); false with the reason in
// Slovak when it cannot, or when it is larger than MaxBytes.
bool readFile(const QString &path, QByteArray &bytes, QString &error);

// The members of a zip archive (an .xlsx or .ods workbook is one). The core
// has no zip reader of its own; the program hands it one.
class Archive
{
public:
    virtual ~Archive() = default;
    virtual bool contains(const QString &member) const = 0;
    // The member unpacked; false with the reason in Slovak when it is
    // missing, larger than limit unpacked, or cannot be unpacked.
    virtual bool read(const QString &member, qint64 limit, QByteArray &data,
                      QString &error) const = 0;
};
// Opens bytes as a zip archive; nullptr when they are none it can read.
using ArchiveOpener = std::unique_ptr<Archive> (*)(const QByteArray &bytes);

// fileName helps to tell the format when the content does not (.gift, .txt,
// .csv, .xml), and gives the title when the file has none. Without an
// opener a workbook is refused with the reason.
Result fromBytes(const QByteArray &bytes, const QString &fileName = QString(),
                 Format format = Format::Automatic, ArchiveOpener openArchive = nullptr);
Result fromText(const QString &text, TextEncoding::Encoding encoding,
                const QString &fileName = QString(), Format format = Format::Automatic);

// The readers themselves, on a text as it is. fromBytes and fromText add
// what holds for every reader: the station's own check of every question
// written, and the judgement of the file as a whole.
Result readSpreadsheet(const QString &text);
Result readAiken(const QString &text);
Result readGift(const QString &text);
Result readMoodleXml(const QByteArray &bytes);
// The first sheet of a workbook.
Result readWorkbook(const Archive &archive, Container container);

QString formatName(Format format);

// Whether the operator is offered the answers shuffled: GIFT and Moodle XML
// are written with the right answer first, and Moodle shuffles them.
bool shuffledByDefault(const Result &result);
// Puts each question's answers in an order of its own, the same for the same
// question every time and on every system: a GIFT author writes the right
// answer first, and the game would have it on panel A every time.
void shuffleAnswers(QList<Question> &questions);
// The questions as written into a set, their answers shuffled or not.
QList<QuestionEntry> entries(const Result &result, bool shuffled);

// A question's text or an answer read from a file: line breaks and runs of
// blanks as one space, nothing around it.
QString simplified(const QString &text);
// A refused part's text as the preview shows it: one line, at most some 200
// characters.
QString excerpt(const QString &text);

} // namespace QuestionImport
