#pragma once

// How a game spends its time: the pauses of its flashes, counted in blink
// steps, and the wait for an answer. The station's pacer sleeps and lets
// the window's events run meanwhile (clicks, keys, the board poll's and the
// clock's ticks, a close), so all of these run nested inside the game at
// exactly these two places; a test's pacer moves a clock on instead.
class GamePacer
{
public:
    virtual ~GamePacer() = default;

    // One turn of the wait for an answer; returns once something may have
    // changed (an answer latched, the game stopped). The game calls it
    // again until either has happened.
    virtual void waitForAnswer() = 0;
    // The wait for an answer is over: it was no lateness for the pauses
    // after it to make up.
    virtual void answerTaken() {}
    // A pause of steps + 1 blink steps; nothing when steps is below 0. It
    // does not look whether the game was stopped: the game does, after it.
    virtual void pause(int steps) = 0;
};
