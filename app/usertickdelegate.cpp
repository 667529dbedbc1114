/*
 * Raises a flag around the base class's handling of an event.
 */
#include "app/usertickdelegate.h"

bool UserTickDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                   const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const bool outer = m_userTicking;
    m_userTicking = true;
    const bool handled = QStyledItemDelegate::editorEvent(event, model, option, index);
    // A nested call must leave the outer call's flag true.
    m_userTicking = outer;
    return handled;
}
