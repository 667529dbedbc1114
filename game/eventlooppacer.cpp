#include "game/eventlooppacer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

EventLoopPacer::EventLoopPacer(std::function<int()> stepMsecs) : m_stepMsecs(std::move(stepMsecs))
{
}

void EventLoopPacer::waitForAnswer()
{
    // Sleeps until the next event; the board poll's ticks keep coming.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void EventLoopPacer::answerTaken()
{
    // The flash keeps to a grid of its own: the wait was no lateness.
    m_steps.restart();
}

void EventLoopPacer::pause(int steps)
{
    if (steps < 0)
        return;
    const qint64 step = qint64(m_stepMsecs()) * 1000000;
    const auto now = [] { return QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs(); };
    for (int n = 0; n <= steps; ++n) {
        const qint64 end = m_steps.next(now(), step);
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        for (qint64 left = end - now(); left > 0; left = end - now()) {
            if (!wake.isActive())
                wake.start(int((left + 999999) / 1000000));
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        QCoreApplication::processEvents();
    }
}
