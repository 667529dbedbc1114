/*
 * Advances the pause grid, restarting it at now when too far behind.
 */
#include "util/stepschedule.h"

qint64 StepSchedule::next(qint64 now, int steps, qint64 stepMsecs)
{
    if (now - m_end > MaxStepsBehind * stepMsecs)
        m_end = now;
    m_end += steps * stepMsecs;
    return m_end;
}
