/*
 * Ranks the contestants table as a proxy: lessThan gives the order, the filters choose rows and
 * columns, and data, headerData and rankedRows add the places. Places are counted on demand into
 * m_places, which forgetPlaces empties whenever rows, their order or their data change. After rows
 * come, go or are reordered, a queued announcePlaces has the views read the place column again.
 */
#include "ranking/rankingmodel.h"

// Columns are refused from ContactColumn upwards, so those that remain have the same number in the
// ranking and in the table; Column and the switches in data rely on that.
static_assert(int(RankingModel::ColumnCount) == int(ContestantsModel::ContactColumn),
              "the ranking has every column of the table but the contact, the last one");

RankingModel::RankingModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    // Whatever changes the rows or their order counts the places anew.
    connect(this, &QAbstractItemModel::rowsInserted, this, &RankingModel::forgetPlaces);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &RankingModel::forgetPlaces);
    connect(this, &QAbstractItemModel::rowsMoved, this, &RankingModel::forgetPlaces);
    connect(this, &QAbstractItemModel::layoutChanged, this, &RankingModel::forgetPlaces);
    connect(this, &QAbstractItemModel::modelReset, this, &RankingModel::forgetPlaces);
    // The signal sent by announcePlaces arrives here as well and only empties the cache.
    // Connecting dataChanged to announcePlaces too would make it call itself again without end.
    connect(this, &QAbstractItemModel::dataChanged, this, &RankingModel::forgetPlaces);
    // A row that comes or goes moves the places of the rows below it; views
    // hear of it once the change itself is through.
    for (auto moved : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, moved, this, &RankingModel::announcePlaces, Qt::QueuedConnection);
    // Connected apart from the loop because layoutChanged has a different signature, and the
    // braced list needs one type.
    connect(this, &QAbstractItemModel::layoutChanged, this, &RankingModel::announcePlaces,
            Qt::QueuedConnection);
    // The order is the ranking's own, whatever the column.
    sort(0, Qt::AscendingOrder);
}

void RankingModel::announcePlaces()
{
    // The call is queued, so the rows are counted at delivery and may differ from those at the
    // time of the signal. An empty ranking has no last index to name.
    const int n = rowCount();
    if (n > 0)
        Q_EMIT dataChanged(index(0, PlaceColumn), index(n - 1, PlaceColumn),
                           {Qt::DisplayRole, PlaceRole});
}

void RankingModel::setSourceModel(QAbstractItemModel *source)
{
    Q_ASSERT(!source || qobject_cast<ContestantsModel *>(source));
    forgetPlaces();
    QSortFilterProxyModel::setSourceModel(source);
    sort(0, Qt::AscendingOrder);
}

// Null without a source or with one of another type. Callers test for it, except rowAt, which
// needs a row that passed the filter.
ContestantsModel *RankingModel::contestants() const
{
    return qobject_cast<ContestantsModel *>(sourceModel());
}

void RankingModel::setSchoolFilter(const std::optional<QString> &school)
{
    // nullopt and an empty text are unequal, so a change from every school to the school without a
    // name does filter again.
    if (school == m_school)
        return;
    m_school = school;
    forgetPlaces();
    invalidateRowsFilter();
}

void RankingModel::setClassFilter(const std::optional<QString> &className)
{
    if (className == m_class)
        return;
    m_class = className;
    forgetPlaces();
    invalidateRowsFilter();
}

QString RankingModel::filterCaption() const
{
    QStringList parts;
    if (m_school)
        parts << QStringLiteral("Škola: ") + *m_school;
    if (m_class)
        parts << (parts.isEmpty() ? QStringLiteral("Trieda: ") : QStringLiteral("trieda: ")) +
                     *m_class;
    return parts.join(QStringLiteral(", "));
}

QStringList RankingModel::titles()
{
    // headerData picks a title by column number, so the order here must match Column.
    return {QStringLiteral("Poradie"),           QStringLiteral("Body"),   QStringLiteral("Čas"),
            QStringLiteral("Meno a priezvisko"), QStringLiteral("Trieda"), QStringLiteral("Škola")};
}

QString RankingModel::placeText(int place)
{
    return QString::number(place) + QLatin1Char('.');
}

QString RankingModel::secondsNumber(qint64 tenths)
{
    // Whole tenths, so nothing is rounded: 0,1 s apart stays 0,1 s apart.
    const QString sign = tenths < 0 ? QStringLiteral("-") : QString();
    // Negated as unsigned because the smallest qint64 has no positive counterpart. The sign is
    // written separately, since the whole seconds may be 0: -5 gives "-0,5".
    const quint64 t = tenths < 0 ? quint64(0) - quint64(tenths) : quint64(tenths);
    return sign + QString::number(t / 10) + QLatin1Char(',') + QString::number(t % 10);
}

QString RankingModel::secondsText(qint64 tenths)
{
    return secondsNumber(tenths) + QStringLiteral(" s");
}

bool RankingModel::ranksBefore(const ContestantRow &a, const ContestantRow &b)
{
    if (a.points != b.points)
        return a.points > b.points;
    if (a.tenths != b.tenths)
        return a.tenths < b.tenths;
    return a.number < b.number;
}

// Unlike ranksBefore, this leaves out the number: it settles the order within a place but does not
// split the place.
bool RankingModel::tied(const ContestantRow &a, const ContestantRow &b)
{
    return a.points == b.points && a.tenths == b.tenths;
}

bool RankingModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const ContestantsModel *table = contestants();
    if (!table)
        return left.row() < right.row();
    // The proxy passes indexes of the source model here, so their rows address the table directly.
    const ContestantRow &a = table->row(left.row());
    const ContestantRow &b = table->row(right.row());
    if (ranksBefore(a, b))
        return true;
    if (ranksBefore(b, a))
        return false;
    // Equal in every respect (numbers given twice): the table's order.
    return left.row() < right.row();
}

bool RankingModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const ContestantsModel *table = contestants();
    // The ranking is flat, so rows under a parent are refused. Without a contestants table no row
    // passes and the ranking is empty.
    if (sourceParent.isValid() || !table || sourceRow < 0 || sourceRow >= table->rowCount())
        return false;
    const ContestantRow &r = table->row(sourceRow);
    return (!m_school || r.school == *m_school) && (!m_class || r.className == *m_class);
}

bool RankingModel::filterAcceptsColumn(int sourceColumn, const QModelIndex &) const
{
    return sourceColumn >= 0 && sourceColumn < ColumnCount;
}

const ContestantRow &RankingModel::rowAt(int row) const
{
    // Valid only for a row below rowCount(). Such a row passed filterAcceptsRow, which requires
    // the table, so contestants() is not null here.
    return contestants()->row(mapToSource(index(row, 0)).row());
}

void RankingModel::countPlaces() const
{
    const int n = rowCount();
    // A cache of the right size counts as current, so a change that keeps the number of rows must
    // clear it: new points in a ranking of 5 would otherwise leave 5 old places.
    if (m_places.size() == n)
        return;
    m_places.clear();
    m_places.reserve(n);
    // Three rows with 30 points in 100 tenths, the same again, and 20 points get 1, 1 and 3: the
    // third is not tied and takes r + 1.
    for (int r = 0; r < n; ++r) {
        // Tied with the row before: its place; otherwise one more than the
        // rows before it.
        if (r > 0 && tied(rowAt(r - 1), rowAt(r)))
            m_places.append(m_places.last());
        else
            m_places.append(r + 1);
    }
}

int RankingModel::place(int row) const
{
    if (row < 0 || row >= rowCount() || !contestants())
        return 0;
    countPlaces();
    return m_places.at(row);
}

QList<RankedRow> RankingModel::rankedRows() const
{
    QList<RankedRow> ranked;
    if (!contestants())
        return ranked;
    const int n = rowCount();
    ranked.reserve(n);
    // The first place(r) counts all places and the later ones read the cache. Each entry holds its
    // own ContestantRow, so the list does not follow later changes of the table.
    for (int r = 0; r < n; ++r)
        ranked.append({place(r), rowAt(r)});
    return ranked;
}

QVariant RankingModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    // Answered before the column is looked at, so each column gives the place.
    if (role == PlaceRole)
        return place(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case PlaceColumn:
            return placeText(place(index.row()));
        case TimeColumn:
            return secondsText(rowAt(index.row()).tenths);
        // The other columns show what the table gives, through the base class at the end, as does
        // ValueRole.
        default:
            break;
        }
    }
    if (role == Qt::TextAlignmentRole) {
        switch (index.column()) {
        case PlaceColumn:
        case PointsColumn:
        case TimeColumn:
            return int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        }
    }
    return QSortFilterProxyModel::data(index, role);
}

QVariant RankingModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < ColumnCount)
        return titles().at(section);
    // The row header shows the place instead of a running number, so tied rows carry the same one.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return section >= 0 && section < rowCount() ? QVariant(place(section)) : QVariant();
    return QSortFilterProxyModel::headerData(section, orientation, role);
}
