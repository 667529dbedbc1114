#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One contestant: a finished game's result with the registration it was
// played under.
struct ContestantRow
{
    qint64 number = 0; // "No."; 0 takes the next number when appended
    qint64 points = 0;
    qint64 tenths = 0; // the game's time in tenths of a second
    QString name;
    QString className;
    QString school;
    QString contact;

    friend bool operator==(const ContestantRow &a, const ContestantRow &b)
    {
        return a.number == b.number && a.points == b.points && a.tenths == b.tenths &&
               a.name == b.name && a.className == b.className && a.school == b.school &&
               a.contact == b.contact;
    }
};

// The contestants table: one row per finished game, in the order the games
// ended, under the column titles of the contestants list file. Views show
// it, the list file and the session file are made from it, and a ranking
// sorts a proxy of it (ValueRole gives the numbers as numbers). The program
// adds and removes rows; the operator may correct what was registered (the
// name, class, school and contact), never the number, the points or the
// time, which the game gave.
class ContestantsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        NumberColumn,
        PointsColumn,
        TimeColumn,
        NameColumn,
        ClassColumn,
        SchoolColumn,
        ContactColumn,
        ColumnCount
    };
    // A cell's value: the numbers as qint64, the texts as QString. The
    // display role gives every cell as its text.
    static constexpr int ValueRole = Qt::UserRole;

    // "No.", "Body", "Čas", "Meno a priezvisko", "Trieda", "Škola", "eMail".
    static QStringList titles();

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A correction of a registered text (EditRole), taken as typed.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    // Whether the operator may correct the cells of a column.
    static bool isCorrectable(int column);

    const QList<ContestantRow> &rows() const { return m_rows; }
    const ContestantRow &row(int r) const { return m_rows.at(r); }
    // Adds row at the bottom and returns its index. A number of 0 becomes
    // the next number: one more than any number given so far in this table,
    // so the first game is 1, the second 2, and a number stays with its
    // game for the day: removing a row leaves the other numbers as they
    // were (the teacher's notes and a printed list name them) and its own
    // is not given again.
    int appendRow(ContestantRow row);
    // Adds rows at the bottom in one step, their numbers as they are (a
    // continued day's rows keep those of its list).
    void appendRows(const QList<ContestantRow> &rows);
    // Adds rows at the bottom in one step, each numbered as appendRow
    // numbers it (the rows of one group game).
    void appendNewRows(QList<ContestantRow> rows);
    // Whether some row has exactly this contact (nothing trimmed, case
    // counts).
    bool containsContact(const QString &contact) const;

    // The column titles, then every row, each as its cells' texts: the
    // records of the contestants list file.
    QList<QStringList> records() const;
    // The whole contestants list file.
    QByteArray listBytes() const;

Q_SIGNALS:
    // A registered text was corrected: the row's number, the column, and
    // the text before and after.
    void corrected(qint64 number, int column, const QString &before, const QString &after);

private:
    QString *textCell(ContestantRow &row, int column);

    static QString text(const ContestantRow &row, int column);

    QList<ContestantRow> m_rows;
    qint64 m_lastNumber = 0; // the highest number given, removed rows included
};
