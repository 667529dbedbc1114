/*
 * Keeps the contestants in one list and serves them to views, while the same text() cells feed the
 * list file through records() and CsvWriter. Rows come in through three append methods that share
 * m_lastNumber, which only grows; removeRows() leaves it alone. Corrections go through setData(),
 * which reports them both to the views and as corrected(). Each insert or removal sits between
 * Qt's begin and end calls, which keep views and proxies in step.
 */
#include "contestants/contestantsmodel.h"

#include "contestants/csvwriter.h"

#include <utility>

QStringList ContestantsModel::titles()
{
    // The order must match the Column enum, because headerData() picks a title by column number
    // and records() lines the cells up under them.
    return {QStringLiteral("No."),    QStringLiteral("Body"),
            QStringLiteral("Čas"),    QStringLiteral("Meno a priezvisko"),
            QStringLiteral("Trieda"), QStringLiteral("Škola"),
            QStringLiteral("eMail")};
}

int ContestantsModel::rowCount(const QModelIndex &parent) const
{
    // Rows have no children, so a valid parent gets 0; otherwise a tree-like view would find the
    // whole table again under each cell.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ContestantsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ContestantsModel::text(const ContestantRow &row, int column)
{
    switch (column) {
    case NumberColumn:
        return QString::number(row.number);
    case PointsColumn:
        return QString::number(row.points);
    case TimeColumn:
        return QString::number(row.tenths);
    case NameColumn:
        return row.name;
    case ClassColumn:
        return row.className;
    case SchoolColumn:
        return row.school;
    case ContactColumn:
        return row.contact;
    default:
        return QString();
    }
}

QVariant ContestantsModel::data(const QModelIndex &index, int role) const
{
    // Refuses an index that is invalid, out of range or from another model, so the at() below
    // stays inside the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    const ContestantRow &r = m_rows.at(index.row());
    if (role == Qt::DisplayRole)
        return text(r, index.column());
    if (role == Qt::EditRole)
        return isCorrectable(index.column()) ? QVariant(text(r, index.column())) : QVariant();
    // Sorted as text, "10" would come before "9"; as numbers, 9 comes first.
    if (role == ValueRole) {
        switch (index.column()) {
        case NumberColumn:
            return r.number;
        case PointsColumn:
            return r.points;
        case TimeColumn:
            return r.tenths;
        default:
            return text(r, index.column());
        }
    }
    return QVariant();
}

QVariant ContestantsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (section < 0 || section >= (orientation == Qt::Vertical ? rowCount() : ColumnCount))
        return QVariant();
    // This is the position, not the contestant's number: with the first of three games removed,
    // the headers read 1 and 2 beside numbers 2 and 3.
    if (orientation == Qt::Vertical)
        return section + 1;
    return titles().at(section);
}

Qt::ItemFlags ContestantsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const Qt::ItemFlags shown = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return isCorrectable(index.column()) ? shown | Qt::ItemIsEditable : shown;
}

bool ContestantsModel::isCorrectable(int column)
{
    switch (column) {
    case NameColumn:
    case ClassColumn:
    case SchoolColumn:
    case ContactColumn:
        return true;
    default:
        return false;
    }
}

// Points into the given row, or is null for the number columns. The cases must stay the same as in
// isCorrectable(), or a cell offered for editing would refuse the text.
QString *ContestantsModel::textCell(ContestantRow &row, int column)
{
    switch (column) {
    case NameColumn:
        return &row.name;
    case ClassColumn:
        return &row.className;
    case SchoolColumn:
        return &row.school;
    case ContactColumn:
        return &row.contact;
    default:
        return nullptr;
    }
}

bool ContestantsModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole ||
        !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return false;
    ContestantRow &r = m_rows[index.row()];
    QString *cell = textCell(r, index.column());
    // The value must already be a QString; nothing is converted.
    if (!cell || value.userType() != QMetaType::QString)
        return false;
    const QString after = value.toString();
    // Unchanged text counts as accepted but emits no signal, so no empty correction is reported.
    if (after == *cell)
        return true;
    const QString before = std::exchange(*cell, after);
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole, ValueRole});
    Q_EMIT corrected(r.number, index.column(), before, after);
    return true;
}

bool ContestantsModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > m_rows.size())
        return false;
    // Qt takes the last row as inclusive: removing 2 rows from row 3 announces 3 to 4.
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    m_rows.remove(row, count);
    endRemoveRows();
    return true;
}

int ContestantsModel::appendRow(ContestantRow row)
{
    const int at = int(m_rows.size());
    if (row.number == 0)
        row.number = m_lastNumber + 1;
    // After 7, a row with 0 becomes 8. A row that brings 12 keeps it and the next becomes 13,
    // while one that brings 3 does not pull the count back.
    m_lastNumber = qMax(m_lastNumber, row.number);
    beginInsertRows(QModelIndex(), at, at);
    m_rows.append(std::move(row));
    endInsertRows();
    return at;
}

void ContestantsModel::appendRows(const QList<ContestantRow> &rows)
{
    // With no rows the last index would fall before the first, which beginInsertRows() does not
    // accept.
    if (rows.isEmpty())
        return;
    const int at = int(m_rows.size());
    // The next game is numbered after every number they bring.
    for (const ContestantRow &r : rows)
        m_lastNumber = qMax(m_lastNumber, r.number);
    beginInsertRows(QModelIndex(), at, at + int(rows.size()) - 1);
    m_rows.append(rows);
    endInsertRows();
}

void ContestantsModel::appendNewRows(QList<ContestantRow> rows)
{
    // The count moves on inside the loop, so after 5 three rows with 0 become 6, 7 and 8. The list
    // is the method's own copy, so the caller does not see these numbers.
    for (ContestantRow &r : rows) {
        if (r.number == 0)
            r.number = m_lastNumber + 1;
        m_lastNumber = qMax(m_lastNumber, r.number);
    }
    if (rows.isEmpty())
        return;
    const int at = int(m_rows.size());
    beginInsertRows(QModelIndex(), at, at + int(rows.size()) - 1);
    m_rows.append(rows);
    endInsertRows();
}

bool ContestantsModel::containsContact(const QString &contact) const
{
    for (const ContestantRow &r : m_rows) {
        // An empty contact matches a row that has none.
        if (r.contact == contact)
            return true;
    }
    return false;
}

QList<QStringList> ContestantsModel::records() const
{
    QList<QStringList> all;
    all.reserve(m_rows.size() + 1);
    // The titles go in even when the table is empty, so the list file then holds just its title
    // line.
    all.append(titles());
    for (const ContestantRow &r : m_rows) {
        QStringList cells;
        for (int c = 0; c < ColumnCount; ++c)
            cells.append(text(r, c));
        all.append(cells);
    }
    return all;
}

QByteArray ContestantsModel::listBytes() const
{
    return CsvWriter::document(records());
}
