#pragma once

#include <QStyledItemDelegate>

// Item delegate of a list with check boxes that tells a tick changed by the
// operator (mouse or keyboard on the entry's box) from one set by code:
// every user edit of a tick passes through editorEvent, code never does.
class UserTickDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // True while the operator's own tick change is being applied.
    bool userTicking() const { return m_userTicking; }

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    bool m_userTicking = false;
};
