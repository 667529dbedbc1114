/*
 * Checks ListFileName with fixed moments and real folders. generated() turns a local date and time
 * into a list name by way of number(), and nextFree() then picks a variant of a wanted name that
 * nothing in the folder uses. The expected numbers are literals, so a change to the arithmetic
 * shows up as a changed file name.
 */
#include "contestants/listfilename.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_ListFileName : public QObject
{
    Q_OBJECT

private slots:
    void generated_data()
    {
        QTest::addColumn<QDateTime>("local");
        QTest::addColumn<QString>("name");
        const QDate day(2024, 5, 17);
        // The number is the sum of two 64-bit patterns of doubles: the days since 30 December 1899
        // and the elapsed fraction of the day. Here 45429.0 is 0x40E62EA000000000 and 0.4375 is
        // 0x3FDC000000000000, which add up to 0x80C22EA000000000, or 9278029447066288128.
        QTest::newRow("10:30:00.000")
            << QDateTime(day, QTime(10, 30, 0, 0)) << "ZoznamZiakov_9278029447066288128.csv";
        // One millisecond more raises the fraction's pattern, and so the number, by 208499983.
        QTest::newRow("10:30:00.001")
            << QDateTime(day, QTime(10, 30, 0, 1)) << "ZoznamZiakov_9278029447274788111.csv";
        QTest::newRow("midnight") << QDateTime(day, QTime(0, 0, 0, 0))
                                  << "ZoznamZiakov_4676476527800483840.csv";
        // Not a time stamp: two different moments give the same number.
        QTest::newRow("17 May 12:01:24.375")
            << QDateTime(day, QTime(12, 1, 24, 375)) << "ZoznamZiakov_9279164143066152960.csv";
        // 64 days later raises the day pattern by 2^43, and the 84.375 seconds past noon in the
        // row above raise the fraction's pattern by the same amount, hence the equal sums.
        QTest::newRow("20 July 12:00:00.000") << QDateTime(QDate(2024, 7, 20), QTime(12, 0))
                                              << "ZoznamZiakov_9279164143066152960.csv";
        // Day zero and days before it: the patterns are still summed as
        // unsigned numbers.
        QTest::newRow("30 Dec 1899 06:00") << QDateTime(QDate(1899, 12, 30), QTime(6, 0))
                                           << "ZoznamZiakov_4598175219545276416.csv";
        // Day -1.0 has the pattern 0xBFF0000000000000; its top bit is set, so a signed conversion
        // would print a negative number.
        QTest::newRow("29 Dec 1899 00:00") << QDateTime(QDate(1899, 12, 29), QTime(0, 0))
                                           << "ZoznamZiakov_13830554455654793216.csv";
    }
    void generated()
    {
        QFETCH(QDateTime, local);
        QFETCH(QString, name);
        QCOMPARE(ListFileName::generated(local), name);
    }

    // The value before it becomes decimal text: the "midnight" row above shows the same number as
    // 4676476527800483840.
    void datePattern()
    {
        // 45429.0 days is 0x40E62EA000000000; midnight adds nothing.
        QCOMPARE(ListFileName::number(QDateTime(QDate(2024, 5, 17), QTime(0, 0))),
                 Q_UINT64_C(0x40E62EA000000000));
    }

    void nextFree_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("wanted");
        QTest::addColumn<QString>("given");
        QTest::newRow("free") << QStringList{} << "ZoznamZiakov_1.csv"
                              << "ZoznamZiakov_1.csv";
        QTest::newRow("other name taken")
            << QStringList{"ZoznamZiakov_2.csv"} << "ZoznamZiakov_1.csv"
            << "ZoznamZiakov_1.csv";
        // The first suffix is _2, placed before the extension; the unsuffixed name counts as the
        // first.
        QTest::newRow("taken once") << QStringList{"ZoznamZiakov_1.csv"} << "ZoznamZiakov_1.csv"
                                    << "ZoznamZiakov_1_2.csv";
        QTest::newRow("taken three times")
            << QStringList{"ZoznamZiakov_1.csv", "ZoznamZiakov_1_2.csv", "ZoznamZiakov_1_3.csv"}
            << "ZoznamZiakov_1.csv"
            << "ZoznamZiakov_1_4.csv";
        QTest::newRow("gap is used")
            << QStringList{"ZoznamZiakov_1.csv", "ZoznamZiakov_1_3.csv"} << "ZoznamZiakov_1.csv"
            << "ZoznamZiakov_1_2.csv";
    }
    void nextFree()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, wanted);
        QFETCH(QString, given);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const QString &name : existing) {
            QFile file(dir.filePath(name));
            // Opening for writing creates an empty file, which is enough: the content plays no
            // part.
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(ListFileName::nextFree(QDir(dir.path()), wanted), given);
    }

    void nextFreeCountsFolders()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // A folder occupies the name as well, since no file can be created under it.
        QVERIFY(QDir(dir.path()).mkdir("ZoznamZiakov_1.csv"));
        QCOMPARE(ListFileName::nextFree(QDir(dir.path()), "ZoznamZiakov_1.csv"),
                 QString("ZoznamZiakov_1_2.csv"));
    }
};

QTEST_GUILESS_MAIN(tst_ListFileName)
#include "tst_listfilename.moc"
