/*
 * Types keys into a BoardKeys and feeds chunks of bytes to a CommandLog, then compares what comes
 * out with the data rows. Each row gets a fresh object, so a chosen player or half a command lasts
 * from one key or read to the next, but not into another row. The times are computed, so nothing
 * waits.
 */
#include "tools/boardsim/boardkeys.h"
#include "tools/boardsim/commandlog.h"

#include <QTest>

// The board stand-in's key map and its view of the station's commands.
class TestBoardSim : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void commands_data();
    void commands();
};

void TestBoardSim::keys_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QByteArray>("reports");
    // Keys 1 to 4 give the button digits 1, 2, 4 and 8, so key 3 reports A4. Until a letter is
    // typed the player is A.
    QTest::newRow("player 1's buttons") << QByteArray("1234") << QByteArray("A1A2A4A8");
    QTest::newRow("release") << QByteArray("20") << QByteArray("A2A0");
    // A letter picks the player and reports nothing by itself: b4 gives the single report B8.
    QTest::newRow("other players") << QByteArray("b4c3f1") << QByteArray("B8C4F1");
    QTest::newRow("upper-case choice") << QByteArray("E2") << QByteArray("E2");
    QTest::newRow("unknown keys") << QByteArray("5g\n x9") << QByteArray();
    QTest::newRow("choice stays") << QByteArray("d12") << QByteArray("D1D2");
}

void TestBoardSim::keys()
{
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, reports);
    BoardKeys keys;
    std::string sent;
    for (char c : typed)
        sent += keys.press(c);
    QCOMPARE(QByteArray::fromStdString(sent), reports);
}

void TestBoardSim::commands_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QStringList>("endings");
    using R = QList<QByteArray>;
    QTest::newRow("all five") << R{"4422113300"}
                              << QStringList{"\"44\"  start of game", "\"22\"  correct answer",
                                             "\"11\"  wrong answer", "\"33\"  end of game",
                                             "\"00\"  end of pulse"};
    // The second read completes 44 and leaves a 0 waiting, which the third read completes to 00:
    // three reads, two lines.
    QTest::newRow("split across reads")
        << R{"4", "40", "0"} << QStringList{"\"44\"  start of game", "\"00\"  end of pulse"};
    QTest::newRow("unknown") << R{QByteArray("9\x01", 2)}
                             << QStringList{"\"9\\x01\"  (unknown command)"};
    QTest::newRow("half a command") << R{"1"} << QStringList{};
}

void TestBoardSim::commands()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QStringList, endings);
    CommandLog log;
    const auto start = CommandLog::Clock::now();
    QStringList lines;
    int step = 0;
    for (const QByteArray &read : reads) {
        const auto when = start + std::chrono::milliseconds(100 * step++);
        for (const std::string &line : log.feed(read.constData(), size_t(read.size()), when))
            lines << QString::fromStdString(line);
    }
    // The counts are compared first because a failed QCOMPARE returns, which keeps endings.at(i)
    // below inside its list.
    QCOMPARE(lines.size(), endings.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(lines.at(i).endsWith(endings.at(i)), qPrintable(lines.at(i)));
    if (reads.size() == 3) // the second command came 100 ms after the first
        QVERIFY2(lines.at(1).contains("+100 ms"), qPrintable(lines.at(1)));
}

QTEST_GUILESS_MAIN(TestBoardSim)
#include "tst_boardsim.moc"
