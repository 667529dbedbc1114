#include "app/tbform.h"

#include "app/questiontablefiller.h"
#include "app/usertickdelegate.h"
#include "questions/pcsv.h"
#include "questions/pquestion.h"
#include "questions/questionfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

namespace {

QString tableFullReason()
{
    return QStringLiteral("všetkých %1 miest pre okruhy otázok je obsadených")
        .arg(QuestionSlotCount);
}

// The table's filler lives as its child; see connectQuestionHandlers.
QuestionTableFiller *fillerOf(QTableWidget *table)
{
    return table->findChild<QuestionTableFiller *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

void TbForm::connectQuestionHandlers()
{
    auto *ticks = new UserTickDelegate(QuestionCheckList);
    QuestionCheckList->setItemDelegate(ticks);
    // Checked follows every tick; only the operator's own change is the
    // tick handler (with its log line), a tick set by code is not.
    connect(QuestionCheckList, &QListWidget::itemChanged, this,
            [this, ticks](QListWidgetItem *item) {
                const int row = QuestionCheckList->row(item);
                if (row < 0 || row >= QuestionSlotCount || !QuestionArray[row].Loaded)
                    return;
                if (!ticks->userTicking()) {
                    QuestionArray[row].Checked = item->checkState() == Qt::Checked;
                    return;
                }
                if (QuestionCheckList->currentRow() != row)
                    QuestionCheckList->setCurrentRow(row);
                QuestionCheckListClickCheck(QuestionCheckList);
            });
    new QuestionTableFiller(QuestionTable);
    connect(QuestionCheckList, &QListWidget::currentRowChanged, this,
            [this] { QuestionCheckListClick(QuestionCheckList); });
    connect(LoadQuestionBtn, &QPushButton::clicked, this,
            [this] { LoadQuestionBtnClick(LoadQuestionBtn); });
}

void TbForm::LoadCSV(pCsv &rec, QByteArray MyText)
{
    ::LoadCSV(rec, std::move(MyText));
}

// Slots fill from 0 without gaps and entry k of the check list belongs to
// slot k, so a set may only go into the lowest free slot.
int TbForm::LowestFreeSlot() const
{
    for (int slot = 0; slot < QuestionSlotCount; ++slot) {
        if (!QuestionArray[slot].Loaded)
            return slot;
    }
    return -1;
}

bool TbForm::LoadQuestionSet(const QString &fileName, int slot)
{
    if (slot < 0 || slot >= QuestionSlotCount) {
        Log(QStringLiteral("Súbor ") + fileName + QStringLiteral(" nebol načítaný: ") +
            tableFullReason());
        return false;
    }
    if (QuestionArray[slot].Loaded || slot != QuestionCheckList->count()) {
        Log(QStringLiteral("Súbor %1 nebol načítaný: miesto %2 pre okruh otázok nie je voľné")
                .arg(fileName)
                .arg(slot));
        return false;
    }

    // A file that is refused or cannot be read leaves the slot as it was:
    // free, without lines and entry.
    QuestionLines lines;
    QString error;
    switch (QuestionFile::read(fileName, lines, error)) {
    case QuestionFile::ReadResult::Read:
        break;
    case QuestionFile::ReadResult::Refused:
        Log(QStringLiteral("Súbor ") + fileName + QStringLiteral(" nebol načítaný: ") + error);
        return false;
    case QuestionFile::ReadResult::Failed:
        Log(QStringLiteral("Súbor ") + fileName + QStringLiteral(" sa nepodarilo prečítať: ") +
            error);
        return false;
    }

    pQuestion &set = QuestionArray[slot];
    if (lines.size() < 2) {
        set = pQuestion();
        Log(QStringLiteral("Súbor ") + fileName + QStringLiteral(" bude ignorovaný"));
        return false;
    }

    set.Loaded = true;
    set.Checked = true;
    set.FileName = fileName;
    set.Count = qint32(lines.size());
    set.Strings = std::move(lines);
    set.Pointer = 1;
    pCsv title;
    LoadCSV(title, set.Strings.at(0));
    set.Name = title.p1;

    const QString name = QString::fromUtf8(set.Name);
    Log(QStringLiteral("Načítanie otázok \"") + name + QStringLiteral("\" zo súboru ") + fileName);

    auto *entry = new QListWidgetItem(name);
    entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
    entry->setCheckState(Qt::Checked);
    QuestionCheckList->addItem(entry);
    set.Tag = QuestionCheckList->row(entry);
    return true;
}

void TbForm::LoadQuestionBtnClick(QObject *)
{
    if (LowestFreeSlot() < 0) {
        Log(QStringLiteral("Ďalší okruh otázok nemožno načítať: ") + tableFullReason());
        return;
    }
    const QPointer<TbForm> self(this);
    if (MyOpenDialog->exec() != QDialog::Accepted || !self)
        return;
    const QStringList chosen = MyOpenDialog->selectedFiles();
    if (chosen.isEmpty() || !QFileInfo::exists(chosen.first()))
        return;
    const QString fileName = QDir::toNativeSeparators(chosen.first());
    // Taken only now: the start-up scan may have filled slots while the
    // dialog was open.
    LoadQuestionSet(fileName, LowestFreeSlot());
}

// The grid's title row is its horizontal header, so the set's title line is
// not a table row: line i of the set (i >= 1) is table row i - 1, and column 0
// shows i, the number the game gives the question. Long sets are filled as
// they scroll into view.
void TbForm::QuestionCheckListClick(QObject *)
{
    const int k = QuestionCheckList->currentRow();
    if (k < 0 || k >= QuestionSlotCount)
        return;
    const pQuestion &set = QuestionArray[k];
    if (set.Count <= 1)
        return;

    fillerOf(QuestionTable)->show(set);
}

void TbForm::QuestionCheckListClickCheck(QObject *)
{
    const int k = QuestionCheckList->currentRow();
    if (k < 0 || k >= QuestionSlotCount || !QuestionArray[k].Loaded)
        return;
    pQuestion &set = QuestionArray[k];
    set.Checked = QuestionCheckList->item(k)->checkState() == Qt::Checked;
    Log(QStringLiteral("Kniznica ") + QString::fromUtf8(set.Name) +
        (set.Checked ? QStringLiteral(" sa používa.") : QStringLiteral(" sa nepoužíva.")));
}

// At start-up: every question_*.csv of the working directory, each into the
// lowest free slot (the same rule as the open dialog, which may run in
// between). One file that cannot be read does not stop the others.
void TbForm::ScanQuestionFiles()
{
    // Slots of sets already listed stay with their entries.
    for (int slot = QuestionCheckList->count(); slot < QuestionSlotCount; ++slot)
        QuestionArray[slot] = pQuestion();

    // A name that stops existing in between, or a dangling link, is skipped
    // below.
    const QStringList names = QuestionFile::namesIn(QDir::current());
    // The window may go while messages are handled.
    const QPointer<TbForm> self(this);
    for (const QString &name : names) {
        const QFileInfo info(name);
        // A full table refuses the file with its own line.
        if (!info.isDir() && info.exists())
            LoadQuestionSet(name, LowestFreeSlot());
        QCoreApplication::processEvents();
        if (!self)
            return;
    }
}
