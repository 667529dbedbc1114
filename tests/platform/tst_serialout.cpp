#include "platform/serialout.h"

#include <QTest>

// The wait for a port's output to leave the driver, with the driver's queue
// given by the test.
class TestSerialOut : public QObject
{
    Q_OBJECT

private slots:
    void waitUntilEmpty_data();
    void waitUntilEmpty();
};

void TestSerialOut::waitUntilEmpty_data()
{
    QTest::addColumn<QList<qint64>>("queue"); // the driver's queue, look by look
    QTest::addColumn<int>("limitMsecs");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<int>("looks"); // -1: as many as the limit allows

    QTest::newRow("already sent") << QList<qint64>{0} << 30000 << true << 1;
    QTest::newRow("sent after three looks") << QList<qint64>{2, 2, 1, 0} << 30000 << true << 4;
    QTest::newRow("queue cannot be read") << QList<qint64>{-1} << 30000 << true << 1;
    // A device that stops taking bytes holds them for good; the wait ends
    // at its limit all the same.
    QTest::newRow("never sent") << QList<qint64>{2} << 20 << false << -1;
    QTest::newRow("limit already over") << QList<qint64>{2} << 0 << false << 1;
}

void TestSerialOut::waitUntilEmpty()
{
    QFETCH(QList<qint64>, queue);
    QFETCH(int, limitMsecs);
    QFETCH(bool, sent);
    QFETCH(int, looks);

    int looked = 0;
    const auto pending = [&] {
        const qint64 q = queue.at(qMin<qsizetype>(looked, queue.size() - 1));
        ++looked;
        return q;
    };
    QCOMPARE(SerialOut::waitUntilEmpty(pending, QDeadlineTimer(limitMsecs)), sent);
    if (looks >= 0)
        QCOMPARE(looked, looks);
    else
        QVERIFY(looked > 1);
}

QTEST_APPLESS_MAIN(TestSerialOut)
#include "tst_serialout.moc"
