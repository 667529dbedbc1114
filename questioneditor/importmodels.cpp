/*
 * Serves an import's questions and refusals to table views as two flat, read-only models. A setter
 * replaces the stored lists as a whole inside a model reset, so attached views drop their old
 * indexes and ask again; data() then builds each cell from those lists when a view wants it. A
 * valid parent gets no rows or columns, as cells have no children.
 */
#include "questioneditor/importmodels.h"

#include "questioneditor/dialogparts.h"

ImportQuestionsModel::ImportQuestionsModel(QObject *parent)
    : QAbstractTableModel(parent), m_correct(QStringLiteral(":/icons/correct.svg"))
{
}

void ImportQuestionsModel::setQuestions(const QList<QuestionEntry> &questions,
                                        const QList<int> &lines)
{
    beginResetModel();
    m_questions = questions;
    m_lines = lines;
    endResetModel();
}

int ImportQuestionsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_questions.size());
}

int ImportQuestionsModel::columnCount(const QModelIndex &parent) const
{
    // The line, the question and four answers; data() and headerData() count on this order.
    return parent.isValid() ? 0 : 6;
}

QVariant ImportQuestionsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_questions.size())
        return QVariant();
    const QuestionEntry &q = m_questions.at(index.row());
    const int column = index.column();
    // Answers stand in columns 2 to 5 and correct counts from 1: with correct 3, column 4 is
    // marked, which shows answers[2]. The column >= 2 test keeps a correct of 0 from marking the
    // question's own column.
    const bool correct = column >= 2 && q.correct == column - 1;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        // value() gives 0 when the list of lines is shorter than the questions, where at() would
        // assert.
        if (column == 0)
            return QString::number(m_lines.value(index.row()));
        return column == 1 ? q.text : q.answers[column - 2];
    case Qt::BackgroundRole:
        return correct ? QVariant(CorrectAnswerColour) : QVariant();
    case Qt::DecorationRole:
        return correct ? QVariant(m_correct) : QVariant();
    case Qt::FontRole:
        if (correct) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    case Qt::UserRole:
        return correct;
    default:
        return QVariant();
    }
}

QVariant ImportQuestionsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return QStringLiteral("Riadok");
    if (section == 1)
        return QStringLiteral("Otázka");
    // Section 2 is headed as answer 1, section 5 as answer 4.
    return QStringLiteral("Odpoveď %1").arg(section - 1);
}

ImportRefusalsModel::ImportRefusalsModel(QObject *parent) : QAbstractTableModel(parent) {}

void ImportRefusalsModel::setRefusals(const QList<QuestionImport::Refusal> &refusals)
{
    beginResetModel();
    m_refusals = refusals;
    endResetModel();
}

int ImportRefusalsModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_refusals.size());
}

int ImportRefusalsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 3;
}

QVariant ImportRefusalsModel::data(const QModelIndex &index, int role) const
{
    // Roles other than text and tooltip end here, so the switch below picks by column alone; the
    // tooltip repeats the cell in full where the column cuts it off.
    if (!index.isValid() || index.row() >= m_refusals.size() ||
        (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QVariant();
    const QuestionImport::Refusal &r = m_refusals.at(index.row());
    switch (index.column()) {
    case 0:
        return QString::number(r.line);
    case 1:
        return r.reason;
    default:
        return r.text;
    }
}

QVariant ImportRefusalsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case 0:
        return QStringLiteral("Riadok");
    case 1:
        return QStringLiteral("Dôvod");
    default:
        return QStringLiteral("Text v súbore");
    }
}
