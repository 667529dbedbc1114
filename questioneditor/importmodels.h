#pragma once

#include "questionimport/questionimport.h"

#include <QAbstractTableModel>
#include <QFont>
#include <QIcon>

// The import preview's two tables as models, so that a view asks only for
// the rows it shows: a file of a hundred thousand rows fills no table
// widget of a hundred thousand items.

// The questions read: the line, the question and its four answers, the
// correct one tinted and marked (Qt::UserRole is true on it).
class ImportQuestionsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ImportQuestionsModel(QObject *parent = nullptr);

    // lines[i] is where question i starts in the file.
    void setQuestions(const QList<QuestionEntry> &questions, const QList<int> &lines);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<QuestionEntry> m_questions;
    QList<int> m_lines;
    QIcon m_correct;
};

// What was refused: the line, the reason and the text the file has there.
class ImportRefusalsModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit ImportRefusalsModel(QObject *parent = nullptr);

    void setRefusals(const QList<QuestionImport::Refusal> &refusals);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    QList<QuestionImport::Refusal> m_refusals;
};
