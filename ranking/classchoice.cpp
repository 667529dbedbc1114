/*
 * Reduces the contestants' rows to distinct pairs of class and school, sorts them, and only then
 * words each one, since the wording depends on which class names the whole list repeats.
 */
#include "ranking/classchoice.h"

#include "ranking/plaintext.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace ClassChoices {

QString blankSchool()
{
    return QStringLiteral("(bez školy)");
}

QString blankClass()
{
    return QStringLiteral("(bez triedy)");
}

QList<ClassChoice> of(const QList<ContestantRow> &rows, const std::optional<QString> &school)
{
    QList<ClassChoice> choices;
    QSet<QPair<QString, QString>> seen;
    for (const ContestantRow &r : rows) {
        // An empty school is a filter too: it keeps just the rows without a school, while nullopt
        // keeps every row.
        if (school && r.school != *school)
            continue;
        if (seen.contains({r.className, r.school}))
            continue;
        seen.insert({r.className, r.school});
        choices.append({r.className, r.school, QString()});
    }
    QCollator collator{QLocale(QLocale::Slovak, QLocale::Slovakia)};
    // Digits compare as numbers, so 2.A comes before 10.A.
    collator.setNumericMode(true);
    std::sort(choices.begin(), choices.end(), [&](const ClassChoice &a, const ClassChoice &b) {
        if (const int c = collator.compare(a.className, b.className))
            return c < 0;
        return collator.compare(a.school, b.school) < 0;
    });
    QHash<QString, int> named;
    for (const ClassChoice &c : std::as_const(choices))
        ++named[c.className];
    for (ClassChoice &c : choices) {
        // Only the shown text is cleaned; className and school stay as registered, so they still
        // compare equal to the rows' own.
        c.text = c.className.isEmpty() ? blankClass() : PlainText::oneLine(c.className);
        // Two schools with a 5.A give a count of 2, and both entries get their school.
        if (named.value(c.className) > 1)
            c.text += QStringLiteral(" – ") +
                      (c.school.isEmpty() ? blankSchool() : PlainText::oneLine(c.school));
    }
    return choices;
}

} // namespace ClassChoices
