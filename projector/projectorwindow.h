#pragma once

#include <QPointer>
#include <QScreen>
#include <QWidget>

class GameSession;
class GameView;
class QStackedLayout;

// The audience's window on a screen of its own (a projector): full screen,
// without a frame, it shows the game page during a game (the question, the
// four answers with their letters and shapes, the flashes and the result)
// and a waiting picture between games; after a group round, its ranking
// until the next game. It shows nothing of the operator's pages. It never
// takes the keyboard's focus, so the keys of a game played on the keyboard
// still go to the operator's window, and a click on it activates nothing.
//
// A window of its own, but owned by the operator's window: it closes with
// it and keeps no run going by itself.
class ProjectorWindow : public QWidget
{
    Q_OBJECT

public:
    // stationName: what the default waiting picture shows.
    ProjectorWindow(const QString &stationName, QWidget *owner);

    GameView *gameView() const { return m_game; }
    // The game page follows this game's signals: it comes up when a game
    // begins and the waiting picture when the game sends its contestant
    // back to the registration or is stopped; while the game waits for its
    // lost board, the page shows that instead of the question. A group
    // round's ranking stays until the next game begins.
    void follow(GameSession *game);

    // What stands between games; the window takes it over and deletes the
    // one before. The station's name until something else is given (the
    // day's ranking, say).
    void setWaitingWidget(QWidget *widget);
    QWidget *waitingWidget() const { return m_waiting; }

    bool showsGame() const;
    void showGame();
    void showWaiting();

    // Full screen on screen, its game page sized for it.
    void showOn(QScreen *screen);
    QScreen *targetScreen() const { return m_screen; }
    // Hidden, and not coming back for whatever it had given way to.
    void switchOff();

    // Another full-screen window takes this one's place on its screen (the
    // ranking's announcement): this one hides, and shows again on its
    // screen once that window is closed. Meanwhile it counts as on.
    void giveWayTo(QWidget *window);
    bool givesWay() const { return m_givingWay; }

Q_SIGNALS:
    // The screen the window was on went away (unplugged); the window has
    // closed.
    void screenLost(const QString &screenName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loseScreen();
    void stopGivingWay();
    void comeBack();

    GameView *m_game = nullptr;
    QWidget *m_waiting = nullptr;
    QStackedLayout *m_pages = nullptr;
    QPointer<QScreen> m_screen;
    bool m_placing = false;
    bool m_givingWay = false;
    QPointer<QWidget> m_inPlace; // the window it gave way to
    bool m_roundRanking = false; // a group round ended with its ranking shown
};

// The station's name, large, with the program's picture above it: the
// projector's picture while nobody plays.
class WaitingPicture : public QWidget
{
    Q_OBJECT

public:
    explicit WaitingPicture(const QString &name, QWidget *parent = nullptr);
    QString name() const { return m_name; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
};
