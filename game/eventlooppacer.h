#pragma once

#include "game/gamepacer.h"
#include "util/stepschedule.h"

#include <functional>

// The station's pacer. Each blink step sleeps with the event loop running,
// so that the window answers at once and timer ticks come on time, and
// handles events once more at its end, late or not. The steps keep to one
// grid: time lost to a slow repaint or a late wake-up is made up in the
// next step instead of adding up over a flash. The wait for an answer
// sleeps until the next event.
class EventLoopPacer : public GamePacer
{
public:
    // stepMsecs gives the length of a blink step; it is read at the start
    // of every pause, so a change takes effect at the next one.
    explicit EventLoopPacer(std::function<int()> stepMsecs);

    void waitForAnswer() override;
    void answerTaken() override;
    void pause(int steps) override;

private:
    std::function<int()> m_stepMsecs;
    StepSchedule m_steps;
};
