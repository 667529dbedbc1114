#pragma once

#include "ranking/rankingmodel.h"

#include <QPointer>
#include <QWidget>

class QScreen;

// The ranking announced on a projector: large type on a dark ground, the
// places revealed from the last to the first, one place per step (a shared
// place at once). A step is a click, the space bar, Enter, an arrow key or
// a presenter's "page down"; the right button, Backspace or "page up" take
// the last one back, Home hides them all again and End shows them all. What
// shows is the newest place on top with the places announced before it
// below, as many as the screen holds readably from the back of a classroom:
// place, name, school, class, points and time. Never a contact: the ranking
// has none.
//
// The widget reads the ranking as it stands and follows its changes. It can
// stand in a window of its own (showFullScreenOn) or inside another one;
// Esc asks whoever shows it to close it.
class RankingAnnouncement : public QWidget
{
    Q_OBJECT

public:
    explicit RankingAnnouncement(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    ~RankingAnnouncement() override;

    // The ranking to announce; not owned. The announcement starts again
    // with nothing revealed.
    void setRanking(const RankingModel *ranking);
    const RankingModel *ranking() const { return m_ranking; }

    // Announced from this place up (0: from the last): a long ranking need
    // not be stepped through from place 300. The places below it are not
    // shown. Starts again with nothing revealed.
    void setStartPlace(int place);
    int startPlace() const { return m_startPlace; }

    // Rows of the ranking revealed, counted from the last one announced.
    int revealedRows() const { return m_revealed; }
    int totalRows() const;
    // The rows from the first place to the start place.
    int announcedRows() const;
    bool isComplete() const { return announcedRows() > 0 && m_revealed == announcedRows(); }
    // The ranking's rows on screen now, best first (none before the first
    // step).
    int firstShownRow() const;
    int shownRowCount() const;

    // Shows the announcement as a window of its own, full screen on screen
    // (the primary screen when null). The window goes when it is closed.
    void showFullScreenOn(QScreen *screen);
    // While the announcement is shown, the keys typed into window come
    // here instead. A presenter's remote types into whichever window has
    // the keyboard, and on a screen without a window manager (X11 with a
    // screen of its own for the projector) the announcement never gets it:
    // it stays with the station's window. Not while a text field of window
    // has its focus: the operator is typing. Given before showFullScreenOn,
    // the announcement leaves the keyboard with window.
    void takeKeysOf(QWidget *window);

public Q_SLOTS:
    void revealNext();
    void hideLast();
    void revealAll();
    void restart();

Q_SIGNALS:
    void revealChanged(int revealed, int total);
    // The first place is out.
    void completed();
    // Esc: whoever shows the announcement closes it.
    void closeRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void setRevealed(int revealed);
    void disconnectRanking();
    void rankingChanged();
    // The first row of the place that row shares, and the row after it.
    int placeStart(int row) const;
    int placeEnd(int row) const;
    int rowsPerScreen() const;

    QPointer<const RankingModel> m_ranking;
    QPointer<QWidget> m_keysOf;
    QList<QMetaObject::Connection> m_connections;
    int m_revealed = 0;
    int m_startPlace = 0;
};
