#include "app/tbform.h"

#include "app/messagebox.h"
#include "contestants/csvwriter.h"
#include "contestants/listfile.h"
#include "contestants/listfilename.h"
#include "util/clock.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

// The header line from the column titles, then every contestant row.
QList<QStringList> tableRows(const QTableWidget *table)
{
    QList<QStringList> rows;
    if (table->columnCount() == 0)
        return rows;
    QStringList titles;
    for (int c = 0; c < table->columnCount(); ++c) {
        const QTableWidgetItem *title = table->horizontalHeaderItem(c);
        titles.append(title ? title->text() : QString());
    }
    rows.append(titles);
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c) {
            const QTableWidgetItem *cell = table->item(r, c);
            cells.append(cell ? cell->text() : QString());
        }
        rows.append(cells);
    }
    return rows;
}

} // namespace

void TbForm::connectContestantHandlers()
{
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(SaveBtn); });
}

void TbForm::SaveBtnClick(QObject *)
{
    if (MySaveDialog->exec() != QDialog::Accepted)
        return;
    const QString fileName = MySaveDialog->selectedFiles().value(0);
    if (fileName.isEmpty())
        return;
    const QString error = ListFile::write(fileName, CsvWriter::document(tableRows(PersonTable)));
    if (!error.isEmpty())
        MessageBox::error(this, error);
}

void TbForm::AppendContestantRow(int points, qint64 tenths)
{
    // The title row counts as row 0, so the new row's number is the table's
    // row count after the append.
    const int row = PersonTable->rowCount();
    PersonTable->setRowCount(row + 1);
    const QString cells[] = {QString::number(row + 1),  QString::number(points),
                             QString::number(tenths),   InputName->text(),
                             InputClass->currentText(), InputAddress->currentText(),
                             InputEmail->text()};
    for (int c = 0; c < 7 && c < PersonTable->columnCount(); ++c) {
        auto *item = new QTableWidgetItem(cells[c]);
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        PersonTable->setItem(row, c, item);
    }
}

bool TbForm::SaveContestantsOnClose()
{
    // The generated name can come again on another day: an existing list is
    // kept and this one takes the next free name.
    const QString fileName = ListFileName::nextFree(
        QDir::current(), ListFileName::generated(Clock::instance().localDateTime()));
    const QString error = ListFile::write(fileName, CsvWriter::document(tableRows(PersonTable)));
    if (error.isEmpty())
        return true;
    MessageBox::error(this, error);
    return false;
}
