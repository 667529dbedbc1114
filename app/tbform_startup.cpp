#include "app/tbform.h"

#include "app/pages/gamepage.h"
#include "station/station.h"

#include <QDir>

#include <QLabel>
#include <QPointer>
#include <QTimer>

void TbForm::InitTimerTimer(QObject *)
{
    InitTimer->stop();
    m_gamePage->takePanelColours();
    // The window may go while messages are handled in the searches.
    const QPointer<TbForm> self(this);
    ScanPorts();
    if (!self)
        return;
    m_keptLists = m_station->beginJournal(QDir::current());
    ScanQuestionFiles();
    if (!self)
        return;
    // What the last run's operator set, over what the searches found; then
    // the day that run left unfinished.
    RestoreSetup();
    OfferToContinueDay();
}
