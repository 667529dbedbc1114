#include "app/tbform.h"

#include "app/iconimagelist.h"
#include "app/pages/boardpanel.h"
#include "app/pages/contestantspage.h"
#include "app/pages/gamepage.h"
#include "app/pages/questionsetspanel.h"
#include "app/pages/registrationpage.h"
#include "app/pages/toolspage.h"
#include "board/boardlink.h"
#include "game/gamesession.h"
#include "platform/sound.h"
#include "settings/stationsetup.h"
#include "station/station.h"
#include "util/named.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

namespace {

// The window's client area and its place, at design size.
constexpr QSize DesignClient(1179, 606);
constexpr QPoint DesignPlace(692, 129);

} // namespace

TbForm::TbForm(double scale, QWidget *parent)
    : QMainWindow(parent), m_station(new Station(BoardLink::instance(), this)),
      m_game(m_station->game()), m_scale(scale)
{
    setObjectName(QStringLiteral("bForm"));
    Icons = new IconImageList;
    // The start-up sequence's timer before any other: its first tick comes
    // before the board poll's.
    InitTimer = named(new QTimer(this), "InitTimer");
    InitTimer->setInterval(100);
    InitTimer->start();
    buildPages();
    buildRankingPage();
    connectHandlers();
}

TbForm::~TbForm()
{
    delete Icons;
}

double TbForm::screenScale()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 1.0;
    // For example, 96 dpi gives 0.8 and 144 dpi gives 1.2.
    return screen->logicalDotsPerInch() / 120.0;
}

int TbForm::px(int designPixels) const
{
    // Rounds to the nearest pixel: at scale 0.8, 101 design pixels are 80.8 and become 81.
    return qRound(designPixels * m_scale);
}

ContestantsModel *TbForm::contestants() const
{
    return m_station->contestants();
}

void TbForm::buildPages()
{
    setWindowTitle(QStringLiteral("Bzuk 2"));
    // The design's own face at 9 points of a 120 pixels-per-inch screen; the
    // places and sizes of the captions were made for its metrics.
    QFont uiFont = font();
    uiFont.setFamilies(
        {QStringLiteral("Segoe UI"), QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    uiFont.setPixelSize(qMax(1, px(15)));
    setFont(uiFont);

    BackPageControl = named(new QTabWidget(this), "BackPageControl");
    BackPageControl->setTabPosition(QTabWidget::East);
    BackPageControl->setFocusPolicy(Qt::NoFocus);
    BackPageControl->tabBar()->setFocusPolicy(Qt::NoFocus);
    BackPageControl->setIconSize(QSize(px(16), px(16)));
    setCentralWidget(BackPageControl);

    // Each page is made inside the page control, so that its controls take
    // the window's face from the start.
    m_tools = new ToolsPage(m_scale, *Icons, m_station, BackPageControl);
    BackPageControl->addTab(m_tools, Icons->icon(13), QStringLiteral("Nástroje"));
    m_contestantsPage = new ContestantsPage(m_scale, *Icons, m_station, BackPageControl);
    BackPageControl->addTab(m_contestantsPage, Icons->icon(107), QStringLiteral("Súťažiaci"));
    m_gamePage = new GamePage(m_scale, m_game, BackPageControl);
    BackPageControl->addTab(m_gamePage, Icons->icon(113), QStringLiteral("Hra"));
    m_registration = new RegistrationPage(m_scale, *Icons, m_station, BackPageControl);
    BackPageControl->addTab(m_registration, Icons->icon(53), QStringLiteral("Registrácia"));

    BackPageControl->setCurrentIndex(ToolsTab);
    PlaceWindowAtDesign();
}

void TbForm::PlaceWindowAtDesign()
{
    // The design places the window; keep it on the screen it opens on.
    resize(px(DesignClient.width()), px(DesignClient.height()));
    QPoint at(px(DesignPlace.x()), px(DesignPlace.y()));
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        at.setX(qBound(avail.left(), at.x(), qMax(avail.left(), avail.right() - width())));
        at.setY(qBound(avail.top(), at.y(), qMax(avail.top(), avail.bottom() - height())));
    }
    move(at);
}

void TbForm::connectHandlers()
{
    connect(InitTimer, &QTimer::timeout, this, [this] { InitTimerTimer(InitTimer); });
    connect(m_tools, &ToolsPage::fullScreenToggled, this,
            [this] { FullScreenCheckChange(m_tools->FullScreenCheck); });
    connect(m_tools, &ToolsPage::defaultsRequested, this,
            [this] { DefaultsBtnClick(m_tools->DefaultsBtn); });
    // The list's save button stands among the question sets.
    connect(m_tools->questions(), &QuestionSetsPanel::saveListRequested, m_contestantsPage,
            [this] { m_contestantsPage->SaveBtnClick(m_tools->questions()->SaveBtn); });
    connect(m_registration, &RegistrationPage::startRequested, this,
            [this] { BtnStartClick(m_registration->BtnStart); });
    connect(m_station, &Station::soundRequested, this, &TbForm::PlaySound);

    // What the game does, the window shows: the game's page while it plays.
    connect(m_game, &GameSession::viewRequested, this, [this](GameSession::View view) {
        BackPageControl->setCurrentIndex(view == GameSession::View::Game ? GameTab
                                                                         : RegistrationTab);
    });

    // A group game's check-in is open while its registration is shown and
    // no game runs.
    connect(BackPageControl, &QTabWidget::currentChanged, this, &TbForm::UpdateCheckIn);
    connect(m_registration, &RegistrationPage::groupGameChanged, this, &TbForm::UpdateCheckIn);
    connect(m_game, &GameSession::started, this, &TbForm::UpdateCheckIn);
    connect(m_game, &GameSession::ended, this, &TbForm::UpdateCheckIn);
    UpdateCheckIn();

    connectSetupHandlers();
    connectRankingHandlers();
    connectProjectorHandlers();
}

// Keys that no focused control took end up here, as they would reach the
// window itself.
void TbForm::keyPressEvent(QKeyEvent *event)
{
    // Enter on the game page closes a group game's question.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        BackPageControl->currentIndex() == GameTab)
        m_station->closeQuestion();
    const QString text = event->text();
    if (!text.isEmpty()) {
        QChar key = text.at(0);
        FormKeyPress(this, key);
    }
    QMainWindow::keyPressEvent(event);
}

void TbForm::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    FormResize(this);
}

void TbForm::closeEvent(QCloseEvent *event)
{
    if (FormClose(this))
        event->accept();
    else
        event->ignore();
}

void TbForm::Log(const QString &line)
{
    m_station->log(line);
}

void TbForm::PlaySound(const QString &fileName)
{
    Sound::play(fileName);
}
