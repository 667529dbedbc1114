#pragma once

#include "game/gamesession.h"

#include <QColor>
#include <QList>
#include <QWidget>

class PlayerTiles;
class QFrame;
class QLabel;
struct PanelStates;

// The game as players see it: the question above, the four answers below
// it in two rows (A top left, B top right, C bottom left, D bottom right),
// each in its own colour or dark. The window's game page is one, the
// projector shows another; both are laid out alike.
//
// The panels carry the names the window's handlers know them by.
class GameView : public QWidget
{
    Q_OBJECT

public:
    // scale: screen pixels per design pixel (the design's game page is
    // 1145 x 600 at 120 pixels per inch).
    explicit GameView(double scale, QWidget *parent = nullptr);

    QLabel *TextPanel = nullptr;
    QFrame *Panel1 = nullptr; // the two rows of answers
    QFrame *Panel2 = nullptr; // upper row: A and B
    QFrame *Panel3 = nullptr; // lower row: C and D
    QLabel *AnswerPanelA = nullptr;
    QLabel *AnswerPanelB = nullptr;
    QLabel *AnswerPanelC = nullptr;
    QLabel *AnswerPanelD = nullptr;

    // Panel 1 to 4 (A to D).
    QLabel *answerPanel(int answer) const;
    // The colour of a lit panel, 1 to 4.
    static QColor ownColour(int answer);

    // The fonts, the height of the answer rows and the mark, for another
    // scale (the projector's screen).
    void setScale(double scale);
    // The upper row half of Panel1's outer height, the left panels half its
    // outer width: the rows and columns split evenly whatever the size.
    void layoutPanels();
    // Texts too long for their panel at the page's font shrink until they
    // fit, instead of running out of the panel (the projector's large font
    // on long answers).
    void setFitsText(bool fits);

    // Each answer panel with its letter A to D on a shape of its own in a
    // corner (see AnswerKey), its text kept clear of it; the colours stay.
    void setShowsAnswerKeys(bool shows);
    bool showsAnswerKeys() const { return m_keys; }
    // Where a panel's text goes: its contents, clear of the answer's key.
    static QRect textRoom(const QLabel *panel);

    // Marks the correct answer's panel with a sign, for the operator's eyes
    // only: the window shows it while the audience looks at the projector.
    void setMarksCorrectAnswer(bool marks);
    bool marksCorrectAnswer() const { return m_marks; }
    // The panel marked now, 0 for none.
    int markedAnswer() const;

    // What the game shows, step by step.
    void showQuestion(const QString &question, const QStringList &answers, int correct);
    void showPanels(const PanelStates &panels);
    void showResult(int points, qint64 tenths);
    // A group game's end: the round's ranking in the question's place, and
    // on the players' tiles.
    void showGroupResult(const QList<GameSession::PlayerResult> &results);

    // The players of a group game, under the answers.
    PlayerTiles *tiles() const { return m_tiles; }

    // Shows the game from its own signals.
    void follow(GameSession *game);

    // "Zariadenie je odpojené — hra čaká": while the game waits for its lost
    // board, this over the whole view instead of the question, so that
    // nobody answers in thought meanwhile.
    static QString boardWaitText();
    void setBoardWait(bool waiting);
    bool showsBoardWait() const;
    QLabel *BoardWaitPanel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    int px(int designPixels) const;
    void fitText(QLabel *label);
    void fitAll();
    void updateMark();
    void fitBoardWait();
    void placeAnswerKeys();

    PlayerTiles *m_tiles = nullptr;
    bool m_ranking = false; // the round's ranking stands where the question did
    void endRanking();
    double m_scale;
    bool m_fits = false;
    bool m_marks = false;
    bool m_keys = false;
    int m_correct = 0;        // of the question shown; 0 after the result
    QList<QWidget *> m_signs; // one per answer panel
    QList<QWidget *> m_answerKeys;
};
