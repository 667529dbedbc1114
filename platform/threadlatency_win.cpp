#include "platform/threadlatency.h"

// Windows wakes a thread whose wait ended with a boost of its own.
void ThreadLatency::askForShortSlices() {}

// Not asked here: the reader looks at the driver's queue every 2 ms rather
// than waking for the line, and its stamp is bound to that step.
bool ThreadLatency::askForRealtime()
{
    return false;
}
