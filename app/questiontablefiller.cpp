#include "app/questiontablefiller.h"

#include "questions/pcsv.h"
#include "questions/pquestion.h"
#include "questions/questioncheck.h"

#include <QEvent>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

namespace {

QString shown(const QByteArray &field)
{
    QString text = QString::fromUtf8(field);
    if (text.size() > QuestionTableFiller::MaxCellChars) {
        text.truncate(QuestionTableFiller::MaxCellChars);
        // Never half a surrogate pair.
        if (text.back().isHighSurrogate())
            text.chop(1);
        text += QChar(0x2026);
    }
    return text;
}

} // namespace

QuestionTableFiller::QuestionTableFiller(QTableWidget *table)
    : QObject(table), m_table(table), m_viewport(table->viewport())
{
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &QuestionTableFiller::fillVisibleRows);
    table->viewport()->installEventFilter(this);
}

void QuestionTableFiller::show(const pQuestion &set)
{
    m_set = &set;
    m_rows = qMax(0, set.Count - 1);
    const quint64 generation = ++m_generation;
    m_table->setUpdatesEnabled(false);
    // Cells of the set shown before must not stay in rows filled lazily.
    m_table->clearContents();
    m_table->setRowCount(qMin(m_rows, RowsPerStep));
    fillRows(0, qMin(m_rows, EagerRows) - 1);
    fillVisibleRows();
    m_table->setUpdatesEnabled(true);
    if (m_table->rowCount() < m_rows)
        QTimer::singleShot(0, this, [this, generation] { grow(generation); });
}

void QuestionTableFiller::clear()
{
    m_set = nullptr;
    m_rows = 0;
    ++m_generation;
    m_table->clearContents();
    m_table->setRowCount(0);
}

void QuestionTableFiller::grow(quint64 generation)
{
    if (generation != m_generation || m_table->rowCount() >= m_rows)
        return;
    m_table->setRowCount(qMin(m_rows, m_table->rowCount() + RowsPerStep));
    fillVisibleRows();
    if (m_table->rowCount() < m_rows)
        QTimer::singleShot(0, this, [this, generation] { grow(generation); });
}

bool QuestionTableFiller::eventFilter(QObject *watched, QEvent *event)
{
    // Compared by the pointer kept: while the table is destroyed its viewport
    // still sends events, and the table must not be asked for anything then.
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) && watched == m_viewport)
        fillVisibleRows();
    return QObject::eventFilter(watched, event);
}

void QuestionTableFiller::fillVisibleRows()
{
    if (!m_set || m_table->rowCount() == 0 || m_table->viewport()->height() <= 0)
        return;
    int first = m_table->rowAt(0);
    int last = m_table->rowAt(m_table->viewport()->height() - 1);
    if (first < 0)
        first = 0;
    if (last < 0)
        last = m_table->rowCount() - 1;
    // A page either way, so that scrolling shows no empty rows.
    const int page = last - first + 1;
    fillRows(qMax(0, first - page), qMin(m_table->rowCount() - 1, last + page));
}

void QuestionTableFiller::fillRows(int first, int last)
{
    pCsv rec;
    // The set is never shrunk while it is loaded; a cleared table is not drawn from.
    last = qMin(last, int(m_set->Strings.size()) - 2);
    for (int row = first; row <= last; ++row) {
        if (m_table->item(row, 0))
            continue;
        const int line = row + 1;
        const QByteArray bytes = m_set->Strings.at(line);
        LoadCSV(rec, bytes);
        // A line the game skips, or one that looks wrong, stands out, with
        // the reason on the row.
        const QuestionCheck::Verdict verdict = QuestionCheck::checkQuestionLine(bytes);
        const bool marked = !verdict.reason.isEmpty();
        const QColor mark = verdict.state == QuestionCheck::LineState::Unplayable
                                ? QColor(0xFF, 0xD0, 0xD0)
                                : QColor(0xFF, 0xF0, 0xB0);
        const QString texts[7] = {QString::number(line), shown(rec.p1), shown(rec.p2),
                                  shown(rec.p3),         shown(rec.p4), shown(rec.p5),
                                  shown(rec.p6)};
        for (int column = 0; column < 7; ++column) {
            auto *item = new QTableWidgetItem(texts[column]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            if (column == 0)
                item->setTextAlignment(Qt::AlignCenter);
            if (marked) {
                item->setBackground(mark);
                item->setToolTip(verdict.reason);
            }
            m_table->setItem(row, column, item);
        }
    }
}
