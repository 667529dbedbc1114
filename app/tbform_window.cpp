#include "app/tbform.h"

#include "app/pages/boardpanel.h"
#include "app/pages/contestantspage.h"
#include "app/pages/gamepage.h"
#include "app/pages/questionsetspanel.h"
#include "app/pages/registrationpage.h"
#include "app/pages/toolspage.h"
#include "board/bserial.h"
#include "projector/projectorwindow.h"
#include "station/station.h"

#include <QCheckBox>
#include <QTimer>
#include <QWindow>

namespace {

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

// Each page also follows its own controls' sizes as they arrive: the panels
// and grids are laid out by their parents after the window's own resize.
void TbForm::FormResize(QObject *)
{
    if (!m_registration)
        return;
    m_gamePage->layoutPanels();
    m_registration->centrePanel();
    m_contestantsPage->stretchColumns();
    m_tools->questions()->stretchColumns();
}

void TbForm::FullScreenCheckChange(QObject *)
{
    if (m_tools->FullScreenCheck->isChecked()) {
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
    if (!m_contestantsPage->SaveContestantsOnClose())
        return false;
    if (m_tools->board()->IsConnect())
        sDisconnect();
    // The set-up was kept above with the board connected, as the next
    // start is to find it.
    m_setupSaveTimer->stop();
    // The audience's window goes with this one.
    if (m_projector)
        m_projector->switchOff();
    return true;
}
