#pragma once

#include <QDateTime>
#include <QtGlobal>

// The station's one source of time, replaceable so that tests can set it.
// Any thread may read it; a clock that is set must be one that any thread
// may read.
class Clock
{
public:
    virtual ~Clock() = default;

    // Milliseconds since a fixed, arbitrary point; never goes back.
    virtual qint64 monotonicMsecs() const = 0;
    // The local date and time of day.
    virtual QDateTime localDateTime() const = 0;

    static const Clock &instance();
    // Tests install their own clock; nullptr brings back the system clock.
    static void setInstance(const Clock *clock);
};
