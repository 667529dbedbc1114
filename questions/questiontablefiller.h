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
// creating seven million cells.
class QuestionTableFiller : public QObject
{
    Q_OBJECT

public:
    static constexpr int EagerRows = 2000;

    // Becomes a child of table and follows its scrolling and resizing.
    explicit QuestionTableFiller(QTableWidget *table);

    // set must stay in place and unchanged while it is shown.
    void show(const pQuestion &set);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillVisibleRows();
    void fillRows(int first, int last);

    QTableWidget *m_table;
    // Kept as a plain QObject: it is only compared with the watched object,
    // also while the viewport is half destroyed.
    QObject *m_viewport;
    const pQuestion *m_set = nullptr;
};
