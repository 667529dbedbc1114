#pragma once

#include <QtGlobal>

// The ends of the steps of the blink pauses, kept on one grid. A step that
// ends late (a slow repaint, a late wake-up on a busy machine, a signal sent
// between two pauses) is made up by the steps after it instead of pushing
// every later step back, so the 30 steps of a flash last 30 steps and every
// contestant's game time holds the same pauses. Up to MaxStepsBehind steps
// are made up; a step that starts further behind its grid is a wait of its
// own (a pause called long after the last one), and the grid starts again.
class StepSchedule
{
public:
    static constexpr int MaxStepsBehind = 5;

    // The end of the next step of stepNsecs, started at now (nanoseconds of
    // a monotonic clock).
    qint64 next(qint64 now, qint64 stepNsecs);
    // The next step starts a new grid: what came between was a wait of its
    // own, not lateness to make up.
    void restart() { m_running = false; }

private:
    qint64 m_end = 0;
    bool m_running = false;
};
