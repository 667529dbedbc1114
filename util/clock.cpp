/*
 * Hands out the installed clock or else a system clock, whose milliseconds count from the first
 * instance() call.
 */
#include "util/clock.h"

#include <QElapsedTimer>

namespace {

class SystemClock final : public Clock
{
public:
    SystemClock() { m_timer.start(); }
    qint64 monotonicMsecs() const override { return m_timer.elapsed(); }
    QDateTime localDateTime() const override { return QDateTime::currentDateTime(); }

private:
    QElapsedTimer m_timer;
};

const Clock *g_clock = nullptr;

} // namespace

const Clock &Clock::instance()
{
    static const SystemClock system;
    return g_clock ? *g_clock : system;
}

void Clock::setInstance(const Clock *clock)
{
    // Only the pointer is kept, so the clock must outlive its installation.
    g_clock = clock;
}
