#include "app/tbform.h"

#include "app/anchors.h"
#include "app/iconimagelist.h"
#include "app/messagebox.h"
#include "board/boardlink.h"
#include "board/bserial.h"
#include "projector/projectorwindow.h"
#include "questions/pquestion.h"
#include "questions/questioncheck.h"
#include "questions/questionfile.h"
#include "settings/stationsetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>

namespace {

constexpr int ResetPicture = 149;

// Changes are written a moment after the last one, not at every click.
constexpr int SaveDelayMsecs = 1000;

// A drop-down list's entries, top first, up to the limit; the empty entry
// that the list update may leave is no school.
QStringList entriesOf(const QComboBox *box)
{
    QStringList entries;
    for (int i = 0; i < box->count() && entries.size() < StationSetup::MaxListEntries; ++i) {
        if (!box->itemText(i).isEmpty())
            entries.append(box->itemText(i));
    }
    return entries;
}

// The list's entries replaced; what is typed in the box stays.
void setEntries(QComboBox *box, const QStringList &entries)
{
    const QString typed = box->currentText();
    box->clear();
    box->addItems(entries);
    box->setCurrentIndex(-1);
    box->setEditText(typed);
}

} // namespace

void TbForm::buildSetupControls()
{
    // Above the status log, in the group of the station's own settings.
    DefaultsBtn = new QPushButton(QStringLiteral("Pôvodné nastavenia"), GroupBox1);
    DefaultsBtn->setObjectName(QStringLiteral("DefaultsBtn"));
    DefaultsBtn->setIcon(Icons->icon(ResetPicture));
    DefaultsBtn->setIconSize(QSize(px(16), px(16)));
    DefaultsBtn->setToolTip(QStringLiteral("Všetky nastavenia ako pri prvom spustení stanice"));
    m_anchors->place(DefaultsBtn, QRect(585, 0, 176, 30));
    connect(DefaultsBtn, &QPushButton::clicked, this, [this] { DefaultsBtnClick(DefaultsBtn); });

    m_setupSaveTimer = new QTimer(this);
    m_setupSaveTimer->setSingleShot(true);
    m_setupSaveTimer->setInterval(SaveDelayMsecs);
    connect(m_setupSaveTimer, &QTimer::timeout, this, &TbForm::SaveSetup);

    // Whatever the set-up holds is kept once it changes.
    const QStringList checks = StationSetup::defaultChecks().keys();
    for (const QString &name : checks) {
        if (auto *box = findChild<QCheckBox *>(name))
            connect(box, &QCheckBox::toggled, this, &TbForm::QueueSetupSave);
    }
    for (QSpinBox *spin : {numQuestion, BlinkSpeed, TimeLimit})
        connect(spin, &QSpinBox::valueChanged, this, &TbForm::QueueSetupSave);
    connect(ComSelector, &QComboBox::currentTextChanged, this, &TbForm::QueueSetupSave);
    connect(&BoardLink::instance(), &BoardLink::connectedChanged, this, &TbForm::QueueSetupSave);
    connect(QuestionCheckList, &QListWidget::itemChanged, this, &TbForm::QueueSetupSave);
    for (QComboBox *box : {InputAddress, InputClass}) {
        connect(box->model(), &QAbstractItemModel::rowsInserted, this, &TbForm::QueueSetupSave);
        connect(box->model(), &QAbstractItemModel::rowsRemoved, this, &TbForm::QueueSetupSave);
    }
}

void TbForm::setSetupStore(std::unique_ptr<SetupStore> store)
{
    m_setupStore = std::move(store);
}

StationSetup TbForm::CurrentSetup() const
{
    StationSetup setup;
    setup.port = ComSelector->currentText();
    setup.boardConnected = IsConnect();
    setup.checks = StationSetup::defaultChecks();
    for (auto it = setup.checks.begin(); it != setup.checks.end(); ++it) {
        if (const auto *box = findChild<QCheckBox *>(it.key()))
            it.value() = box->isChecked();
    }
    setup.questionCount = numQuestion->value();
    setup.blinkSpeed = BlinkSpeed->value();
    setup.timeLimit = TimeLimit->value();
    for (int k = 0; k < QuestionCheckList->count() && k < QuestionSlotCount; ++k) {
        const pQuestion &set = QuestionArray[k];
        if (set.Loaded && !m_forgottenSets.contains(set.FileName))
            (set.Checked ? setup.tickedSets : setup.untickedSets).append(set.FileName);
    }
    setup.windowGeometry = saveGeometry();
    setup.projectorOn = projector() != nullptr;
    setup.projectorScreen = m_projectorScreenName;
    setup.schools = entriesOf(InputAddress);
    setup.classes = entriesOf(InputClass);
    return setup;
}

void TbForm::ApplySetup(const StationSetup &setup)
{
    if (!setup.windowGeometry.isEmpty()) {
        restoreGeometry(setup.windowGeometry);
        // Full screen is the check box's to give, with its frameless look.
        if (windowState() & Qt::WindowFullScreen)
            setWindowState(windowState() & ~Qt::WindowFullScreen);
    }
    // Full screen last, on the window where it now stands.
    for (auto it = setup.checks.cbegin(); it != setup.checks.cend(); ++it) {
        auto *box = findChild<QCheckBox *>(it.key());
        if (box && box != FullScreenCheck)
            box->setChecked(it.value());
    }
    if (setup.checks.contains(FullScreenCheck->objectName()))
        FullScreenCheck->setChecked(setup.checks.value(FullScreenCheck->objectName()));
    numQuestion->setValue(setup.questionCount);
    BlinkSpeed->setValue(setup.blinkSpeed);
    TimeLimit->setValue(setup.timeLimit);

    // Sets by their file names. One opened from another folder is opened
    // again; one that is gone is named.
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

    // The port the operator chose, while it is there; a connected board's
    // port stays in the box.
    if (!setup.port.isEmpty() && !IsConnect() && setup.port != ComSelector->currentText()) {
        const int found = ComSelector->findText(setup.port, Qt::MatchExactly);
        if (found >= 0) {
            ComSelector->setCurrentIndex(found);
            ComSelector->setEditText(setup.port);
        } else if (BoardLink::canOpen(setup.port)) {
            ComSelector->setEditText(setup.port);
        } else {
            Log(QStringLiteral("Port ") + setup.port +
                QStringLiteral(", ktorý bol minule vybraný, sa nenašiel; v zozname portov je ") +
                ComSelector->currentText() + QLatin1Char('.'));
        }
    }

    setEntries(InputAddress, setup.schools);
    setEntries(InputClass, setup.classes);

    m_projectorScreenName = setup.projectorScreen;
    if (!setup.projectorOn) {
        CloseProjector();
        return;
    }
    // Among the screens other than the window's: some systems give every
    // screen the same name.
    QScreen *target = nullptr;
    for (QScreen *s : ProjectorScreens()) {
        if (!target && s->name() == setup.projectorScreen)
            target = s;
    }
    if (!target)
        Log(QStringLiteral("Obrazovka projektora ") + setup.projectorScreen +
            QStringLiteral(" nie je pripojená; projektor je vypnutý."));
    else
        OpenProjector(target);
}

// A tick the set-up changes is said in the log as the operator's own: the
// log told what loading ticked, and the list must not say otherwise.
void TbForm::SetQuestionSetTick(int slot, bool ticked)
{
    QListWidgetItem *entry = QuestionCheckList->item(slot);
    if ((entry->checkState() == Qt::Checked) == ticked)
        return;
    entry->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    Log(QStringLiteral("Kniznica ") + QString::fromUtf8(QuestionArray[slot].Name) +
        (ticked ? QStringLiteral(" sa používa.") : QStringLiteral(" sa nepoužíva.")));
}

void TbForm::RestoreSetup()
{
    if (m_setupRestored)
        return;
    // A kept file that could not be taken is named for what it is.
    if (m_setupStore && !m_setupStore->startNote().isEmpty())
        Log(m_setupStore->startNote());
    if (m_setupStore && m_setupStore->hasSetup()) {
        Log(QStringLiteral("Nastavenia z minulého spustenia sú obnovené."));
        const StationSetup setup = m_setupStore->load();
        ApplySetup(setup);
        ReconnectBoard(setup);
    }
    // From now on a change is kept.
    m_setupRestored = true;
    m_setupSaveTimer->stop();
}

// The board the last run was connected to is connected again when its port
// is there: otherwise the morning's first game starts on a board that is
// not connected. A port that is gone has its line from ApplySetup, and the
// box keeps the search's choice.
void TbForm::ReconnectBoard(const StationSetup &setup)
{
    if (!setup.boardConnected || setup.port.isEmpty() || IsConnect() ||
        ComSelector->currentText() != setup.port)
        return;
    BtnConnectClick(BtnConnect);
    if (IsConnect())
        Log(QStringLiteral("Zariadenie na porte %1 je pripojené ako pri minulom spustení.")
                .arg(setup.port));
    else
        Log(QStringLiteral("Zariadenie na porte %1, ku ktorému bola stanica minule pripojená, sa "
                           "nepodarilo pripojiť; pripojte ho tlačidlom Pripojiť.")
                .arg(setup.port));
}

void TbForm::QueueSetupSave()
{
    if (m_setupRestored && m_setupStore)
        m_setupSaveTimer->start();
}

void TbForm::SaveSetup()
{
    m_setupSaveTimer->stop();
    // Before the start-up has restored it, the set-up on the controls is
    // not the operator's, and must not replace what is kept.
    if (!m_setupStore || !m_setupRestored)
        return;
    const QString error = m_setupStore->save(CurrentSetup());
    if (!error.isEmpty() && error != m_setupSaveError)
        Log(QStringLiteral("Nastavenia sa nepodarilo uložiť: ") + error + QLatin1Char('.'));
    m_setupSaveError = error;
}

void TbForm::DefaultsBtnClick(QObject *)
{
    // The board and the sets are the game's while it plays.
    if (m_game->isRunning()) {
        Log(QStringLiteral("Počas hry sa nastavenia nedajú vrátiť na pôvodné."));
        return;
    }
    const int choice = MessageBox::choose(
        this,
        QStringLiteral("Vrátiť všetky nastavenia na pôvodné?\n\n"
                       "Začiarknutia, počet otázok a blikanie na stránke Nástroje, port dosky "
                       "(pripojená doska sa odpojí), vybrané okruhy otázok, veľkosť okna "
                       "a projektor budú ako pri prvom spustení stanice a zoznamy škôl a tried "
                       "sa vyprázdnia. Okruhy otázok z iných priečinkov zostanú v zozname "
                       "nezaškrtnuté a pri ďalšom spustení sa nenačítajú. Súťažiaci a načítané "
                       "okruhy otázok zostanú."),
        {QStringLiteral("Áno"), QStringLiteral("Nie")}, 1);
    if (choice != 0)
        return;

    // The sets ticked as a first start ticks them: those of the working
    // folder that can be played whole. A set from elsewhere, which a first
    // start does not open, stays unticked for today and is not opened at
    // the next start.
    StationSetup defaults = StationSetup::defaults();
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
    // A first start connects no board: the port search's first port, or
    // the design's text without one.
    if (IsConnect())
        BtnConnectClick(BtnConnect);
    if (ComSelector->count() > 0) {
        ComSelector->setCurrentIndex(0);
        ComSelector->setEditText(ComSelector->itemText(0));
    } else {
        ComSelector->setEditText(QStringLiteral("COM1"));
    }
    ApplySetup(defaults);
    setWindowState(Qt::WindowNoState);
    PlaceWindowAtDesign();
    m_projectorScreenName.clear();

    if (m_setupStore) {
        const QString error = m_setupStore->clear();
        if (!error.isEmpty())
            Log(QStringLiteral("Nastavenia sa nepodarilo vymazať: ") + error + QLatin1Char('.'));
        // What the controls show now is the set-up from here on.
        if (m_setupRestored)
            SaveSetup();
    }
    Log(QStringLiteral("Nastavenia sú pôvodné."));
}
