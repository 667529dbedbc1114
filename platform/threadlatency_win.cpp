#include "platform/threadlatency.h"

// Windows wakes a thread whose wait ended with a boost of its own.
void ThreadLatency::askForShortSlices() {}
