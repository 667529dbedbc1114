#include "app/pages/gamepage.h"

#include "app/pages/pagekit.h"
#include "game/gamesession.h"
#include "projector/gameview.h"
#include "projector/playertiles.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

GamePage::GamePage(double scale, GameSession *game, QWidget *parent) : QWidget(parent), m_game(game)
{
    setObjectName(QStringLiteral("GameTabSheet"));
    resize(designPageSize(scale));
    // The question above, the four answers in two rows below, as the
    // projector shows them too.
    QFont gameFont = serifFont();
    gameFont.setBold(true);
    gameFont.setPixelSize(qMax(1, qRound(60 * scale)));
    setFont(gameFont);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    GamePageView = new GameView(scale, this);
    layout->addWidget(GamePageView);
    TextPanel = GamePageView->TextPanel;
    Panel1 = GamePageView->Panel1;
    Panel2 = GamePageView->Panel2;
    Panel3 = GamePageView->Panel3;
    AnswerPanelA = GamePageView->AnswerPanelA;
    AnswerPanelB = GamePageView->AnswerPanelB;
    AnswerPanelC = GamePageView->AnswerPanelC;
    AnswerPanelD = GamePageView->AnswerPanelD;
    // The design's captions until the first question replaces them.
    for (QLabel *p : {TextPanel, AnswerPanelA, AnswerPanelB, AnswerPanelC, AnswerPanelD})
        p->setText(p->objectName());
    GameTimer = game->clockTimer();

    // What the game does, the page shows, as the game's steps come.
    // Question texts are shown as they are written, never as markup (the
    // game view's panels are made so).
    connect(game, &GameSession::questionShown, this,
            [this](const QString &question, const QStringList &answers, int correct) {
                GamePageView->showQuestion(question, answers, correct);
            });
    connect(game, &GameSession::panelsChanged, this, &GamePage::ShowPanels);
    connect(game, &GameSession::resultShown, GamePageView, &GameView::showResult);
    connect(game, &GameSession::groupResultShown, GamePageView, &GameView::showGroupResult);
    GamePageView->tiles()->follow(game);

    // While the game waits for its lost board, the page says so over the
    // question in large type, as the projector does: the contestant cannot
    // answer, and the time does not run.
    BoardWaitPanel = GamePageView->BoardWaitPanel;
    connect(game, &GameSession::boardWaitChanged, GamePageView, &GameView::setBoardWait);

    // The panels are laid out by their parents after the window's own
    // resize, so their new sizes are taken as they arrive.
    Panel1->installEventFilter(this);
}

bool GamePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Panel1 && event->type() == QEvent::Resize)
        layoutPanels();
    return QWidget::eventFilter(watched, event);
}

void GamePage::takePanelColours()
{
    c1 = PanelColor(AnswerPanelA);
    c2 = PanelColor(AnswerPanelB);
    c3 = PanelColor(AnswerPanelC);
    c4 = PanelColor(AnswerPanelD);
    cBack = PanelColor(TextPanel);
}

// The upper answer row half of Panel1's height, the left panels half its
// width; the sizes hold as soon as this returns.
void GamePage::layoutPanels()
{
    GamePageView->layoutPanels();
}

void GamePage::setMarksCorrectAnswer(bool marks)
{
    GamePageView->setMarksCorrectAnswer(marks);
}

QString GamePage::BoardWaitText()
{
    return GameView::boardWaitText();
}

void GamePage::GameTimerTimer(QObject *)
{
    m_game->tick();
}

void GamePage::ShowPanels(const PanelStates &panels)
{
    QLabel *const shown[] = {AnswerPanelA, AnswerPanelB, AnswerPanelC, AnswerPanelD};
    const QColor own[] = {c1, c2, c3, c4};
    for (int k = 0; k < 4; ++k)
        SetPanelColor(shown[k], panels.lit[k] ? own[k] : cBack);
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
