#pragma once

#include "questions/questionlines.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// What a question set holds that a game cannot play, or that looks like a
// spreadsheet exported with other settings than the station reads. The check
// reads the lines as the station does and changes nothing: it tells the
// operator, and a set with a mistake is loaded but not ticked.
namespace QuestionCheck {

enum class LineState
{
    Playable,
    Blank,     // nothing but spaces and ';': the game skips it, no mistake
    Unplayable // the game skips it, and the check reports it
};

struct Verdict
{
    LineState state = LineState::Playable;
    // Why the line cannot be played, or what looks wrong with a playable
    // one; in Slovak, without the line number.
    QString reason;
    // The mistake is one that comes from a spreadsheet's export settings
    // (commas, tabs, Windows-1250, quoting, a header row): the import reads
    // such a file as it is.
    bool fromSpreadsheet = false;
};

// A question line (any line after the title line).
Verdict checkQuestionLine(const QByteArray &line);
inline LineState lineState(const QByteArray &line)
{
    return checkQuestionLine(line).state;
}
// The title line: a reason when it looks like a question or a header row
// rather than the set's name, otherwise an empty one. Commas or tabs in it
// tell of a file exported with them only when its questions are not
// separated by ';' (semicolonSet false): "Zlomky, časť 1, 2, 3, 4" is a
// name.
Verdict checkTitleLine(const QByteArray &line, bool semicolonSet = false);

// A row of a spreadsheet's column titles ("Otázka;Odpoveď A;…;Správna"):
// the first field names the question, and further ones the answers or the
// correct answer.
bool isHeaderRow(const QStringList &fields);

struct Problem
{
    qsizetype line = -1; // index in the set (0 the title line); -1 the whole set
    bool unplayable = false;
    QString text;
};

struct Report
{
    qsizetype questions = 0; // question lines that are not blank
    qsizetype playable = 0;
    qsizetype problemCount = 0;
    // The first MaxListed problems, in line order.
    QList<Problem> problems;
    bool fromSpreadsheet = false; // some problem is one the import mends
    bool tickable() const { return problemCount == 0; }
};

// A status log takes this many problems of one set, then a count.
constexpr int MaxListed = 10;

Report checkSet(const QuestionLines &lines);

// The status line of a problem: "Súbor F, riadok 5 (otázka č. 4): …".
QString problemLine(const QString &fileName, const Problem &problem);

} // namespace QuestionCheck
