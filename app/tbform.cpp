#include "app/tbform.h"

#include "app/anchors.h"
#include "app/followinglog.h"
#include "app/iconimagelist.h"
#include "board/boardlink.h"
#include "game/gamesession.h"
#include "settings/stationsetup.h"
#include "station/station.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QWidget>

TbForm::TbForm(double scale, QWidget *parent)
    : QMainWindow(parent), m_station(new Station(BoardLink::instance(), this)),
      m_game(m_station->game()), QuestionArray(m_station->questionSets()),
      MyExit(m_game->state().MyExit), gmPointer(m_game->state().gmPointer),
      gmUnit(m_game->state().gmUnit), gmCount(m_game->state().gmCount),
      gmTime(m_game->state().gmTime), m_scale(scale)
{
    setObjectName(QStringLiteral("bForm"));
    Icons = new IconImageList;
    m_contestants = m_station->contestants();
    m_anchors = new Anchors(m_scale, this);
    buildControls();
    buildSessionWarning();
    buildRowRemoval();
    buildRowCorrection();
    buildRankingPage();
    buildSetupControls();
    buildProjectorControls();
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
    return screen->logicalDotsPerInch() / 120.0;
}

int TbForm::px(int designPixels) const
{
    return qRound(designPixels * m_scale);
}

void TbForm::connectHandlers()
{
    connect(InitTimer, &QTimer::timeout, this, [this] { InitTimerTimer(InitTimer); });
    // The newest line in sight as lines come (see FollowingLog).
    connect(m_station, &Station::logLine, StatusText,
            [this](const QString &line) { FollowingLog::append(StatusText, line); });
    connect(m_station, &Station::logCleared, StatusText, &QPlainTextEdit::clear);
    connectWindowHandlers();
    connectQuestionHandlers();
    connectRegistrationHandlers();
    connectGameHandlers();
    connectContestantHandlers();
    connectBoardHandlers();
    connectRankingHandlers();
    connectGroupHandlers();
}

bool TbForm::eventFilter(QObject *watched, QEvent *event)
{
    if (filterWindowEvent(watched, event))
        return true;
    if (filterRegistrationEvent(watched, event))
        return true;
    if (filterGameEvent(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// Keys that no focused control took end up here, as they would reach the
// window itself.
void TbForm::keyPressEvent(QKeyEvent *event)
{
    // Enter on the game page closes a group game's question.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        BackPageControl->currentIndex() == GamePage)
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

QColor PanelColor(const QWidget *panel)
{
    return panel->palette().color(QPalette::Window);
}

void SetPanelColor(QWidget *panel, const QColor &colour)
{
    QPalette pal = panel->palette();
    if (pal.color(QPalette::Window) == colour)
        return;
    pal.setColor(QPalette::Window, colour);
    panel->setPalette(pal);
}
