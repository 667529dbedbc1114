#include "app/tbform.h"

#include "board/bserial.h"
#include "projector/gameview.h"
#include "projector/projectorwindow.h"
#include "station/station.h"

#include <QCheckBox>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>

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
void stretchColumn(QTableView *grid, int column)
{
    int rest = grid->width();
    for (int c = 0; c < grid->horizontalHeader()->count(); ++c) {
        if (c != column)
            rest -= grid->columnWidth(c);
    }
    grid->setColumnWidth(column, rest < 0 ? grid->horizontalHeader()->defaultSectionSize() : rest);
}

// The frame goes on and off on the window as it stands. QWidget's own way
// hides the window and shows it again; on X11 Qt then no longer takes it for
// the active window, and the focus events that the registration page runs
// on stop coming.
void setFrameless(QWidget *window, bool frameless)
{
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::FramelessWindowHint, frameless);
    window->overrideWindowFlags(flags);
    if (QWindow *native = window->windowHandle())
        native->setFlags(flags);
}

} // namespace

void TbForm::FormResize(QObject *)
{
    if (!Panel1)
        return;
    // The upper answer row half of Panel1's height, the left panels half its
    // width; the sizes hold as soon as this returns.
    GamePageView->layoutPanels();
    Panel4->move(Panel4->x(), (NameTabSheet->height() - Panel4->height()) / 2);
    stretchColumn(PersonTable, 5);
    stretchColumn(QuestionTable, 1);
}

void TbForm::FullScreenCheckChange(QObject *)
{
    if (FullScreenCheck->isChecked()) {
        setWindowState(Qt::WindowFullScreen);
        setFrameless(this, true);
    } else {
        setWindowState(Qt::WindowNoState);
        setFrameless(this, false);
    }
}

bool TbForm::FormClose(QObject *)
{
    // A game at its questions ends here, without its row.
    m_station->shutDown();
    // The set-up as the operator leaves it, the projector's included.
    SaveSetup();
    // The board stays connected while the operator decides about a list that
    // could not be written, and keeps working if the window stays open.
    if (!SaveContestantsOnClose())
        return false;
    if (IsConnect())
        sDisconnect();
    // The set-up was kept above with the board connected, as the next
    // start is to find it.
    m_setupSaveTimer->stop();
    // The audience's window goes with this one.
    if (m_projector)
        m_projector->switchOff();
    return true;
}
