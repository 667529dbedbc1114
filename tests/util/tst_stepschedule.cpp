#include "util/stepschedule.h"

#include <QTest>

// The grid of the blink pauses, with times given by the test.
class TestStepSchedule : public QObject
{
    Q_OBJECT

private:
    static constexpr qint64 Start = 5000;

private slots:
    void latePausesAreMadeUp_data();
    void latePausesAreMadeUp();
    void gridStartsAtThePress();
    void stepLengthChangesBetweenPauses();
};

// A flash of ten pauses of three 10 ms steps. Each pause begins late by the
// given time after the last one's end (a late wake-up, a slow repaint, a
// stall). The flash still ends 300 ms after it began, unless a pause begins
// more than five steps behind its grid: that is a wait of its own, and the
// grid moves.
void TestStepSchedule::latePausesAreMadeUp_data()
{
    QTest::addColumn<QList<qint64>>("late"); // before each pause from the second on
    QTest::addColumn<qint64>("flashEnd");    // after Start

    const auto pauses = [](std::initializer_list<std::pair<int, qint64>> lateAt, qint64 every = 0) {
        QList<qint64> late(9, every);
        for (const auto &[pause, by] : lateAt)
            late[pause - 2] = by;
        return late;
    };
    QTest::newRow("on time") << pauses({}) << qint64(300);
    QTest::newRow("every wake-up 1 ms late") << pauses({}, 1) << qint64(300);
    QTest::newRow("a repaint of 24 ms") << pauses({{5, 24}}) << qint64(300);
    QTest::newRow("a 35 ms stall, then late wake-ups") << pauses({{6, 35}}, 2) << qint64(300);
    QTest::newRow("five steps behind") << pauses({{8, 50}}) << qint64(300);
    QTest::newRow("more than five steps behind") << pauses({{8, 51}}) << qint64(351);
    QTest::newRow("a stall of a second") << pauses({{3, 1000}}) << qint64(1300);
}

void TestStepSchedule::latePausesAreMadeUp()
{
    QFETCH(QList<qint64>, late);
    QFETCH(qint64, flashEnd);
    StepSchedule schedule;
    schedule.restartAt(Start);
    qint64 end = schedule.next(Start, 3, 10);
    QCOMPARE(end, Start + 30);
    for (const qint64 by : late) {
        const qint64 previous = end;
        const qint64 now = end + by;
        end = schedule.next(now, 3, 10);
        QVERIFY(end == previous + 30 || end == now + 30);
    }
    QCOMPARE(end - Start, flashEnd);
}

// The press came at 1000 and was handled 4 ms later: the first pause of the
// flash ends three steps after the press.
void TestStepSchedule::gridStartsAtThePress()
{
    StepSchedule schedule;
    schedule.restartAt(1000);
    QCOMPARE(schedule.next(1004, 3, 100), qint64(1300));
    QCOMPARE(schedule.next(1301, 3, 100), qint64(1600));
    // The next question's press starts a grid of its own.
    schedule.restartAt(5000);
    QCOMPARE(schedule.next(5000, 3, 100), qint64(5300));
}

// The blink speed changed between two pauses: the next pause goes on from
// where the last one ended, with its own step.
void TestStepSchedule::stepLengthChangesBetweenPauses()
{
    StepSchedule schedule;
    schedule.restartAt(Start);
    QCOMPARE(schedule.next(Start, 1, 10), Start + 10);
    QCOMPARE(schedule.next(Start + 11, 1, 100), Start + 110);
    QCOMPARE(schedule.next(Start + 112, 1, 100), Start + 210);
}

QTEST_APPLESS_MAIN(TestStepSchedule)
#include "tst_stepschedule.moc"
