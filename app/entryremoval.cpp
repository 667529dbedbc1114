/*
 * Offers removal of an entry from an editable combo box, by a key in its open list or by an action
 * in its field. Both ways end in remove(), which takes the entry out of the model and sets the
 * field's text again. Changes of the text or of the model's rows call update(), which shows the
 * action while the text equals an entry.
 */
#include "app/entryremoval.h"

#include "ranking/plaintext.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyle>

// box must be editable already, or lineEdit() is null, and must have its final model and view: the
// connections and the event filter go to those it has now.
EntryRemoval::EntryRemoval(QComboBox *box, const QString &listName)
    : QObject(box), m_box(box), m_view(box->view()), m_listName(listName)
{
    m_action =
        new QAction(box->style()->standardIcon(QStyle::SP_LineEditClearButton), QString(), this);
    m_action->setObjectName(QStringLiteral("RemoveEntryAction"));
    m_action->setVisible(false);
    box->lineEdit()->addAction(m_action, QLineEdit::TrailingPosition);
    connect(m_action, &QAction::triggered, this, &EntryRemoval::removeTyped);
    connect(box, &QComboBox::editTextChanged, this, &EntryRemoval::update);
    connect(box->model(), &QAbstractItemModel::rowsInserted, this, &EntryRemoval::update);
    connect(box->model(), &QAbstractItemModel::rowsRemoved, this, &EntryRemoval::update);
    m_view->installEventFilter(this);
}

bool EntryRemoval::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by the pointer kept: while the box is destroyed its list
    // still sends events, and the box must not be asked for anything then.
    if (watched == m_view && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Delete)) {
        const QModelIndex highlighted = static_cast<QAbstractItemView *>(watched)->currentIndex();
        if (highlighted.isValid())
            remove(highlighted.row());
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// Matched exactly, as the list adds entries: case and blanks count.
int EntryRemoval::typedEntry() const
{
    const QString typed = m_box->currentText();
    if (typed.isEmpty())
        return -1;
    for (int i = 0; i < m_box->count(); ++i) {
        if (m_box->itemText(i) == typed)
            return i;
    }
    return -1;
}

void EntryRemoval::removeTyped()
{
    const int entry = typedEntry();
    if (entry >= 0)
        remove(entry);
}

void EntryRemoval::remove(int entry)
{
    // Both texts are read first, because removeItem() and setCurrentIndex() can change them.
    const QString gone = m_box->itemText(entry);
    const QString typed = m_box->currentText();
    m_box->removeItem(entry);
    // Removing an entry may make another the current one.
    m_box->setCurrentIndex(-1);
    // With 3.B in the field, removing 4.A leaves 3.B there, while removing 3.B empties the field.
    m_box->setEditText(typed == gone ? QString() : typed);
}

void EntryRemoval::update()
{
    const int entry = typedEntry();
    m_action->setVisible(entry >= 0);
    if (entry >= 0)
        m_action->setToolTip(QStringLiteral("Odstrániť „%1“ zo zoznamu %2")
                                 .arg(PlainText::oneLine(m_box->itemText(entry)), m_listName));
}
