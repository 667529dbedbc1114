#include "app/tbform.h"

#include "app/iconimagelist.h"
#include "app/questiontablefiller.h"
#include "app/usertickdelegate.h"
#include "questioneditor/importpreviewdialog.h"
#include "questioneditor/questioneditordialog.h"
#include "questionimport/questionimport.h"
#include "questions/pcsv.h"
#include "questions/pquestion.h"
#include "questions/questioncheck.h"
#include "questions/questionfile.h"
#include "questions/questionsetfile.h"

#include <QAction>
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
    connect(ImportQuestionBtn, &QPushButton::clicked, this,
            [this] { ImportQuestionBtnClick(ImportQuestionBtn); });
    connect(EditQuestionSetBtn, &QPushButton::clicked, this,
            [this] { EditQuestionSetBtnClick(EditQuestionSetBtn); });
    connect(NewQuestionSetBtn, &QPushButton::clicked, this,
            [this] { NewQuestionSetBtnClick(NewQuestionSetBtn); });
    buildQuestionSetRemoval();
}

// A set loaded by mistake (a raw spreadsheet export, a test) comes off the
// list from the list's own menu or with Delete; its file stays.
void TbForm::buildQuestionSetRemoval()
{
    auto *remove = new QAction(QStringLiteral("Odstrániť zo zoznamu"), QuestionCheckList);
    remove->setObjectName(QStringLiteral("RemoveQuestionSetAction"));
    remove->setShortcut(QKeySequence::Delete);
    remove->setShortcutContext(Qt::WidgetShortcut);
    QuestionCheckList->addAction(remove);
    QuestionCheckList->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(remove, &QAction::triggered, this,
            [this] { RemoveQuestionSetClick(QuestionCheckList); });
    auto current = [this, remove] { remove->setEnabled(QuestionCheckList->currentRow() >= 0); };
    connect(QuestionCheckList, &QListWidget::currentRowChanged, this, current);
    current();
}

void TbForm::RemoveQuestionSetClick(QObject *)
{
    const int k = QuestionCheckList->currentRow();
    if (k < 0 || k >= QuestionSlotCount || !QuestionArray[k].Loaded)
        return;
    // The game draws from the slots as they stand.
    if (m_game->isRunning()) {
        Log(QStringLiteral("Počas hry sa okruh otázok nedá odstrániť zo zoznamu."));
        return;
    }
    const QString name = QString::fromUtf8(QuestionArray[k].Name);
    const QString file = QuestionArray[k].FileName;
    // The table shows the slots' lines, which move.
    fillerOf(QuestionTable)->clear();
    RemoveQuestionSet(QuestionArray, k);
    delete QuestionCheckList->takeItem(k);
    QuestionCheckListClick(QuestionCheckList);
    // A file of the working folder comes back with the next start's scan;
    // another one is opened again only from the remembered set-up, which no
    // longer has it.
    if (QDir::isAbsolutePath(file))
        Log(QStringLiteral("Okruh \"%1\" je odstránený zo zoznamu; súbor %2 zostáva na disku.")
                .arg(name, file));
    else
        Log(QStringLiteral("Okruh \"%1\" je odstránený zo zoznamu; súbor %2 zostáva v pracovnom "
                           "priečinku a pri ďalšom spustení sa načíta znova.")
                .arg(name, file));
    QueueSetupSave();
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
    m_forgottenSets.removeAll(fileName);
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
    ShowQuestionCheck(slot);
    return true;
}

// A set with a question that cannot be played, or that looks like a
// spreadsheet saved with other settings, is loaded but not ticked: the
// operator reads why in the log, fixes the file, or ticks it anyway (the game
// then skips what it cannot play). Its entry says how many questions play.
void TbForm::ShowQuestionCheck(int slot)
{
    pQuestion &set = QuestionArray[slot];
    QListWidgetItem *entry = QuestionCheckList->item(slot);
    const QuestionCheck::Report report = QuestionCheck::checkSet(set.Strings);
    const QString name = QString::fromUtf8(set.Name);
    if (report.tickable()) {
        entry->setText(name);
        entry->setIcon(QIcon());
        entry->setToolTip(QString());
        entry->setCheckState(Qt::Checked);
        return;
    }
    QStringList lines;
    for (const QuestionCheck::Problem &problem : report.problems)
        lines << QuestionCheck::problemLine(set.FileName, problem);
    if (report.problemCount > report.problems.size())
        lines << QStringLiteral("Súbor %1: ďalšie chyby (%2) sú vyznačené v tabuľke otázok.")
                     .arg(set.FileName)
                     .arg(report.problemCount - report.problems.size());
    lines << QStringLiteral("Okruh \"%1\" nie je zaškrtnutý: hrať sa dá %2 z %3 otázok. Opravte "
                            "súbor a načítajte ho znova, alebo okruh zaškrtnite, ak ho chcete "
                            "použiť aj tak.")
                 .arg(name)
                 .arg(report.playable)
                 .arg(report.questions);
    if (report.fromSpreadsheet)
        lines << QStringLiteral("Súbor %1 je asi tabuľka uložená s inými nastaveniami (čiarky, "
                                "kódovanie Windows-1250, úvodzovky, hlavička): tlačidlo "
                                "„Importovať otázky…“ ho prevedie do formátu stanice.")
                     .arg(set.FileName);
    for (const QString &line : lines)
        Log(line);
    entry->setText(
        QStringLiteral("%1 (%2 z %3)").arg(name).arg(report.playable).arg(report.questions));
    entry->setIcon(Icons->icon(189));
    entry->setToolTip(lines.join(QLatin1Char('\n')));
    entry->setCheckState(Qt::Unchecked);
}

bool TbForm::RoomForAnotherSet()
{
    if (LowestFreeSlot() >= 0)
        return true;
    Log(QStringLiteral("Ďalší okruh otázok nemožno načítať: ") + tableFullReason());
    return false;
}

void TbForm::LoadQuestionBtnClick(QObject *)
{
    if (!RoomForAnotherSet())
        return;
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
    // Ticked by the operator, a set is the operator's choice again.
    if (set.Checked)
        m_forgottenSets.removeAll(set.FileName);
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

void TbForm::ImportQuestionBtnClick(QObject *)
{
    if (!RoomForAnotherSet())
        return;
    const QPointer<TbForm> self(this);
    if (MyImportDialog->exec() != QDialog::Accepted || !self)
        return;
    const QString path = MyImportDialog->selectedFiles().value(0);
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    const QString shown = QDir::toNativeSeparators(path);
    QByteArray bytes;
    QString error;
    if (!QuestionImport::readFile(path, bytes, error)) {
        Log(QStringLiteral("Súbor %1 sa nepodarilo importovať: %2").arg(shown, error));
        return;
    }
    // Made on the heap: the window that owns it may go while it is open.
    const QPointer<ImportPreviewDialog> preview =
        new ImportPreviewDialog(path, bytes, QDir::current(), this);
    const bool accepted = preview->exec() == QDialog::Accepted;
    if (!self || !preview)
        return;
    const QString saved = preview->savedFileName();
    const qsizetype imported = preview->result().questions.size();
    const qsizetype refused = preview->result().refused.size();
    delete preview;
    if (!accepted)
        return;
    Log(QStringLiteral("Import zo súboru %1: do súboru %2 sa uložilo otázok: %3, odmietnutých: %4.")
            .arg(shown, saved)
            .arg(imported)
            .arg(refused));
    LoadQuestionSet(saved, LowestFreeSlot());
}

void TbForm::EditQuestionSetBtnClick(QObject *)
{
    const int k = QuestionCheckList->currentRow();
    if (k < 0 || k >= QuestionSlotCount || !QuestionArray[k].Loaded) {
        Log(QStringLiteral("Vyberte v zozname okruh otázok, ktorý chcete upraviť."));
        return;
    }
    const pQuestion &set = QuestionArray[k];
    QString name;
    QList<QuestionEntry> questions;
    QuestionSetFile::fromLines(set.Strings, name, questions);
    // A question_*.csv is saved where it is; another file becomes a
    // question_*.csv of the working folder, which the next start loads.
    const QFileInfo file(set.FileName);
    const QString fileName = file.fileName();
    if (fileName.startsWith(QLatin1String("question_"), Qt::CaseInsensitive) &&
        fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) && fileName.size() > 13)
        OpenQuestionEditor(name, questions, file.absolutePath(), fileName.mid(9).chopped(4));
    else
        OpenQuestionEditor(
            name, questions, QDir::currentPath(),
            QuestionSetFile::freeBase(QDir::current(), QuestionSetFile::baseName(name)));
}

// The template: the title line and one example question, which the teacher
// overwrites.
void TbForm::NewQuestionSetBtnClick(QObject *)
{
    const QString name = QStringLiteral("Nový okruh");
    QuestionEntry example;
    example.text = QStringLiteral("Koľko nôh má pavúk?");
    example.answers = {QStringLiteral("6"), QStringLiteral("8"), QStringLiteral("10"),
                       QStringLiteral("12")};
    example.correct = 2;
    OpenQuestionEditor(name, {example}, QDir::currentPath(),
                       QuestionSetFile::freeBase(QDir::current(), QuestionSetFile::baseName(name)));
}

void TbForm::OpenQuestionEditor(const QString &name, const QList<QuestionEntry> &questions,
                                const QString &folder, const QString &base)
{
    // Made on the heap: the window that owns it may go while it is open.
    const QPointer<QuestionEditorDialog> editor = new QuestionEditorDialog(this);
    editor->setSet(name, questions, QDir(folder), base);
    connect(editor, &QuestionEditorDialog::saved, this, &TbForm::QuestionSetSaved);
    editor->exec();
    delete editor;
}

void TbForm::QuestionSetSaved(const QString &path)
{
    const QFileInfo saved(path);
    bool held = false;
    for (int slot = 0; slot < QuestionCheckList->count() && slot < QuestionSlotCount; ++slot) {
        if (QuestionArray[slot].Loaded && QFileInfo(QuestionArray[slot].FileName) == saved) {
            ReloadQuestionSet(slot);
            held = true;
        }
    }
    if (held)
        return;
    // Named as the start-up scan names the working folder's files.
    const QString fileName = saved.absolutePath() == QDir::current().absolutePath()
                                 ? saved.fileName()
                                 : QDir::toNativeSeparators(saved.absoluteFilePath());
    LoadQuestionSet(fileName, LowestFreeSlot());
}

// The slot keeps its entry and its place; its lines, name and position are
// the file's as it is now. A file that cannot be read leaves the set as it
// was.
void TbForm::ReloadQuestionSet(int slot)
{
    pQuestion &set = QuestionArray[slot];
    QuestionLines lines;
    QString error;
    if (QuestionFile::read(set.FileName, lines, error) != QuestionFile::ReadResult::Read ||
        lines.size() < 2) {
        Log(QStringLiteral("Súbor %1 sa nepodarilo znova načítať%2; okruh zostáva, ako bol.")
                .arg(set.FileName, error.isEmpty() ? QString() : QStringLiteral(": ") + error));
        return;
    }
    set.Count = qint32(lines.size());
    set.Strings = std::move(lines);
    set.Pointer = 1;
    pCsv title;
    LoadCSV(title, set.Strings.at(0));
    set.Name = title.p1;
    Log(QStringLiteral("Načítanie otázok \"") + QString::fromUtf8(set.Name) +
        QStringLiteral("\" zo súboru ") + set.FileName);
    ShowQuestionCheck(slot);
    // The table may show the old lines of this set.
    if (QuestionCheckList->currentRow() == slot)
        QuestionCheckListClick(QuestionCheckList);
}
