#pragma once

#include <QObject>
#include <QTimer>
#include <QtGlobal>

// When a game's next step is due. The game asks for one wake at a time, at
// a moment of the station's clock (Clock::instance()); the station's timer
// sleeps until then with the event loop running, a test's moves its clock
// there instead. A wake that is asked for replaces one still pending.
class StepTimer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void wakeAt(qint64 msecs) = 0;
    virtual void cancel() = 0;
    virtual bool isPending() const = 0;

Q_SIGNALS:
    void woke();
};

// The station's: a precise single-shot timer on the event loop. A moment
// already past wakes at the next turn of the loop.
class PreciseStepTimer final : public StepTimer
{
    Q_OBJECT

public:
    explicit PreciseStepTimer(QObject *parent = nullptr);

    void wakeAt(qint64 msecs) override;
    void cancel() override { m_timer.stop(); }
    bool isPending() const override { return m_timer.isActive(); }

private:
    QTimer m_timer{this};
};
