#include "util/stepschedule.h"

qint64 StepSchedule::next(qint64 now, qint64 stepNsecs)
{
    // A step that starts before the previous one ended belongs to a pause
    // nested in that step (a second game started inside the first): it
    // starts a grid of its own.
    if (m_running && now >= m_end && now - m_end < MaxStepsBehind * stepNsecs)
        m_end += stepNsecs;
    else
        m_end = now + stepNsecs;
    m_running = true;
    return m_end;
}
