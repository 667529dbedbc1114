#pragma once

#include "contestants/contestantsmodel.h"

#include <QList>
#include <QString>

#include <optional>

// A class the ranking can be narrowed to. A class is a class of one school:
// the 5.A of two schools are two classes, and a class prize ranks only one
// of them, so a choice always carries its school.
struct ClassChoice
{
    QString className;
    QString school;
    // How a list of choices names it: the class, and its school as well
    // where the list has the class's name more than once ("5.A – ZŠ
    // Hlboká 12"). Empty names read "(bez triedy)", "(bez školy)".
    QString text;

    friend bool operator==(const ClassChoice &a, const ClassChoice &b)
    {
        return a.className == b.className && a.school == b.school;
    }
};

namespace ClassChoices {

// The classes of the rows: of one school, or of every school (nullopt),
// each once, in Slovak alphabetical order by class and then school.
QList<ClassChoice> of(const QList<ContestantRow> &rows, const std::optional<QString> &school);

// What an empty school or class is called in a list.
QString blankSchool();
QString blankClass();

} // namespace ClassChoices
