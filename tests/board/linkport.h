#pragma once

// The station's end of the serial link, as tests look at it: the link's own
// serial line and what waits in the driver behind it.

#include "board/boardlink.h"

#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <sys/ioctl.h>

// The serial line of the station's link.
inline const SerialLine *linkPort()
{
    return &BoardLink::instance().line();
}

// Bytes in the driver's input queue that the line has not taken yet.
inline int driverQueue(const SerialLine *line)
{
    int queued = -1;
    ::ioctl(int(line->handle()), FIONREAD, &queued);
    return queued;
}

// Runs the event loop round `turns` times without waiting for anything:
// whatever was due by then (a port's notifiers, queued calls) has had as many
// turns. A wait counted in what it waits for, not in milliseconds.
inline void turnEventLoop(int turns)
{
    for (int i = 0; i < turns; ++i)
        QCoreApplication::processEvents();
}

// Runs the event loop until a timer of intervalMsecs has ticked `ticks`
// times: what a timer of that interval would have done by then, it has.
inline bool countTicks(int intervalMsecs, int ticks)
{
    int ticked = 0;
    QTimer timer;
    timer.setInterval(intervalMsecs);
    QObject::connect(&timer, &QTimer::timeout, [&ticked] { ++ticked; });
    timer.start();
    return QTest::qWaitFor([&ticked, ticks] { return ticked >= ticks; },
                           10000 + ticks * intervalMsecs);
}
