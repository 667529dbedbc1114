/*
 * These data-driven tests pin down how serial port names are compared, ordered for a search,
 * listed by default and checked for existence. Each function ending in _data fills a table, and Qt
 * Test runs the function of the matching name once per row, which fetches its columns by name. The
 * search order cases build their input and expected lists with small generators, so long lists
 * stay readable. The defaults and existence tests depend on the real machine, so their checks
 * differ between Windows and other systems.
 */
#include "board/portnames.h"

#include <QDir>
#include <QFile>
#include <QSerialPortInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

// Lets a list of these ports be a test column: addColumn and QFETCH carry values as QVariant,
// which needs the element type known to the meta type system.
Q_DECLARE_METATYPE(SystemSerialPort)

// The names the start-up port search tries.
class TestPortNames : public QObject
{
    Q_OBJECT

private slots:
    void order_data();
    void order();
    void searchOrder_data();
    void searchOrder();
    void defaults();
    void deviceExists_data();
    void deviceExists();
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
    // The letters differ before any digit is reached, so U against A decides and 9 against 10
    // never counts.
    QTest::newRow("letters before number") << "/dev/ttyUSB9"
                                           << "/dev/ttyACM10" << false;
    // Both numbers are worth 1, so value alone would leave the names tied. The order still has to
    // tell them apart, and the one without the zero comes first.
    QTest::newRow("leading zero after equal value") << "/dev/tty1"
                                                    << "/dev/tty01" << true;
    QTest::newRow("leading zero, larger value") << "/dev/tty09"
                                                << "/dev/tty10" << true;
    QTest::newRow("COM names") << "COM9"
                               << "COM10" << true;
    // These numbers have 21 digits, more than a 64-bit integer holds, so a comparison that
    // converts them to one would overflow or fail. The names differ only in the last digit.
    QTest::newRow("long numbers") << "x123456789012345678901"
                                  << "x123456789012345678902" << true;
}

void TestPortNames::order()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, less);
    QCOMPARE(PortNameLess(a, b), less);
    // A strict order must not hold both ways round. The reverse is checked only for rows that
    // expect true, because for equal names both directions are false.
    if (less)
        QVERIFY(!PortNameLess(b, a));
}

namespace {

// n ports named prefix0, prefix1, ...
QList<SystemSerialPort> ports(const QString &prefix, int n, bool usb)
{
    QList<SystemSerialPort> list;
    for (int i = 0; i < n; ++i)
        list.append({prefix + QString::number(i), usb});
    return list;
}

// Both ends are included: from 0 to 19 gives 20 names. The search order rows rely on this when
// they state the cap.
QStringList names(const QString &prefix, int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << prefix + QString::number(i);
    return list;
}

} // namespace

void TestPortNames::searchOrder_data()
{
    QTest::addColumn<QList<SystemSerialPort>>("system");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("none") << QList<SystemSerialPort>() << QStringList();
    QTest::newRow("natural order")
        << QList<SystemSerialPort>{{"ttyS10", false}, {"ttyS2", false}, {"ttyS1", false}}
        << QStringList{"ttyS1", "ttyS2", "ttyS10"};
    QTest::newRow("USB first") << QList<SystemSerialPort>{{"ttyS0", false},
                                                          {"ttyUSB1", true},
                                                          {"ttyS1", false},
                                                          {"ttyACM0", true},
                                                          {"ttyUSB0", true}}
                               << QStringList{"ttyACM0", "ttyUSB0", "ttyUSB1", "ttyS0", "ttyS1"};
    // Nothing in ttyXR0 says USB, so only the flag can move it ahead of ttyS0.
    QTest::newRow("USB told by the system, not by the name")
        << QList<SystemSerialPort>{{"ttyS0", false}, {"ttyXR0", true}}
        << QStringList{"ttyXR0", "ttyS0"};
    // Each name is kept once, and the USB group still leads even though a built-in port was listed
    // first.
    QTest::newRow("repeats once") << QList<SystemSerialPort>{{"ttyS0", false},
                                                             {"ttyUSB0", true},
                                                             {"ttyS0", false},
                                                             {"ttyUSB0", true}}
                                  << QStringList{"ttyUSB0", "ttyS0"};
    // 32 ports go in and ttyS0 to ttyS19 come out; the rest are dropped from the end.
    QTest::newRow("cap of 20") << ports("ttyS", 32, false) << names("ttyS", 0, 19);
    // A USB adapter behind 32 built-in ports is still tried, and the cap
    // leaves it its place.
    QTest::newRow("USB behind many built-in ports")
        << ports("ttyS", 32, false) + ports("ttyUSB", 2, true)
        << names("ttyUSB", 0, 1) + names("ttyS", 0, 17);
    // The cap cuts built-in ports only. All 22 USB names stay, and since they already exceed 20,
    // neither ttyS port gets a place.
    QTest::newRow("more USB than the cap")
        << ports("ttyS", 2, false) + ports("ttyUSB", 22, true) << names("ttyUSB", 0, 21);
}

void TestPortNames::searchOrder()
{
    QFETCH(QList<SystemSerialPort>, system);
    QFETCH(QStringList, expected);
    QCOMPARE(PortSearchOrder(system), expected);
}

// What this machine offers: names the serial link can open.
void TestPortNames::defaults()
{
    const QStringList names = DefaultPortCandidates();
    qInfo("default candidates here: %s", qPrintable(names.join(QLatin1Char(' '))));
#ifdef Q_OS_WIN
    QCOMPARE(names.size(), 20);
    QCOMPARE(names.first(), QStringLiteral("COM1"));
    QCOMPARE(names.last(), QStringLiteral("COM20"));
    // Checked with the natural order, since plain text order would put COM10 before COM2.
    QVERIFY(std::is_sorted(names.begin(), names.end(), PortNameLess));
#else
    // A machine without serial ports may give an empty list; the loop then checks nothing and the
    // test passes.
    for (const QString &name : names) {
        QVERIFY2(!name.contains(QLatin1Char('/')), qPrintable(name));
        // The short name stands for a port the system lists.
        QVERIFY2(!QSerialPortInfo(name).isNull(), qPrintable(name));
    }
#endif
    // removeDuplicates keeps the first of each name in place, so the copy equals the original only
    // if no name repeats.
    QStringList unique = names;
    unique.removeDuplicates();
    QCOMPARE(unique, names);
}

void TestPortNames::deviceExists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
#ifndef Q_OS_WIN
    QTest::newRow("device path") << "/dev/null" << true;
    QTest::newRow("short name") << "null" << true;
    QTest::newRow("missing device path") << "/dev/ttyNOSUCH" << false;
    QTest::newRow("missing short name") << "ttyNOSUCH" << false;
    QTest::newRow("missing path elsewhere") << "/nonexistent/board" << false;
    // A short name is a name in /dev, not in the working folder.
    QTest::newRow("short name of a file here") << "ttyHERE" << false;
    // A slash makes the name a path, resolved against the working folder, which the test sets to
    // the folder holding ttyHERE.
    QTest::newRow("relative path") << "./ttyHERE" << true;
    QTest::newRow("relative path up") << "../here/ttyHERE" << true;
#else
    QTest::newRow("com port") << "COM1" << true;
#endif
}

void TestPortNames::deviceExists()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QTemporaryDir dir;
    const QString here = dir.filePath(QStringLiteral("here"));
    QVERIFY(QDir().mkpath(here));
    // An ordinary empty file is enough, as the relative path rows expect true for it.
    QFile file(here + QStringLiteral("/ttyHERE"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The working folder belongs to the whole process. It is put back before the comparison,
    // because a failing QCOMPARE returns at once and would leave later tests inside a temporary
    // folder that is about to be deleted.
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(here));
    const bool found = PortDeviceExists(name);
    QDir::setCurrent(old);
    QCOMPARE(found, exists);
}

QTEST_GUILESS_MAIN(TestPortNames)
#include "tst_portnames.moc"
