#pragma once

#include <QObject>
#include <QString>

class QAction;
class QComboBox;

// Takes an entry out of an editable drop-down list whose entries are
// remembered (the registration's schools and classes: a school typed wrong,
// a test's class): Delete on the entry highlighted in the open list, or the
// small action at the end of the field, there while the field holds one of
// the entries. The text in the field goes with the entry it was, or leaving
// the field would put the entry back.
class EntryRemoval : public QObject
{
public:
    // Becomes a child of box; listName names the list in the action's tip
    // ("škôl": "Odstrániť „…“ zo zoznamu škôl").
    EntryRemoval(QComboBox *box, const QString &listName);

    QAction *action() const { return m_action; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void remove(int entry);
    void removeTyped();
    int typedEntry() const;
    void update();

    QComboBox *m_box;
    QObject *m_view; // the box's list, kept for comparing only
    QString m_listName;
    QAction *m_action;
};
