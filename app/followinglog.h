#pragma once

#include <QObject>

class QPlainTextEdit;
class QScrollBar;
class QString;

// Keeps the newest line of a log in sight: whenever a line is added, the
// box scrolls to its end, unless the operator has scrolled up to read; back
// at the end, it follows again. QPlainTextEdit's own append scrolls before
// the new line is laid out, so the newest line always stayed just below the
// fold, and it does not scroll at all while the box is not shown.
class FollowingLog : public QObject
{
    Q_OBJECT

public:
    // Becomes a child of edit.
    explicit FollowingLog(QPlainTextEdit *edit);

    // Adds line at the end of edit, followed by edit's FollowingLog if it
    // has one.
    static void append(QPlainTextEdit *edit, const QString &line);

    // Whether the box shows its end as lines come.
    bool following() const { return m_following; }

private:
    void append(const QString &line);
    void toEnd();
    void valueChanged(int value);

    QPlainTextEdit *m_edit;
    QScrollBar *m_bar;
    bool m_following = true;
    bool m_moving = false; // the box is being scrolled from here
};
