#include "projector/projectorwindow.h"

#include "game/gamesession.h"
#include "projector/gameview.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QScreen>
#include <QStackedLayout>
#include <QTimer>
#include <QWindow>

namespace {

// The design's game page, which the projector's screen shows enlarged.
constexpr double DesignPageWidth = 1145;
constexpr double DesignPageHeight = 600;

} // namespace

ProjectorWindow::ProjectorWindow(const QString &stationName, QWidget *owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("ProjectorWindow"));
    setWindowTitle(stationName + QStringLiteral(" – projektor"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // Nobody points at the audience's screen.
    setCursor(Qt::BlankCursor);

    m_pages = new QStackedLayout(this);
    m_pages->setContentsMargins(0, 0, 0, 0);
    // Dark text on light panels whatever the system's colours: a dark
    // desktop theme would put white text on the answers' pale colours.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);

    m_game = new GameView(1.0, this);
    m_game->setFitsText(true);
    // The pupils tell the answers by letter and shape, not by colour alone.
    m_game->setShowsAnswerKeys(true);
    m_pages->addWidget(m_game);
    setWaitingWidget(new WaitingPicture(stationName));

    connect(qGuiApp, &QGuiApplication::screenRemoved, this, [this](QScreen *screen) {
        if (screen == m_screen)
            loseScreen();
    });
}

void ProjectorWindow::follow(GameSession *game)
{
    m_game->follow(game);
    // A group round's ranking is for the whole room to read: it stays until
    // the next game begins. One contestant's result, and a game stopped, give
    // way to the waiting picture.
    connect(game, &GameSession::started, this, [this] { m_roundRanking = false; });
    connect(game, &GameSession::groupFinished, this, [this] { m_roundRanking = true; });
    connect(game, &GameSession::viewRequested, this, [this](GameSession::View view) {
        if (view == GameSession::View::Game)
            showGame();
        else if (!m_roundRanking)
            showWaiting();
    });
    connect(game, &GameSession::ended, this, [this] {
        if (!m_roundRanking)
            showWaiting();
    });
    // Opened during a game, the window shows it from its next question.
    connect(game, &GameSession::questionShown, this, &ProjectorWindow::showGame);
    // The audience sees the game wait for its board as the operator does:
    // the question is off the wall until the board is back.
    connect(game, &GameSession::boardWaitChanged, m_game, &GameView::setBoardWait);
    m_game->setBoardWait(game->waitingForBoard());
}

void ProjectorWindow::setWaitingWidget(QWidget *widget)
{
    if (!widget || widget == m_waiting)
        return;
    const bool waiting = m_waiting && m_pages->currentWidget() == m_waiting;
    QWidget *old = m_waiting;
    m_waiting = widget;
    m_pages->addWidget(widget);
    if (waiting || !old)
        m_pages->setCurrentWidget(widget);
    delete old;
}

bool ProjectorWindow::showsGame() const
{
    return m_pages->currentWidget() == m_game;
}

void ProjectorWindow::showGame()
{
    m_pages->setCurrentWidget(m_game);
}

void ProjectorWindow::showWaiting()
{
    m_pages->setCurrentWidget(m_waiting);
}

void ProjectorWindow::showOn(QScreen *screen)
{
    if (!screen)
        return;
    stopGivingWay();
    m_placing = true;
    // Another screen: the window is made anew there (on X11 each screen may
    // be a display of its own).
    if (isVisible() && screen != m_screen)
        hide();
    m_screen = screen;
    const QRect area = screen->geometry();
    m_game->setScale(qMin(area.width() / DesignPageWidth, area.height() / DesignPageHeight));
    if (!windowHandle()) {
        winId();
        // A screen that goes before Qt says so moves its windows elsewhere
        // first.
        connect(windowHandle(), &QWindow::screenChanged, this, [this] {
            if (!m_placing && isVisible() && !QGuiApplication::screens().contains(m_screen))
                loseScreen();
        });
    }
    windowHandle()->setScreen(screen);
    setGeometry(area);
    // Full screen without showFullScreen(), which would activate the window
    // and take the keys from the operator's.
    setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) |
                   Qt::WindowFullScreen);
    show();
    // A desktop without a window manager on that screen takes no full-screen
    // request: the place alone makes it cover the screen.
    setGeometry(area);
    m_placing = false;
}

void ProjectorWindow::switchOff()
{
    stopGivingWay();
    hide();
}

void ProjectorWindow::giveWayTo(QWidget *window)
{
    if (!window || (isHidden() && !m_givingWay))
        return;
    stopGivingWay();
    m_givingWay = true;
    m_inPlace = window;
    // Closed (hidden) or deleted, the window gives the screen back.
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, &ProjectorWindow::comeBack);
    hide();
}

void ProjectorWindow::stopGivingWay()
{
    if (m_inPlace) {
        m_inPlace->removeEventFilter(this);
        disconnect(m_inPlace, &QObject::destroyed, this, &ProjectorWindow::comeBack);
    }
    m_inPlace = nullptr;
    m_givingWay = false;
}

void ProjectorWindow::comeBack()
{
    if (!m_givingWay)
        return;
    stopGivingWay();
    // The station's window is closing: the projector goes with it.
    if (!parentWidget() || !parentWidget()->isVisible())
        return;
    if (m_screen && QGuiApplication::screens().contains(m_screen)) {
        showOn(m_screen);
        return;
    }
    const QString name = m_screen ? m_screen->name() : QString();
    m_screen = nullptr;
    Q_EMIT screenLost(name);
}

bool ProjectorWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Back once the close is through, unless another window took the place
    // meanwhile.
    if (watched == m_inPlace && event->type() == QEvent::Hide) {
        QTimer::singleShot(0, this, [this, closed = static_cast<const QObject *>(watched)] {
            if (m_inPlace.data() == closed && m_inPlace->isHidden())
                comeBack();
        });
    }
    return QWidget::eventFilter(watched, event);
}

void ProjectorWindow::loseScreen()
{
    const QString name = m_screen ? m_screen->name() : QString();
    m_screen = nullptr;
    // Hidden for another window in its place, it still counts as on.
    if (m_givingWay) {
        stopGivingWay();
        Q_EMIT screenLost(name);
        return;
    }
    if (isHidden())
        return;
    hide();
    Q_EMIT screenLost(name);
}

WaitingPicture::WaitingPicture(const QString &name, QWidget *parent) : QWidget(parent), m_name(name)
{
    setObjectName(QStringLiteral("WaitingPicture"));
}

void WaitingPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    const int h = height();
    const QIcon icon = QGuiApplication::windowIcon();
    const int iconSide = h / 4;
    int textTop = h / 3;
    if (!icon.isNull() && iconSide > 0) {
        const QRect iconArea((width() - iconSide) / 2, h / 2 - iconSide - h / 20, iconSide,
                             iconSide);
        icon.paint(&p, iconArea);
        textTop = iconArea.bottom() + h / 20;
    }
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setBold(true);
    int size = qMax(1, h / 7);
    font.setPixelSize(size);
    while (size > 8 && QFontMetrics(font).horizontalAdvance(m_name) > width() * 9 / 10) {
        size = size * 9 / 10;
        font.setPixelSize(size);
    }
    p.setFont(font);
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRect(0, textTop, width(), h - textTop), Qt::AlignHCenter | Qt::AlignTop, m_name);
}
