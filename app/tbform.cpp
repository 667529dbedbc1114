#include "app/tbform.h"

#include "app/followinglog.h"
#include "app/iconimagelist.h"
#include "app/pages/contestantspage.h"
#include "app/pages/pagekit.h"
#include "board/boardlink.h"
#include "game/gamesession.h"
#include "settings/stationsetup.h"
#include "station/station.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

TbForm::TbForm(double scale, QWidget *parent)
    : QMainWindow(parent), m_station(new Station(BoardLink::instance(), this)),
      m_game(m_station->game()), QuestionArray(m_station->questionSets()), m_scale(scale)
{
    setObjectName(QStringLiteral("bForm"));
    Icons = new IconImageList;
    m_contestants = m_station->contestants();
    m_kit = std::make_unique<PageKit>(m_scale, *Icons, this);
    buildControls();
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
    // A fault line stays in sight until something takes text out of the
    // log (a game clears it); then the lasting fault is said again.
    connect(StatusText->document(), &QTextDocument::contentsChange, this,
            [this](int, int removed, int) {
                if (removed > 0)
                    m_station->logTrimmed();
            });
    // The list's save button stands among the question sets.
    connect(SaveBtn, &QPushButton::clicked, m_contestantsPage,
            [this] { m_contestantsPage->SaveBtnClick(SaveBtn); });
    connectWindowHandlers();
    connectQuestionHandlers();
    connectGameHandlers();
    connectBoardHandlers();
    connectRankingHandlers();
}

bool TbForm::eventFilter(QObject *watched, QEvent *event)
{
    if (filterWindowEvent(watched, event))
        return true;
    return QMainWindow::eventFilter(watched, event);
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
