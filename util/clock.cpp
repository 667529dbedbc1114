/*
 * Hands out the installed clock, or a system clock built on the first call if none is set; the
 * atomic pointer lets threads read while it is exchanged.
 */
#include "util/clock.h"

#include <QElapsedTimer>

#include <atomic>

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

// Read by the board link's reader thread as well.
std::atomic<const Clock *> g_clock{nullptr};

} // namespace

const Clock &Clock::instance()
{
    static const SystemClock system;
    const Clock *clock = g_clock.load();
    return clock ? *clock : system;
}

void Clock::setInstance(const Clock *clock)
{
    // Kept without ownership: the clock must outlive its use.
    g_clock = clock;
}
