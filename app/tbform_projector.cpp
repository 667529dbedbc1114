#include "app/tbform.h"

#include "app/pages/gamepage.h"
#include "app/pages/toolspage.h"
#include "projector/projectorwindow.h"
#include "rankingview/rankingpanel.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

namespace {

// "2 (HDMI-1, 1024 × 768)": the screen's number as the system counts them,
// its name where it has one, and its size.
QString describeScreen(const QScreen *screen)
{
    // The list index counts from 0, so the second screen reads "2"; a screen no longer in the list
    // would give -1 + 1 = 0. The cast only serves the lookup, as the list holds non-const
    // pointers.
    const int number = int(QGuiApplication::screens().indexOf(const_cast<QScreen *>(screen))) + 1;
    const QSize size = screen->geometry().size();
    const QString dimensions = QStringLiteral("%1 × %2").arg(size.width()).arg(size.height());
    return screen->name().isEmpty()
               ? QStringLiteral("%1 (%2)").arg(number).arg(dimensions)
               : QStringLiteral("%1 (%2, %3)").arg(number).arg(screen->name(), dimensions);
}

} // namespace

void TbForm::connectProjectorHandlers()
{
    connect(m_tools->ProjectorMenu, &QMenu::aboutToShow, this, &TbForm::ProjectorMenuShow);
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
    QMenu *const menu = m_tools->ProjectorMenu;
    menu->clear();
    const QList<QScreen *> screens = ProjectorScreens();
    for (QScreen *screen : screens) {
        QAction *action = menu->addAction(QStringLiteral("Na obrazovke ") + describeScreen(screen));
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
        menu->addAction(QStringLiteral("Druhá obrazovka nie je pripojená"))->setEnabled(false);
    menu->addSeparator();
    QAction *off = menu->addAction(QStringLiteral("Vypnúť projektor"));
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
    // Made and connected once, then reused: connecting again at each opening would log a lost
    // screen several times.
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
    m_gamePage->setMarksCorrectAnswer(shown != nullptr);
    // The room looks at the projector: the ranking is announced there.
    m_ranking->setProjectorScreen(shown ? shown->targetScreen() : nullptr);
    m_tools->showProjectorScreen(
        shown && shown->targetScreen()
            ? int(QGuiApplication::screens().indexOf(shown->targetScreen())) + 1
            : 0);
    QueueSetupSave();
}
