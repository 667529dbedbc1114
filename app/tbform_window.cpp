#include "app/tbform.h"

#include "board/bserial.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QTableWidget>

void TbForm::connectWindowHandlers()
{
    connect(FullScreenCheck, &QCheckBox::toggled, this,
            [this] { FullScreenCheckChange(FullScreenCheck); });
    // The panels and grids are laid out by their parents after the window's
    // own resize, so their new sizes are taken as they arrive.
    for (QWidget *w : {static_cast<QWidget *>(Panel1), NameTabSheet,
                       static_cast<QWidget *>(PersonTable), static_cast<QWidget *>(QuestionTable)})
        w->installEventFilter(this);
}

bool TbForm::filterWindowEvent(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && (watched == Panel1 || watched == NameTabSheet ||
                                            watched == PersonTable || watched == QuestionTable))
        FormResize(watched);
    return false;
}

namespace {

// The rest of the grid's width goes to one column; a negative rest gives the
// column the grid's default width back.
void stretchColumn(QTableWidget *grid, int column)
{
    int rest = grid->width();
    for (int c = 0; c < grid->columnCount(); ++c) {
        if (c != column)
            rest -= grid->columnWidth(c);
    }
    grid->setColumnWidth(column, rest < 0 ? grid->horizontalHeader()->defaultSectionSize() : rest);
}

} // namespace

void TbForm::FormResize(QObject *)
{
    if (!Panel1)
        return;
    Panel2->setFixedHeight(Panel1->height() / 2);
    AnswerPanelA->setFixedWidth(Panel1->width() / 2);
    AnswerPanelC->setFixedWidth(Panel1->width() / 2);
    // Lay the rows out now, so that the panels' sizes hold as soon as the
    // handler returns, as they would with plain placed controls.
    for (QWidget *w : {static_cast<QWidget *>(Panel1), static_cast<QWidget *>(Panel2),
                       static_cast<QWidget *>(Panel3)})
        w->layout()->activate();
    Panel4->move(Panel4->x(), (NameTabSheet->height() - Panel4->height()) / 2);
    stretchColumn(PersonTable, 5);
    stretchColumn(QuestionTable, 1);
}

void TbForm::FullScreenCheckChange(QObject *)
{
    if (FullScreenCheck->isChecked()) {
        setWindowState(Qt::WindowFullScreen);
        setWindowFlag(Qt::FramelessWindowHint, true);
    } else {
        setWindowState(Qt::WindowNoState);
        setWindowFlag(Qt::FramelessWindowHint, false);
    }
    // Changing the frame hides a top-level window.
    show();
}

bool TbForm::FormClose(QObject *)
{
    MyExit = false;
    // The board stays connected while the operator decides about a list that
    // could not be written, and keeps working if the window stays open.
    if (!SaveContestantsOnClose())
        return false;
    if (IsConnect())
        sDisconnect();
    return true;
}
