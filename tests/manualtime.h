#pragma once

#include "game/steptimer.h"
#include "util/clock.h"

#include <QDateTime>
#include <QMetaObject>

#include <atomic>
#include <functional>

// Time that a test moves on by itself.

// A clock that stands still until a test moves it. The board link's reader
// thread reads it too.
class ManualClock : public Clock
{
public:
    ManualClock() = default;
    ManualClock(const ManualClock &other) : Clock(), msecs(other.msecs.load()), local(other.local)
    {
    }
    ManualClock &operator=(const ManualClock &other)
    {
        msecs = other.msecs.load();
        local = other.local;
        return *this;
    }

    std::atomic<qint64> msecs{1000};
    QDateTime local = QDateTime(QDate(2024, 5, 17), QTime(10, 30));
    qint64 monotonicMsecs() const override { return msecs; }
    QDateTime localDateTime() const override { return local; }
};

// A game's step timer that wakes only when the test fires it: the clock
// moves to the moment asked for, onFire runs there, then the game takes its
// step. Nothing runs in between that the test does not do itself.
class ManualStepTimer : public StepTimer
{
public:
    explicit ManualStepTimer(ManualClock &clock) : m_clock(clock) {}

    std::function<void()> onFire; // at the wake's moment, before the step

    void wakeAt(qint64 msecs) override
    {
        m_at = msecs;
        if (onWake)
            onWake(msecs - m_clock.msecs);
    }
    void cancel() override { m_at = -1; }
    bool isPending() const override { return m_at >= 0; }
    qint64 at() const { return m_at; }
    // Called when a wake is asked for, with how far ahead it is.
    std::function<void(qint64 msecsAhead)> onWake;

    // The pending wake; false when none is pending.
    bool fire()
    {
        if (m_at < 0)
            return false;
        m_clock.msecs = qMax(m_clock.msecs.load(), m_at);
        m_at = -1;
        if (onFire)
            onFire();
        Q_EMIT woke();
        return true;
    }

private:
    ManualClock &m_clock;
    qint64 m_at = -1;
};

// A step timer for games through the window: each wake comes at the next
// turn of the event loop, without sleeping, and moves the test's clock (when
// it has one) to the moment asked for. Clicks, keys and a close then run
// between the game's steps as they do in the station, and a game of many
// questions takes milliseconds.
class QuickStepTimer : public StepTimer
{
public:
    explicit QuickStepTimer(ManualClock *clock = nullptr, QObject *parent = nullptr)
        : StepTimer(parent), m_clock(clock)
    {
    }

    std::function<void()> onFire; // at the wake's moment, before the step
    void setClock(ManualClock *clock) { m_clock = clock; }

    void wakeAt(qint64 msecs) override
    {
        m_at = msecs;
        const quint64 wake = ++m_wake;
        m_pending = true;
        QMetaObject::invokeMethod(
            this,
            [this, wake] {
                if (wake != m_wake)
                    return;
                m_pending = false;
                if (m_clock)
                    m_clock->msecs = qMax(m_clock->msecs.load(), m_at);
                if (onFire)
                    onFire();
                Q_EMIT woke();
            },
            Qt::QueuedConnection);
    }
    void cancel() override
    {
        ++m_wake;
        m_pending = false;
    }
    bool isPending() const override { return m_pending; }

private:
    ManualClock *m_clock;
    qint64 m_at = 0;
    quint64 m_wake = 0;
    bool m_pending = false;
};
