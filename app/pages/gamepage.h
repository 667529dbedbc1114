#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class GameSession;
class GameView;
class QFrame;
class QLabel;
class QTimer;
struct PanelStates;

// The game page, "Hra" (GameTabSheet): the game as the operator sees it, in
// a GameView that follows the game's steps, and the notice over it while
// the game waits for its lost board.
class GamePage : public QWidget
{
    Q_OBJECT

public:
    // scale: screen pixels per design pixel.
    GamePage(double scale, GameSession *game, QWidget *parent = nullptr);

    // The answer panels' own colours and the dark one, which the game
    // lights the panels with; taken once, by the start-up.
    void takePanelColours();
    // The answer rows and columns split evenly, as the page is now.
    void layoutPanels();
    // The operator sees the correct answer while the audience looks at the
    // projector.
    void setMarksCorrectAnswer(bool marks);

    // "Zariadenie je odpojené — hra čaká", over the page while the game
    // waits for its lost board.
    static QString BoardWaitText();

    void GameTimerTimer(QObject *Sender = nullptr);

    // ---- controls, under their design names: the view's panels
    GameView *GamePageView = nullptr;
    QLabel *TextPanel = nullptr;
    QFrame *Panel1 = nullptr;
    QFrame *Panel2 = nullptr;
    QFrame *Panel3 = nullptr;
    QLabel *AnswerPanelA = nullptr;
    QLabel *AnswerPanelB = nullptr;
    QLabel *AnswerPanelC = nullptr;
    QLabel *AnswerPanelD = nullptr;
    QLabel *BoardWaitPanel = nullptr;
    QTimer *GameTimer = nullptr; // the game's clock, the game's own

    // The panels' colours, taken by takePanelColours.
    QColor c1 = Qt::black, c2 = Qt::black, c3 = Qt::black, c4 = Qt::black;
    QColor cBack = Qt::black;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ShowPanels(const PanelStates &panels);

    GameSession *const m_game;
};

// Colour of a panel as the game sets and reads it.
QColor PanelColor(const QWidget *panel);
void SetPanelColor(QWidget *panel, const QColor &colour);
