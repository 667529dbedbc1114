#include "util/stepschedule.h"

#include <QTest>

// The grid of the blink pauses' steps, with times given by the test.
class TestStepSchedule : public QObject
{
    Q_OBJECT

private:
    static constexpr qint64 Ms = 1000000;
    static constexpr qint64 Start = 5000 * Ms;

private slots:
    void lateStepsAreMadeUp_data();
    void lateStepsAreMadeUp();
    void nestedPauseHasItsOwnGrid();
    void restartStartsANewGrid();
    void stepLengthChangesBetweenPauses();
};

// A flash of 30 steps of 10 ms. After each step's end the machine loses
// the given time before the next step starts (a late wake-up, a slow
// repaint, a stall). The flash still ends 300 ms after it began, unless a
// step starts five steps or more behind its grid: that is a pause of its
// own, and the grid moves.
void TestStepSchedule::lateStepsAreMadeUp_data()
{
    QTest::addColumn<QList<qint64>>("lost"); // before each step from step 1 on
    QTest::addColumn<qint64>("flashEnd");    // after Start

    const auto steps = [](std::initializer_list<std::pair<int, qint64>> lostAt,
                          qint64 everyStep = 0) {
        QList<qint64> lost(29, everyStep);
        for (const auto &[step, by] : lostAt)
            lost[step - 1] = by;
        return lost;
    };
    QTest::newRow("on time") << steps({}) << 300 * Ms;
    QTest::newRow("every wake-up 0.7 ms late") << steps({}, 700000) << 300 * Ms;
    QTest::newRow("a repaint of 24 ms in a 10 ms step") << steps({{5, 14 * Ms}}) << 300 * Ms;
    QTest::newRow("a 35 ms stall, then late wake-ups")
        << steps({{12, 35 * Ms}}, 900000) << 300 * Ms;
    QTest::newRow("just under five steps behind") << steps({{20, 50 * Ms - 1}}) << 300 * Ms;
    QTest::newRow("five steps behind") << steps({{20, 50 * Ms}}) << 350 * Ms;
    QTest::newRow("a stall of a second") << steps({{3, 1000 * Ms}}) << 1300 * Ms;
}

void TestStepSchedule::lateStepsAreMadeUp()
{
    QFETCH(QList<qint64>, lost);
    QFETCH(qint64, flashEnd);
    StepSchedule schedule;
    qint64 now = Start;
    qint64 end = schedule.next(now, 10 * Ms);
    QCOMPARE(end, Start + 10 * Ms);
    for (const qint64 by : lost) {
        // A step waits until its end, or not at all when that has passed.
        now = qMax(now, end) + by;
        const qint64 previous = end;
        end = schedule.next(now, 10 * Ms);
        QVERIFY(end == previous + 10 * Ms || end == now + 10 * Ms);
    }
    QCOMPARE(qMax(now, end) - Start, flashEnd);
}

// A second game started inside a pause's step has pauses of its own, which
// begin while the outer step still runs: they start from their own moment.
void TestStepSchedule::nestedPauseHasItsOwnGrid()
{
    StepSchedule schedule;
    QCOMPARE(schedule.next(Start, 100 * Ms), Start + 100 * Ms);
    QCOMPARE(schedule.next(Start + 40 * Ms, 10 * Ms), Start + 50 * Ms);
    QCOMPARE(schedule.next(Start + 50 * Ms, 10 * Ms), Start + 60 * Ms);
}

// The wait for an answer comes between the pauses of two questions: a quick
// answer must not shorten the flash that follows it.
void TestStepSchedule::restartStartsANewGrid()
{
    StepSchedule schedule;
    QCOMPARE(schedule.next(Start, 10 * Ms), Start + 10 * Ms);
    QCOMPARE(schedule.next(Start + 13 * Ms, 10 * Ms), Start + 20 * Ms);
    schedule.restart();
    QCOMPARE(schedule.next(Start + 23 * Ms, 10 * Ms), Start + 33 * Ms);
}

// The blink speed changed between two pauses: the next pause goes on from
// where the last one ended, with its own step.
void TestStepSchedule::stepLengthChangesBetweenPauses()
{
    StepSchedule schedule;
    QCOMPARE(schedule.next(Start, 10 * Ms), Start + 10 * Ms);
    QCOMPARE(schedule.next(Start + 11 * Ms, 100 * Ms), Start + 110 * Ms);
    QCOMPARE(schedule.next(Start + 112 * Ms, 100 * Ms), Start + 210 * Ms);
}

QTEST_APPLESS_MAIN(TestStepSchedule)
#include "tst_stepschedule.moc"
