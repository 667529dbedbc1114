#pragma once

#include "contestants/contestantsmodel.h"

#include <QList>
#include <QSortFilterProxyModel>
#include <QString>

#include <optional>

class ContestantsModel;

// One place of the ranking: the contestant's row of the table and the
// place it shares with every row of the same points and time.
struct RankedRow
{
    int place = 0;
    ContestantRow row;
};

// The contestants ranked: the most points first, then the shorter time.
// Rows of equal points and equal time share a place, and the next place
// counts them all (1, 1, 3); among them the earlier game comes first. A
// sort and filter proxy over the contestants table, so the rows stay the
// table's own: a game that ends, a row removed, show here at once. A filter
// by school and one by class rank the rows that pass them among themselves,
// so the best of a class has place 1 there.
//
// The ranking has no contact column: whatever shows, prints or exports it
// cannot put a pupil's e-mail address on the wall. Its first column is the
// place where the table has its number (the number stays under ValueRole);
// the time reads in seconds with one decimal and its unit.
class RankingModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    enum Column
    {
        PlaceColumn = ContestantsModel::NumberColumn,
        PointsColumn = ContestantsModel::PointsColumn,
        TimeColumn = ContestantsModel::TimeColumn,
        NameColumn = ContestantsModel::NameColumn,
        ClassColumn = ContestantsModel::ClassColumn,
        SchoolColumn = ContestantsModel::SchoolColumn,
        ColumnCount
    };
    // The place as a number, in every column of a row.
    static constexpr int PlaceRole = ContestantsModel::ValueRole + 1;
    // ContestantsModel::ValueRole gives the table's own values: the row's
    // number in the place column, the time in tenths.

    explicit RankingModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;
    ContestantsModel *contestants() const;

    // Only the rows of this school, or of this class (texts as typed, every
    // letter and blank counts; an empty text is a school or class of its
    // own). nullopt: every school, every class.
    void setSchoolFilter(const std::optional<QString> &school);
    void setClassFilter(const std::optional<QString> &className);
    const std::optional<QString> &schoolFilter() const { return m_school; }
    const std::optional<QString> &classFilter() const { return m_class; }
    // What the filters leave, for a heading: "Škola: …, trieda: …", or an
    // empty text without a filter.
    QString filterCaption() const;

    // The place of a row of the ranking, counted from 1; 0 outside it.
    int place(int row) const;
    // The ranking as it stands, best first.
    QList<RankedRow> rankedRows() const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // "Poradie", "Body", "Čas", "Meno a priezvisko", "Trieda", "Škola".
    static QStringList titles();
    // "1." for place 1.
    static QString placeText(int place);
    // A time in tenths of a second in seconds with a decimal comma, "42,1",
    // and with its unit, "42,1 s".
    static QString secondsNumber(qint64 tenths);
    static QString secondsText(qint64 tenths);
    // Whether a ranks before b: more points, or as many in a shorter time;
    // for equal results, the earlier game (the lower number).
    static bool ranksBefore(const ContestantRow &a, const ContestantRow &b);
    // Whether a and b share a place.
    static bool tied(const ContestantRow &a, const ContestantRow &b);

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex &sourceParent) const override;

private:
    const ContestantRow &rowAt(int row) const;
    void forgetPlaces() { m_places.clear(); }
    void announcePlaces();
    void countPlaces() const;

    std::optional<QString> m_school;
    std::optional<QString> m_class;
    // The places of the rows in order, counted when first asked for after a
    // change.
    mutable QList<int> m_places;
};
