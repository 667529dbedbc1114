#pragma once

// What the import's tests compare: questions and refusals as short lines.

#include "questionimport/questionimport.h"

#include <QList>
#include <QStringList>

// A question as the tests' tables write it: "text|A|B|C|D|correct".
inline QString shown(const QuestionEntry &q)
{
    return QStringList{q.text,       q.answers[0], q.answers[1],
                       q.answers[2], q.answers[3], QString::number(q.correct)}
        .join(QLatin1Char('|'));
}

// "line:text|A|B|C|D|correct" for each question taken.
inline QStringList shown(const QuestionImport::Result &result)
{
    QStringList out;
    for (const QuestionImport::Question &q : result.questions)
        out << QString::number(q.line) + QLatin1Char(':') + shown(q.entry);
    return out;
}

// "line:reason" for each refusal.
inline QStringList refusals(const QuestionImport::Result &result)
{
    QStringList out;
    for (const QuestionImport::Refusal &r : result.refused)
        out << QString::number(r.line) + QLatin1Char(':') + r.reason;
    return out;
}
