#pragma once

#include <QtGlobal>

// The ends of the blink pauses, kept on one grid of steps. A pause that
// begins late (a slow repaint, a late wake-up on a busy machine, a signal
// sent between two pauses) ends where the grid says, so the 30 steps of a
// flash last 30 steps and every contestant's game time holds the same
// pauses. Up to MaxStepsBehind steps of lateness are made up; a pause that
// begins further behind the grid is a wait of its own (the machine stood
// still), and the grid starts again from it. Times are milliseconds of a
// monotonic clock.
class StepSchedule
{
public:
    static constexpr int MaxStepsBehind = 5;

    // The grid starts at at: a flash is timed from the press that started
    // it, not from when the press was handled.
    void restartAt(qint64 at) { m_end = at; }
    // The end of a pause of steps steps of stepMsecs each that follows the
    // last one, begun at now.
    qint64 next(qint64 now, int steps, qint64 stepMsecs);
    qint64 end() const { return m_end; }

private:
    qint64 m_end = 0;
};
