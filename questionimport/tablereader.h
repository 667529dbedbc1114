#pragma once

// The rows of a spreadsheet, from a CSV file or a workbook's sheet, read as
// questions: which column is which comes from a header row (by the columns'
// names) or, without one, from the usual order (question, four answers,
// correct answer), with a leading column of numbers recognised. A row is a
// question only when every filled cell of it has its place.

#include "questionimport/collector.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace QuestionImport {

struct Row
{
    int line = 0;              // where the row starts, from 1
    QStringList cells;         // as written, not yet trimmed
    QString text;              // the row as the file has it, for a refusal
    bool unterminated = false; // a quoted cell runs to the end of the text
};

class TableReader
{
public:
    explicit TableReader(Collector &collector) : m_collector(collector) {}

    // Rows in the file's order; false once no more are wanted.
    bool add(Row row);
    // After the last row: the rows still waiting, and the judgement of
    // the table as a whole.
    void finish();

    // Which column holds what; -1 for none.
    struct Layout
    {
        int number = -1;
        int question = -1;
        int answers[4] = {-1, -1, -1, -1};
        int correct = -1;
        QList<int> moreAnswers; // a fifth answer and on: a row with them is refused
        int width = 0;          // columns a row may fill
        bool fromHeader = false;
    };

private:
    void decideLayout();
    void read(const Row &row);

    Collector &m_collector;
    QList<Row> m_waiting; // the first rows, until the layout is known
    bool m_decided = false;
    Layout m_layout;
    QStringList m_headerCells;   // the header's titles, where there is one
    QStringList m_unknownHeader; // a first row of column names that are no question's
    int m_filled = 0;            // rows with a question and answers
    int m_mixed = 0;             // of them, rows whose answers mix numbers and words
    int m_worded = 0;            // of them, rows whose question reads as one
};

} // namespace QuestionImport
