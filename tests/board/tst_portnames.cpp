#include "board/portnames.h"

#include <QTest>

#include <algorithm>

// The names the start-up port search tries.
class TestPortNames : public QObject
{
    Q_OBJECT

private slots:
    void order_data();
    void order();
    void defaults();
};

void TestPortNames::order_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("less");
    QTest::newRow("number by value") << "/dev/ttyS2"
                                     << "/dev/ttyS10" << true;
    QTest::newRow("number by value, reversed") << "/dev/ttyS10"
                                               << "/dev/ttyS2" << false;
    QTest::newRow("same") << "/dev/ttyS1"
                          << "/dev/ttyS1" << false;
    QTest::newRow("prefix first") << "/dev/ttyS"
                                  << "/dev/ttyS0" << true;
    QTest::newRow("letters") << "/dev/ttyACM0"
                             << "/dev/ttyUSB0" << true;
    QTest::newRow("letters before number") << "/dev/ttyUSB9"
                                           << "/dev/ttyACM10" << false;
    QTest::newRow("leading zero after equal value") << "/dev/tty1"
                                                    << "/dev/tty01" << true;
    QTest::newRow("leading zero, larger value") << "/dev/tty09"
                                                << "/dev/tty10" << true;
    QTest::newRow("COM names") << "COM9"
                               << "COM10" << true;
    QTest::newRow("long numbers") << "x123456789012345678901"
                                  << "x123456789012345678902" << true;
}

void TestPortNames::order()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, less);
    QCOMPARE(PortNameLess(a, b), less);
    if (less)
        QVERIFY(!PortNameLess(b, a));
}

void TestPortNames::defaults()
{
    const QStringList names = DefaultPortCandidates();
    qInfo("default candidates here: %s", qPrintable(names.join(QLatin1Char(' '))));
    QVERIFY(names.size() <= 20);
#ifdef Q_OS_WIN
    QCOMPARE(names.size(), 20);
    QCOMPARE(names.first(), QStringLiteral("COM1"));
    QCOMPARE(names.last(), QStringLiteral("COM20"));
#else
    for (const QString &name : names)
        QVERIFY2(name.startsWith(QLatin1Char('/')), qPrintable(name));
#endif
    QVERIFY(std::is_sorted(names.begin(), names.end(), PortNameLess));
    QStringList unique = names;
    unique.removeDuplicates();
    QCOMPARE(unique, names);
}

QTEST_GUILESS_MAIN(TestPortNames)
#include "tst_portnames.moc"
