#include "game/steptimer.h"

#include "util/clock.h"

#include <limits>

PreciseStepTimer::PreciseStepTimer(QObject *parent) : StepTimer(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &StepTimer::woke);
}

void PreciseStepTimer::wakeAt(qint64 msecs)
{
    const qint64 left = msecs - Clock::instance().monotonicMsecs();
    m_timer.start(int(qBound<qint64>(0, left, qint64(std::numeric_limits<int>::max()))));
}
