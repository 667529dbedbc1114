#pragma once

// A thread that sleeps nearly always and must run the moment it wakes (the
// board line's reader; the window's thread, which gives the game's steps
// and signals) asks the system to wake it soon on a busy processor.
namespace ThreadLatency {

// Asks for short time slices: nothing that needs a privilege, and neither
// the thread's policy nor its nice value changes. A system that knows no
// such request ignores it.
void askForShortSlices();

// Gives the calling thread the lowest real-time priority, where the system
// grants it: to an administrator, or to a user whose limits allow real-time
// priorities (as they often do for an audio group). Such a thread runs the
// moment it wakes however busy the processors are, so only a thread that
// does a few microseconds of work per wake may ask. False, and nothing
// changed, where it is not granted.
bool askForRealtime();

} // namespace ThreadLatency
