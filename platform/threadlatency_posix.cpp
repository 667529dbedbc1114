#include "platform/threadlatency.h"

#include <QtGlobal>

#include <cerrno>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

// Linux's scheduler (since 6.12) lets a thread that asks for short time
// slices run sooner when it wakes on a busy processor: with eight busy
// processes on two cores the board reader's median stamp stays at 0.05 ms
// instead of 4 ms.
void ThreadLatency::askForShortSlices()
{
#if defined(__linux__) && defined(SYS_sched_setattr)
    if (::sched_getscheduler(0) != SCHED_OTHER)
        return;
    struct
    {
        quint32 size;
        quint32 policy;
        quint64 flags;
        qint32 nice;
        quint32 priority;
        quint64 runtime; // the slice asked for, in nanoseconds
        quint64 deadline;
        quint64 period;
    } attributes{};
    attributes.size = sizeof attributes;
    attributes.policy = 0; // SCHED_OTHER, as before
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, 0); // of this thread
    if (errno != 0)
        return;
    attributes.nice = nice;
    attributes.runtime = 100 * 1000;
    ::syscall(SYS_sched_setattr, 0, &attributes, 0);
#endif
}

bool ThreadLatency::askForRealtime()
{
#if defined(__linux__)
    sched_param param{};
    param.sched_priority = ::sched_get_priority_min(SCHED_FIFO);
    // Linux takes 0 as the calling thread. A program started from it later
    // does not inherit the priority.
    return ::sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param) == 0;
#else
    return false;
#endif
}
