#pragma once

#include <QtGlobal>

// Resident memory now and at its peak, in KiB, from /proc (Linux only; -1
// elsewhere).
struct Memory
{
    qint64 rss = -1;
    qint64 peak = -1;
};

Memory memory();
// Starts the peak anew from the present resident memory.
void resetPeak();
