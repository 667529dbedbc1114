#include "app/pages/questionsetspanel.h"

#include "app/iconimagelist.h"
#include "app/pages/pagekit.h"
#include "app/questiontablefiller.h"
#include "app/usertickdelegate.h"
#include "game/gamesession.h"
#include "questioneditor/importpreviewdialog.h"
#include "questioneditor/questioneditordialog.h"
#include "questionimport/questionimport.h"
#include "questions/pcsv.h"
#include "questions/questioncheck.h"
#include "questions/questionfile.h"
#include "questions/questionsetfile.h"
#include "settings/stationsetup.h"
#include "station/station.h"
#include "util/filefilter.h"
#include "util/named.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The group box's client area at design size.
constexpr QSize DesignGroupBox2(1141, 370);

QString tableFullReason()
{
    return QStringLiteral("všetkých %1 miest pre okruhy otázok je obsadených")
        .arg(QuestionSlotCount);
}

// The table's filler lives as its child; see connectHandlers.
QuestionTableFiller *fillerOf(QTableWidget *table)
{
    return table->findChild<QuestionTableFiller *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

QuestionSetsPanel::QuestionSetsPanel(const PageKit &kit, Station *station, QWidget *parent)
    : QWidget(parent), m_station(station), QuestionArray(station->questionSets()),
      m_icons(kit.icons())
{
    setObjectName(QStringLiteral("QuestionSetsPanel"));
    build(kit);
    connectHandlers();
}

void QuestionSetsPanel::build(const PageKit &kit)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    GroupBox2 = named(new QGroupBox(QStringLiteral("Otázky"), this), "GroupBox2");
    layout->addWidget(GroupBox2);
    kit.setParentDesign(GroupBox2, DesignGroupBox2);
    using E = Anchors::Edge;

    QuestionCheckList = named(new QListWidget(GroupBox2), "QuestionCheckList");
    kit.place(QuestionCheckList, 8, 0, 176, 288, PageKit::Edges(E::Left) | E::Top | E::Bottom);
    // The mark of a set with mistakes, no taller than its line.
    QuestionCheckList->setIconSize(QSize(kit.px(16), kit.px(16)));
    EditQuestionSetBtn =
        kit.button(GroupBox2, "EditQuestionSetBtn", QStringLiteral("Upraviť okruh…"), 187);
    kit.place(EditQuestionSetBtn, 8, 292, 176, 32, PageKit::Edges(E::Left) | E::Bottom);
    NewQuestionSetBtn =
        kit.button(GroupBox2, "NewQuestionSetBtn", QStringLiteral("Nový okruh otázok"), 188);
    kit.place(NewQuestionSetBtn, 8, 328, 176, 32, PageKit::Edges(E::Left) | E::Bottom);
    Label1 = kit.label(GroupBox2, "Label1", QStringLiteral("Počet otázok"));
    kit.place(Label1, 192, 0, 85, 20);
    numQuestion = kit.spin(GroupBox2, "numQuestion", 1, 100, 1, 10);
    kit.place(numQuestion, 288, -4, 63, 28);
    LoadQuestionBtn =
        kit.button(GroupBox2, "LoadQuestionBtn", QStringLiteral("Načítať okruh otázok"), 185);
    kit.place(LoadQuestionBtn, 360, -8, 232, 34);
    ImportQuestionBtn =
        kit.button(GroupBox2, "ImportQuestionBtn", QStringLiteral("Importovať otázky…"), 186);
    kit.place(ImportQuestionBtn, 600, -8, 210, 34);
    SaveBtn = kit.button(GroupBox2, "SaveBtn", QStringLiteral("Uložiť zoznam súťažiacich"), 49);
    kit.place(SaveBtn, 888, -10, 246, 34, PageKit::Edges(E::Top) | E::Right);

    QuestionTable = named(new QTableWidget(GroupBox2), "QuestionTable");
    QuestionTable->setColumnCount(7);
    QuestionTable->setRowCount(0);
    kit.styleGrid(QuestionTable, font());
    kit.setColumns(QuestionTable,
                   {{"No.", 40, -1, QColor(), true},
                    {"Otázka", 300, 88, QColor(), false},
                    {"Odpoveď 1", 200, 19, QColor(0xFF, 0x99, 0x9B), false},
                    {"Odpoveď 2", 200, 19, QColor(0x73, 0xFF, 0x85), false},
                    {"Odpoveď 3", 200, 19, QColor(0xF7, 0xFF, 0x59), false},
                    {"Odpoveď 4", 200, 19, QColor(0x82, 0xAA, 0xFF), false},
                    {"", 25, 122, QColor(), false}},
                   [this](int c, int role, const QVariant &value) {
                       if (!QuestionTable->horizontalHeaderItem(c))
                           QuestionTable->setHorizontalHeaderItem(c, new QTableWidgetItem);
                       QuestionTable->horizontalHeaderItem(c)->setData(role, value);
                   });
    kit.place(QuestionTable, 192, 32, 946, 328,
              PageKit::Edges(E::Left) | E::Top | E::Right | E::Bottom);

    MyOpenDialog = Deferred<QFileDialog>([this] {
        auto *d = named(new QFileDialog(this), "MyOpenDialog");
        d->setAcceptMode(QFileDialog::AcceptOpen);
        d->setFileMode(QFileDialog::ExistingFile);
        d->setDefaultSuffix(QStringLiteral("csv"));
        d->setNameFilters(NameFiltersFrom(QStringLiteral("Tabuľka CSV|*.csv|Všetký súbory|*.*")));
        return d;
    });
    MyImportDialog = Deferred<QFileDialog>([this] {
        auto *d = named(new QFileDialog(this), "MyImportDialog");
        d->setAcceptMode(QFileDialog::AcceptOpen);
        d->setFileMode(QFileDialog::ExistingFile);
        d->setNameFilters(NameFiltersFrom(
            QStringLiteral("Otázky: tabuľka, zošit, Aiken, GIFT, Moodle XML|*.csv *.txt *.xlsx "
                           "*.ods *.gift *.xml|Všetky súbory|*.*")));
        return d;
    });
}

void QuestionSetsPanel::connectHandlers()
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
    connect(SaveBtn, &QPushButton::clicked, this, &QuestionSetsPanel::saveListRequested);
    buildQuestionSetRemoval();

    // The number of questions is the station's setting, which a game reads.
    connect(numQuestion, &QSpinBox::valueChanged, m_station, &Station::setQuestionCount);
    m_station->setQuestionCount(numQuestion->value());
    connect(numQuestion, &QSpinBox::valueChanged, this, &QuestionSetsPanel::setupChanged);
    connect(QuestionCheckList, &QListWidget::itemChanged, this, &QuestionSetsPanel::setupChanged);
    // The table's new size is taken as it arrives.
    QuestionTable->installEventFilter(this);
}

bool QuestionSetsPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QuestionTable && event->type() == QEvent::Resize)
        stretchColumns();
    return QWidget::eventFilter(watched, event);
}

void QuestionSetsPanel::stretchColumns()
{
    stretchColumn(QuestionTable, 1);
}

void QuestionSetsPanel::Log(const QString &line)
{
    m_station->log(line);
}

// A set loaded by mistake (a raw spreadsheet export, a test) comes off the
// list from the list's own menu or with Delete; its file stays.
void QuestionSetsPanel::buildQuestionSetRemoval()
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

void QuestionSetsPanel::RemoveQuestionSetClick(QObject *)
{
    const int k = QuestionCheckList->currentRow();
    if (k < 0 || k >= QuestionSlotCount || !QuestionArray[k].Loaded)
        return;
    // The game draws from the slots as they stand.
    if (m_station->game()->isRunning()) {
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
    Q_EMIT setupChanged();
}

void QuestionSetsPanel::LoadCSV(pCsv &rec, QByteArray MyText)
{
    ::LoadCSV(rec, std::move(MyText));
}

// Slots fill from 0 without gaps and entry k of the check list belongs to
// slot k, so a set may only go into the lowest free slot.
int QuestionSetsPanel::LowestFreeSlot() const
{
    for (int slot = 0; slot < QuestionSlotCount; ++slot) {
        if (!QuestionArray[slot].Loaded)
            return slot;
    }
    return -1;
}

bool QuestionSetsPanel::LoadQuestionSet(const QString &fileName, int slot)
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
void QuestionSetsPanel::ShowQuestionCheck(int slot)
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
    entry->setIcon(m_icons.icon(189));
    entry->setToolTip(lines.join(QLatin1Char('\n')));
    entry->setCheckState(Qt::Unchecked);
}

bool QuestionSetsPanel::RoomForAnotherSet()
{
    if (LowestFreeSlot() >= 0)
        return true;
    Log(QStringLiteral("Ďalší okruh otázok nemožno načítať: ") + tableFullReason());
    return false;
}

QString QuestionSetsPanel::PickFileForAnotherSet(const Deferred<QFileDialog> &dialog)
{
    if (!RoomForAnotherSet())
        return QString();
    // The window may go while the dialog is open.
    const QPointer<QuestionSetsPanel> self(this);
    if (dialog->exec() != QDialog::Accepted || !self)
        return QString();
    const QString path = dialog->selectedFiles().value(0);
    return !path.isEmpty() && QFileInfo::exists(path) ? path : QString();
}

void QuestionSetsPanel::LoadQuestionBtnClick(QObject *)
{
    const QString chosen = PickFileForAnotherSet(MyOpenDialog);
    if (chosen.isEmpty())
        return;
    const QString fileName = QDir::toNativeSeparators(chosen);
    // Taken only now: the start-up scan may have filled slots while the
    // dialog was open.
    LoadQuestionSet(fileName, LowestFreeSlot());
}

// The grid's title row is its horizontal header, so the set's title line is
// not a table row: line i of the set (i >= 1) is table row i - 1, and column 0
// shows i, the number the game gives the question. Long sets are filled as
// they scroll into view.
void QuestionSetsPanel::QuestionCheckListClick(QObject *)
{
    const int k = QuestionCheckList->currentRow();
    if (k < 0 || k >= QuestionSlotCount)
        return;
    const pQuestion &set = QuestionArray[k];
    if (set.Count <= 1)
        return;

    fillerOf(QuestionTable)->show(set);
}

void QuestionSetsPanel::QuestionCheckListClickCheck(QObject *)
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
void QuestionSetsPanel::ScanQuestionFiles()
{
    // Slots of sets already listed stay with their entries.
    for (int slot = QuestionCheckList->count(); slot < QuestionSlotCount; ++slot)
        QuestionArray[slot] = pQuestion();

    // A name that stops existing in between, or a dangling link, is skipped
    // below.
    const QStringList names = QuestionFile::namesIn(QDir::current());
    // The window may go while messages are handled.
    const QPointer<QuestionSetsPanel> self(this);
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

void QuestionSetsPanel::ImportQuestionBtnClick(QObject *)
{
    const QString path = PickFileForAnotherSet(MyImportDialog);
    if (path.isEmpty())
        return;
    const QPointer<QuestionSetsPanel> self(this);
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

void QuestionSetsPanel::EditQuestionSetBtnClick(QObject *)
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
void QuestionSetsPanel::NewQuestionSetBtnClick(QObject *)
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

void QuestionSetsPanel::OpenQuestionEditor(const QString &name,
                                           const QList<QuestionEntry> &questions,
                                           const QString &folder, const QString &base)
{
    // Made on the heap: the window that owns it may go while it is open.
    const QPointer<QuestionEditorDialog> editor = new QuestionEditorDialog(this);
    editor->setSet(name, questions, QDir(folder), base);
    connect(editor, &QuestionEditorDialog::saved, this, &QuestionSetsPanel::QuestionSetSaved);
    editor->exec();
    delete editor;
}

void QuestionSetsPanel::QuestionSetSaved(const QString &path)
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
void QuestionSetsPanel::ReloadQuestionSet(int slot)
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

void QuestionSetsPanel::addToSetup(StationSetup &setup) const
{
    setup.questionCount = numQuestion->value();
    for (int k = 0; k < QuestionCheckList->count() && k < QuestionSlotCount; ++k) {
        const pQuestion &set = QuestionArray[k];
        if (set.Loaded && !m_forgottenSets.contains(set.FileName))
            (set.Checked ? setup.tickedSets : setup.untickedSets).append(set.FileName);
    }
}

void QuestionSetsPanel::applySetup(const StationSetup &setup)
{
    numQuestion->setValue(setup.questionCount);
    QStringList known;
    for (int k = 0; k < QuestionCheckList->count() && k < QuestionSlotCount; ++k)
        known.append(QuestionArray[k].FileName);
    for (const QString &name : setup.tickedSets + setup.untickedSets) {
        if (known.contains(name))
            continue;
        if (QDir::isAbsolutePath(name) && QFileInfo(name).isFile()) {
            if (LoadQuestionSet(name, LowestFreeSlot()))
                known.append(name);
        } else if (!QFileInfo::exists(name)) {
            // A file that is there but was refused has its line already.
            Log(QStringLiteral("Okruh otázok zo súboru ") + name +
                QStringLiteral(", ktorý bol minule v zozname, sa nenašiel."));
        }
    }
    for (int k = 0; k < QuestionCheckList->count() && k < QuestionSlotCount; ++k) {
        const QString &name = QuestionArray[k].FileName;
        if (setup.tickedSets.contains(name))
            SetQuestionSetTick(k, true);
        else if (setup.untickedSets.contains(name))
            SetQuestionSetTick(k, false);
    }
}

// The log told what loading ticked, and the list must not say otherwise.
void QuestionSetsPanel::SetQuestionSetTick(int slot, bool ticked)
{
    QListWidgetItem *entry = QuestionCheckList->item(slot);
    if ((entry->checkState() == Qt::Checked) == ticked)
        return;
    entry->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    Log(QStringLiteral("Kniznica ") + QString::fromUtf8(QuestionArray[slot].Name) +
        (ticked ? QStringLiteral(" sa používa.") : QStringLiteral(" sa nepoužíva.")));
}

void QuestionSetsPanel::takeFirstStartTicks(StationSetup &defaults)
{
    const QStringList firstStart = QuestionFile::namesIn(QDir::current());
    m_forgottenSets.clear();
    for (int k = 0; k < QuestionCheckList->count() && k < QuestionSlotCount; ++k) {
        const pQuestion &set = QuestionArray[k];
        if (!set.Loaded)
            continue;
        const bool scanned = firstStart.contains(set.FileName);
        if (scanned && QuestionCheck::checkSet(set.Strings).tickable())
            defaults.tickedSets.append(set.FileName);
        else
            defaults.untickedSets.append(set.FileName);
        if (!scanned)
            m_forgottenSets.append(set.FileName);
    }
}
