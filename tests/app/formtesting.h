#pragma once

#include "app/tbform.h"
#include "util/clock.h"

#include <QTableWidget>

// Helpers shared by the window's tests.

// A clock that stands still until a test moves it.
class ManualClock : public Clock
{
public:
    qint64 msecs = 1000;
    QDateTime local = QDateTime(QDate(2024, 5, 17), QTime(10, 30));
    qint64 monotonicMsecs() const override { return msecs; }
    QDateTime localDateTime() const override { return local; }
};

// The cells of one contestant row of the table; "<none>" for a cell that
// was never filled.
inline QStringList PersonRow(const TbForm &form, int row)
{
    QStringList cells;
    for (int c = 0; c < form.PersonTable->columnCount(); ++c) {
        const QTableWidgetItem *item = form.PersonTable->item(row, c);
        cells.append(item ? item->text() : QStringLiteral("<none>"));
    }
    return cells;
}
