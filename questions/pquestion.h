#pragma once

#include "questions/questionlines.h"

#include <QByteArray>
#include <QString>

#include <array>

// One loaded question set: a question file held as its lines.
struct pQuestion
{
    bool Loaded = false;
    QString FileName;
    bool Checked = false;
    QuestionLines Strings; // line 0 is the title line
    qint32 Pointer = 0;    // next question line to ask, 1 .. Count - 1
    qint32 Count = 0;      // number of lines, title line included
    qint32 Tag = 0;        // index of the set's entry in QuestionCheckList
    QByteArray Name;       // first field of the title line
};

constexpr int QuestionSlotCount = 100;

// The table of question sets; entry k of the window's check list is slot k.
using QuestionSets = std::array<pQuestion, QuestionSlotCount>;

// Takes the set of slot out of sets (the operator's "Odstrániť zo
// zoznamu"): the sets above it move one slot down with all they hold, their
// positions included, so that entry k of the check list stays slot k once
// that entry goes too; their Tags follow. The last slot becomes empty.
// False, and nothing changes, for a slot that holds no set.
bool RemoveQuestionSet(QuestionSets &sets, int slot);
