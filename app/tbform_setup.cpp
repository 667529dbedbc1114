#include "app/tbform.h"

#include "app/messagebox.h"
#include "app/pages/boardpanel.h"
#include "app/pages/questionsetspanel.h"
#include "app/pages/registrationpage.h"
#include "app/pages/toolspage.h"
#include "game/gamesession.h"
#include "projector/projectorwindow.h"
#include "settings/stationsetup.h"
#include "station/station.h"

#include <QCheckBox>
#include <QScreen>
#include <QTimer>

namespace {

// Changes are written a moment after the last one, not at every click.
constexpr int SaveDelayMsecs = 1000;

} // namespace

void TbForm::connectSetupHandlers()
{
    m_setupSaveTimer = new QTimer(this);
    m_setupSaveTimer->setSingleShot(true);
    m_setupSaveTimer->setInterval(SaveDelayMsecs);
    connect(m_setupSaveTimer, &QTimer::timeout, this, &TbForm::SaveSetup);

    // Whatever the set-up holds is kept once it changes. The check boxes
    // are taken by their names, on whichever page they are.
    const QStringList checks = StationSetup::defaultChecks().keys();
    for (const QString &name : checks) {
        if (auto *box = findChild<QCheckBox *>(name))
            connect(box, &QCheckBox::toggled, this, &TbForm::QueueSetupSave);
    }
    connect(m_tools, &ToolsPage::setupChanged, this, &TbForm::QueueSetupSave);
    connect(m_registration, &RegistrationPage::setupChanged, this, &TbForm::QueueSetupSave);
}

void TbForm::setSetupStore(std::unique_ptr<SetupStore> store)
{
    m_setupStore = std::move(store);
}

StationSetup TbForm::CurrentSetup() const
{
    StationSetup setup;
    setup.checks = StationSetup::defaultChecks();
    for (auto it = setup.checks.begin(); it != setup.checks.end(); ++it) {
        if (const auto *box = findChild<QCheckBox *>(it.key()))
            it.value() = box->isChecked();
    }
    m_tools->addToSetup(setup);
    m_registration->addToSetup(setup);
    setup.windowGeometry = saveGeometry();
    setup.projectorOn = projector() != nullptr;
    setup.projectorScreen = m_projectorScreenName;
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
    QCheckBox *const fullScreen = m_tools->FullScreenCheck;
    for (auto it = setup.checks.cbegin(); it != setup.checks.cend(); ++it) {
        auto *box = findChild<QCheckBox *>(it.key());
        if (box && box != fullScreen)
            box->setChecked(it.value());
    }
    if (setup.checks.contains(fullScreen->objectName()))
        fullScreen->setChecked(setup.checks.value(fullScreen->objectName()));
    // The numbers, the sets (one that is gone is named) and the port.
    m_tools->applySetup(setup);
    m_registration->applySetup(setup);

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
        // The board the last run was connected to is connected again when
        // its port is there.
        m_tools->board()->reconnect(setup);
    }
    // From now on a change is kept.
    m_setupRestored = true;
    m_setupSaveTimer->stop();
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

    // The sets ticked as a first start ticks them; a first start connects
    // no board.
    StationSetup defaults = StationSetup::defaults();
    m_tools->questions()->takeFirstStartTicks(defaults);
    m_tools->board()->resetToFirstStart();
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
