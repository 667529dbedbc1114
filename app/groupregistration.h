#pragma once

#include "station/station.h"

#include <QList>
#include <QWidget>

#include <array>
#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;

// The registration of a group game: a row per player, "Hráč A" to
// "Hráč F", each with the player's letter in its colour and the four fields
// of a contestant's registration. The schools and classes are the single
// registration's lists, shared, and grow the same way; a contact already in
// the contestants table is pointed out on its row. A row lights up when its
// player checks in with a press, and its badge gets a tick.
class GroupRegistration : public QWidget
{
    Q_OBJECT

public:
    // The school and class boxes of the single registration lend their
    // lists; font is the rows' own.
    GroupRegistration(QComboBox *schools, QComboBox *classes, const QFont &font,
                      QWidget *parent = nullptr);

    Station::GroupRegistration registration() const;
    // Whether a contact is in the contestants table already.
    void setContactCheck(std::function<bool(const QString &)> known) { m_known = std::move(known); }

    void setCheckedIn(int player, bool checkedIn);
    void clearCheckIns();
    // The rows a start refused as incomplete, marked until they change.
    void showIncomplete(const QList<int> &players);

    QLineEdit *nameEdit(int player) const { return m_rows.at(player - 1).name; }
    QFrame *row(int player) const { return m_rows.at(player - 1).frame; }
    bool isCheckedIn(int player) const { return m_rows.at(player - 1).checkedIn; }

Q_SIGNALS:
    // Enter in the last field of the last row.
    void lastFieldDone();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row
    {
        QFrame *frame = nullptr;
        QLabel *badge = nullptr;
        QLineEdit *name = nullptr;
        QComboBox *school = nullptr;
        QLineEdit *contact = nullptr;
        QComboBox *className = nullptr;
        QLabel *known = nullptr;
        bool checkedIn = false;
        bool incomplete = false;
    };
    void paintRow(int player);
    void leave(QWidget *field);
    QWidget *nextField(QWidget *field) const;

    std::array<Row, Station::Players> m_rows;
    std::function<bool(const QString &)> m_known;
};
