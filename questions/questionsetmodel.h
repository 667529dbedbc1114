#pragma once

#include "questions/questionsetfile.h"

#include <QAbstractTableModel>
#include <QList>

// The questions of a set being edited, one row each: the question, its four
// answers and the correct answer (column CorrectColumn: its number 1 to 4
// under Qt::EditRole, 0 for none; shown as "Odpoveď n").
class QuestionSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        QuestionColumn = 0,
        FirstAnswerColumn = 1, // to 4
        CorrectColumn = 5,
        ColumnCount = 6
    };

    explicit QuestionSetModel(QObject *parent = nullptr);

    void setQuestions(const QList<QuestionEntry> &questions);
    const QList<QuestionEntry> &questions() const { return m_questions; }

    // What keeps a row from being played, one text per gap ("chýba
    // odpoveď 2"); empty for a complete row.
    QStringList gaps(int row) const;

    // Whether anything changed since setQuestions or setUnmodified.
    bool isModified() const { return m_modified; }
    void setUnmodified() { m_modified = false; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // New rows are empty questions without a correct answer.
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool moveRows(const QModelIndex &sourceParent, int sourceRow, int count,
                  const QModelIndex &destinationParent, int destinationChild) override;

    static QString correctText(int correct);

private:
    void changed() { m_modified = true; }

    QList<QuestionEntry> m_questions;
    bool m_modified = false;
};
