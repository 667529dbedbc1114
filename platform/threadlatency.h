#pragma once

// A thread that sleeps nearly always and must run the moment it wakes (the
// board line's reader; the window's thread, which gives the game's steps
// and signals) asks the system to wake it soon on a busy processor. It
// asks for nothing that needs a privilege and changes neither the thread's
// policy nor its nice value; a system that knows no such request ignores
// it.
namespace ThreadLatency {
void askForShortSlices();
} // namespace ThreadLatency
