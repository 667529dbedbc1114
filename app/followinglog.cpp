#include "app/followinglog.h"

#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

FollowingLog::FollowingLog(QPlainTextEdit *edit)
    : QObject(edit), m_edit(edit), m_bar(edit->verticalScrollBar())
{
    setObjectName(QStringLiteral("FollowingLog"));
    // The range grows with the lines, and changes when the box is shown or
    // resized; the value moves when anybody scrolls.
    connect(m_bar, &QScrollBar::rangeChanged, this, &FollowingLog::toEnd);
    connect(m_bar, &QScrollBar::valueChanged, this, &FollowingLog::valueChanged);
}

void FollowingLog::append(QPlainTextEdit *edit, const QString &line)
{
    if (auto *follower = edit->findChild<FollowingLog *>(QString(), Qt::FindDirectChildrenOnly))
        follower->append(line);
    else
        edit->appendPlainText(line);
}

// As appendPlainText adds a line, but with a cursor of its own: the box's
// cursor and its view stay where the operator left them.
void FollowingLog::append(const QString &line)
{
    // Where the operator left the view: not every way of scrolling a plain
    // text box tells its scroll bar's valueChanged (its page keys do not).
    m_following = m_bar->value() >= m_bar->maximum();
    QTextDocument *document = m_edit->document();
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    end.beginEditBlock();
    if (!document->isEmpty())
        end.insertBlock();
    end.insertText(line);
    end.endEditBlock();
    toEnd();
}

void FollowingLog::toEnd()
{
    if (!m_following || m_bar->value() == m_bar->maximum())
        return;
    const QScopedValueRollback<bool> moving(m_moving, true);
    m_bar->setValue(m_bar->maximum());
}

void FollowingLog::valueChanged(int value)
{
    if (m_moving)
        return;
    // Scrolled away from the end to read, or back to it.
    m_following = value >= m_bar->maximum();
}
