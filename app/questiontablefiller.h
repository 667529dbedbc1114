#pragma once

#include <QObject>

class QTableWidget;
struct pQuestion;

// Shows a question set in the question table: table row r is line r + 1 of
// the set (the title line is the table's header, not a row); column 0 holds
// the line's number, columns 1 to 6 its fields as written.
//
// The first EagerRows rows are filled at once; rows beyond them only when
// they come into view, so that a set of a million lines shows without
// creating seven million cells. The table grows by RowsPerStep rows per turn
// of the event loop, so that even a set of millions of empty lines never
// holds the window up for long.
class QuestionTableFiller : public QObject
{
    Q_OBJECT

public:
    static constexpr int EagerRows = 2000;
    static constexpr int RowsPerStep = 100000;
    // A cell shows this much of a longer field, then "…": the column shows
    // far less anyway, and laying out kilobytes per cell slows every paint.
    static constexpr int MaxCellChars = 500;

    // Becomes a child of table and follows its scrolling and resizing.
    explicit QuestionTableFiller(QTableWidget *table);

    // set must stay in place and unchanged while it is shown.
    void show(const pQuestion &set);
    // No set shown: the table empty.
    void clear();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillVisibleRows();
    void fillRows(int first, int last);
    void grow(quint64 generation);

    QTableWidget *m_table;
    // Kept as a plain QObject: it is only compared with the watched object,
    // also while the viewport is half destroyed.
    QObject *m_viewport;
    const pQuestion *m_set = nullptr;
    int m_rows = 0;           // rows of the set shown, which the table grows to
    quint64 m_generation = 0; // one per set shown: a later one stops the growth
};
