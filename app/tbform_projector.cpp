#include "app/tbform.h"

#include "app/anchors.h"
#include "app/iconimagelist.h"
#include "projector/gameview.h"
#include "projector/projectorwindow.h"
#include "rankingview/rankingpanel.h"

#include <QAction>
#include <QGroupBox>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace {

constexpr int GamePicture = 113;

// "2 (HDMI-1, 1024 × 768)": the screen's number as the system counts them,
// its name where it has one, and its size.
QString describeScreen(const QScreen *screen)
{
    const int number = int(QGuiApplication::screens().indexOf(const_cast<QScreen *>(screen))) + 1;
    const QSize size = screen->geometry().size();
    const QString dimensions = QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
    return screen->name().isEmpty()
               ? QStringLiteral("%1 (%2)").arg(number).arg(dimensions)
               : QStringLiteral("%1 (%2, %3)").arg(number).arg(screen->name(), dimensions);
}

} // namespace

void TbForm::buildProjectorControls()
{
    // Beside "Pôvodné nastavenia", above the status log; there only while a
    // second screen is there.
    ProjectorBtn = new QPushButton(QStringLiteral("Projektor"), GroupBox1);
    ProjectorBtn->setObjectName(QStringLiteral("ProjectorBtn"));
    ProjectorBtn->setIcon(Icons->icon(GamePicture));
    ProjectorBtn->setIconSize(QSize(px(16), px(16)));
    ProjectorBtn->setToolTip(
        QStringLiteral("Hra pre divákov na druhej obrazovke (projektore), bez stránok obsluhy"));
    m_anchors->place(ProjectorBtn, QRect(765, 0, 124, 30));
    ProjectorMenu = new QMenu(ProjectorBtn);
    ProjectorMenu->setObjectName(QStringLiteral("ProjectorMenu"));
    ProjectorBtn->setMenu(ProjectorMenu);
    connect(ProjectorMenu, &QMenu::aboutToShow, this, &TbForm::ProjectorMenuShow);

    // Qt may still count a screen that goes while it says so.
    auto screensChanged = [this] {
        QTimer::singleShot(
            0, this, [this] { ProjectorBtn->setHidden(QGuiApplication::screens().size() < 2); });
    };
    connect(qGuiApp, &QGuiApplication::screenAdded, this, screensChanged);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, screensChanged);
    ProjectorBtn->setHidden(QGuiApplication::screens().size() < 2);
}

QList<QScreen *> TbForm::ProjectorScreens() const
{
    QList<QScreen *> screens = QGuiApplication::screens();
    screens.removeAll(screen());
    return screens;
}

ProjectorWindow *TbForm::projector() const
{
    // Hidden while the ranking's announcement stands in its place, it is
    // still on.
    return m_projector && (m_projector->isVisible() || m_projector->givesWay()) ? m_projector.data()
                                                                                : nullptr;
}

// The menu lists the screens as they are when it opens.
void TbForm::ProjectorMenuShow()
{
    ProjectorMenu->clear();
    const QList<QScreen *> screens = ProjectorScreens();
    for (QScreen *screen : screens) {
        QAction *action =
            ProjectorMenu->addAction(QStringLiteral("Na obrazovke ") + describeScreen(screen));
        action->setObjectName(QStringLiteral("ProjectorScreen%1")
                                  .arg(QGuiApplication::screens().indexOf(screen) + 1));
        action->setCheckable(true);
        action->setChecked(projector() && projector()->targetScreen() == screen);
        const QPointer<QScreen> target(screen);
        connect(action, &QAction::triggered, this, [this, target] {
            if (target)
                OpenProjector(target);
        });
    }
    if (screens.isEmpty())
        ProjectorMenu->addAction(QStringLiteral("Druhá obrazovka nie je pripojená"))
            ->setEnabled(false);
    ProjectorMenu->addSeparator();
    QAction *off = ProjectorMenu->addAction(QStringLiteral("Vypnúť projektor"));
    off->setObjectName(QStringLiteral("ProjectorOff"));
    off->setEnabled(projector() != nullptr);
    connect(off, &QAction::triggered, this, &TbForm::CloseProjector);
}

void TbForm::OpenProjector(QScreen *target)
{
    if (!target || !QGuiApplication::screens().contains(target))
        return;
    // Full screen on the operator's own screen it would hide the station.
    if (target == screen()) {
        Log(QStringLiteral("Projektor nemôže byť na obrazovke okna stanice (") +
            describeScreen(target) + QStringLiteral(")."));
        return;
    }
    if (!m_projector) {
        m_projector = new ProjectorWindow(windowTitle(), this);
        m_projector->follow(m_game);
        connect(m_projector, &ProjectorWindow::screenLost, this, [this](const QString &name) {
            Log(QStringLiteral("Obrazovka projektora ") + name +
                QStringLiteral(" sa odpojila; projektor sa zavrel."));
            ProjectorShown();
        });
    }
    m_projector->showOn(target);
    m_projectorScreenName = target->name();
    Log(QStringLiteral("Projektor je zapnutý na obrazovke ") + describeScreen(target) +
        QLatin1Char('.'));
    ProjectorShown();
}

void TbForm::CloseProjector()
{
    if (!projector())
        return;
    m_projector->switchOff();
    Log(QStringLiteral("Projektor je vypnutý."));
    ProjectorShown();
}

void TbForm::ProjectorShown()
{
    const ProjectorWindow *shown = projector();
    // The operator sees the correct answer while the audience looks at the
    // projector; with the window itself on the projector, never.
    GamePageView->setMarksCorrectAnswer(shown != nullptr);
    // The room looks at the projector: the ranking is announced there.
    RankingTabSheet->setProjectorScreen(shown ? shown->targetScreen() : nullptr);
    ProjectorBtn->setText(
        shown && shown->targetScreen()
            ? QStringLiteral("Projektor: %1")
                  .arg(QGuiApplication::screens().indexOf(shown->targetScreen()) + 1)
            : QStringLiteral("Projektor"));
    QueueSetupSave();
}
