#include "app/tbform.h"

#include "app/pages/boardpanel.h"
#include "app/pages/gamepage.h"
#include "app/pages/questionsetspanel.h"
#include "app/pages/toolspage.h"
#include "station/station.h"

#include <QDir>
#include <QPointer>
#include <QTimer>

void TbForm::InitTimerTimer(QObject *)
{
    InitTimer->stop();
    m_gamePage->takePanelColours();
    // The window may go while messages are handled in the searches.
    const QPointer<TbForm> self(this);
    m_tools->board()->ScanPorts();
    if (!self)
        return;
    m_keptLists = m_station->beginJournal(QDir::current());
    m_tools->questions()->ScanQuestionFiles();
    if (!self)
        return;
    // What the last run's operator set, over what the searches found; then
    // the day that run left unfinished.
    RestoreSetup();
    OfferToContinueDay();
}
