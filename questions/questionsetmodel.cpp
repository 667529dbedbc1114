/*
 * Table model over a list of questions, one row for each, with columns for the text, the four
 * answers and the correct answer. Edits from a view arrive through setData and the row methods,
 * which check their arguments, change m_questions and then call changed(). setQuestions replaces
 * the whole list and clears the modified flag instead. gaps() works out afresh what a row lacks,
 * and data() shows the result as a tooltip.
 */
#include "questions/questionsetmodel.h"

namespace {

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

QuestionSetModel::QuestionSetModel(QObject *parent) : QAbstractTableModel(parent) {}

void QuestionSetModel::setQuestions(const QList<QuestionEntry> &questions)
{
    beginResetModel();
    m_questions = questions;
    endResetModel();
    m_modified = false;
}

// An empty list means a complete row, but also a row that does not exist, so a caller has to know
// that the row is in range.
QStringList QuestionSetModel::gaps(int row) const
{
    QStringList gaps;
    if (row < 0 || row >= m_questions.size())
        return gaps;
    const QuestionEntry &q = m_questions.at(row);
    if (blank(q.text))
        gaps << QStringLiteral("chýba text otázky");
    for (int k = 0; k < 4; ++k) {
        if (blank(q.answers[k]))
            gaps << QStringLiteral("chýba odpoveď %1").arg(k + 1);
    }
    if (q.correct < 1 || q.correct > 4)
        gaps << QStringLiteral("nie je vybraná správna odpoveď");
    // U+FFFD stands where a letter was lost in decoding; fieldText also writes it for a lone
    // surrogate. One mention covers the whole row, however many texts hold it.
    bool broken = q.text.contains(QChar(QChar::ReplacementCharacter));
    for (const QString &answer : q.answers)
        broken |= answer.contains(QChar(QChar::ReplacementCharacter));
    if (broken)
        gaps << QStringLiteral("text obsahuje znak „�“ namiesto písmena");
    return gaps;
}

QString QuestionSetModel::correctText(int correct)
{
    return correct >= 1 && correct <= 4 ? QStringLiteral("Odpoveď %1").arg(correct)
                                        : QStringLiteral("—");
}

int QuestionSetModel::rowCount(const QModelIndex &parent) const
{
    // A table has no children: a valid parent is a cell, and answering with the row count would
    // make it look like a tree.
    return parent.isValid() ? 0 : int(m_questions.size());
}

int QuestionSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant QuestionSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_questions.size())
        return QVariant();
    const QuestionEntry &q = m_questions.at(index.row());
    const int column = index.column();
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (column == QuestionColumn)
            return q.text;
        if (column >= FirstAnswerColumn && column < FirstAnswerColumn + 4)
            return q.answers[column - FirstAnswerColumn];
        // An editor gets the bare number, 0 for none, which setData takes back; a view gets the
        // label.
        if (column == CorrectColumn)
            return role == Qt::EditRole ? QVariant(q.correct) : QVariant(correctText(q.correct));
    }
    // The gaps belong to the row, so each of its cells shows the same tooltip, joined into one
    // line.
    if (role == Qt::ToolTipRole) {
        const QStringList missing = gaps(index.row());
        if (!missing.isEmpty())
            return missing.join(QStringLiteral(", "));
    }
    return QVariant();
}

bool QuestionSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.row() >= m_questions.size())
        return false;
    QuestionEntry &q = m_questions[index.row()];
    const int column = index.column();
    if (column == CorrectColumn) {
        bool ok = false;
        const int correct = value.toInt(&ok);
        // toInt gives 0 for text that is no number, and 0 is a valid value here (none chosen);
        // only ok tells the two apart.
        if (!ok || correct < 0 || correct > 4)
            return false;
        // Setting the value already there succeeds without changed(), so closing an editor
        // untouched does not count as an edit.
        if (q.correct == correct)
            return true;
        q.correct = correct;
        changed();
        // The correct answer's cell is marked: the whole row changes look.
        Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
        return true;
    }
    // Whatever is neither the question nor the correct answer is taken for an answer column, so
    // the index has to come from this model.
    QString &text = column == QuestionColumn ? q.text : q.answers[column - FirstAnswerColumn];
    if (text == value.toString())
        return true;
    text = value.toString();
    changed();
    // One text can open or close a gap, and that alters the tooltip of each cell in the row, so
    // the whole row is reported.
    Q_EMIT dataChanged(this->index(index.row(), 0), this->index(index.row(), ColumnCount - 1));
    return true;
}

Qt::ItemFlags QuestionSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant QuestionSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    if (section == QuestionColumn)
        return QStringLiteral("Otázka");
    if (section >= FirstAnswerColumn && section < FirstAnswerColumn + 4)
        return QStringLiteral("Odpoveď %1").arg(section - FirstAnswerColumn + 1);
    if (section == CorrectColumn)
        return QStringLiteral("Správna odpoveď");
    return QVariant();
}

// A row equal to the size appends. The signal takes the last new row, not the one after it: three
// rows at 2 are announced as 2 to 4.
bool QuestionSetModel::insertRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || row < 0 || row > m_questions.size() || count < 1)
        return false;
    beginInsertRows(parent, row, row + count - 1);
    for (int i = 0; i < count; ++i)
        m_questions.insert(row, QuestionEntry());
    endInsertRows();
    changed();
    return true;
}

bool QuestionSetModel::removeRows(int row, int count, const QModelIndex &parent)
{
    // Tested before beginRemoveRows, since a removal once announced has to be carried out and
    // ended.
    if (parent.isValid() || row < 0 || count < 1 || row + count > m_questions.size())
        return false;
    beginRemoveRows(parent, row, row + count - 1);
    m_questions.remove(row, count);
    endRemoveRows();
    changed();
    return true;
}

// destinationChild counts rows as they stand before the move, and the block lands in front of that
// row; the size itself means the end. A destination from sourceRow to sourceRow + count would
// leave the order as it is, and is refused.
bool QuestionSetModel::moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                                const QModelIndex &destinationParent, int destinationChild)
{
    const int size = int(m_questions.size());
    if (sourceParent.isValid() || destinationParent.isValid() || count < 1 || sourceRow < 0 ||
        sourceRow + count > size || destinationChild < 0 || destinationChild > size ||
        (destinationChild >= sourceRow && destinationChild <= sourceRow + count))
        return false;
    if (!beginMoveRows(sourceParent, sourceRow, sourceRow + count - 1, destinationParent,
                       destinationChild))
        return false;
    const QList<QuestionEntry> moved = m_questions.mid(sourceRow, count);
    m_questions.remove(sourceRow, count);
    // Taking the block out shifts the later rows up by count. With A B C D, moving row 0 to
    // destination 3 leaves B C D and inserts at 3 - 1 = 2, giving B C A D. Moving upwards needs no
    // correction.
    const int to = destinationChild > sourceRow ? destinationChild - count : destinationChild;
    for (int i = 0; i < count; ++i)
        m_questions.insert(to + i, moved.at(i));
    endMoveRows();
    changed();
    return true;
}
