/*
 * Drives the report parser directly with bytes, so no port is needed, and checks which button each
 * player ends up with. The parser's state is global: the six latched values, the current player's
 * letter and three flags. The table test therefore sets all of it before each row and compares it
 * afterwards. The other two tests cover what a reset, an init and the calls on an unconnected link
 * do to that state.
 */
#include "board/bserial.h"

#include <QTest>

// The board's reports, parsed as the poll parses each read.
class TestBserialParse : public QObject
{
    Q_OBJECT

private:
    static QList<int> latched()
    {
        return {sPlayer1, sPlayer2, sPlayer3, sPlayer4, sPlayer5, sPlayer6};
    }
    // Values missing from a shorter list become 0, as QList::value gives a default for an index
    // out of range.
    static void setLatched(const QList<int> &values)
    {
        // The order must be that of latched(), or the before and after lists would speak of
        // different players.
        quint8 *const players[6] = {&sPlayer1, &sPlayer2, &sPlayer3,
                                    &sPlayer4, &sPlayer5, &sPlayer6};
        for (int i = 0; i < 6; ++i)
            *players[i] = quint8(values.value(i));
    }

private slots:
    void parse_data();
    void parse();
    void resetForgetsPlayer();
    void pollWithoutConnection();
};

void TestBserialParse::parse_data()
{
    // Rows stream their values in the order of these columns. The three flags are neighbours of
    // the same type, so two of them swapped in a row would go unnoticed by the type check.
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QList<bool>>("results");
    QTest::addColumn<char>("playerBefore");
    QTest::addColumn<QList<int>>("latchedBefore");
    QTest::addColumn<bool>("autoReset");
    QTest::addColumn<bool>("block");
    QTest::addColumn<bool>("onlyOne");
    QTest::addColumn<QList<int>>("latchedAfter");
    QTest::addColumn<char>("playerAfter");

    const QList<int> none = {0, 0, 0, 0, 0, 0};
    using B = QList<QByteArray>;
    using R = QList<bool>;
    using L = QList<int>;

    // The value latched is the button's number, not the digit sent: 1, 2, 4 and 8 become 1, 2, 3
    // and 4.
    QTest::newRow("A1") << B{"A1"} << R{true} << '\0' << none << false << false << false
                        << L{1, 0, 0, 0, 0, 0} << 'A';
    // A read may end between letter and digit. The first read returns false, since a letter alone
    // is no press, and sPlayer carries the A over to the second.
    QTest::newRow("A then 1 in the next read")
        << B{"A", "1"} << R{false, true} << '\0' << none << false << false << false
        << L{1, 0, 0, 0, 0, 0} << 'A';
    QTest::newRow("C then 4 in the next read")
        << B{"C", "4"} << R{false, true} << '\0' << none << false << false << false
        << L{0, 0, 3, 0, 0, 0} << 'C';
    QTest::newRow("B8") << B{"B8"} << R{true} << '\0' << none << false << false << false
                        << L{0, 4, 0, 0, 0, 0} << 'B';
    QTest::newRow("F4") << B{"F4"} << R{true} << '\0' << none << false << false << false
                        << L{0, 0, 0, 0, 0, 3} << 'F';
    QTest::newRow("E2 D1") << B{"E2D1"} << R{true} << '\0' << none << false << false << false
                           << L{0, 0, 0, 1, 2, 0} << 'D';
    QTest::newRow("A1A2: the later report wins") << B{"A1A2"} << R{true} << '\0' << none << false
                                                 << false << false << L{2, 0, 0, 0, 0, 0} << 'A';
    QTest::newRow("A1A0 with auto reset")
        << B{"A1A0"} << R{true} << '\0' << none << true << false << false << none << 'A';
    // The true comes from the A1 alone; the next row shows that a 0 without auto reset returns
    // false and clears nothing.
    QTest::newRow("A1A0 without auto reset") << B{"A1A0"} << R{true} << '\0' << none << false
                                             << false << false << L{1, 0, 0, 0, 0, 0} << 'A';
    QTest::newRow("A0 alone without auto reset")
        << B{"A0"} << R{false} << '\0' << L{3, 0, 0, 0, 0, 0} << false << false << false
        << L{3, 0, 0, 0, 0, 0} << 'A';
    QTest::newRow("A0 alone with auto reset") << B{"A0"} << R{true} << '\0' << L{3, 0, 0, 0, 0, 0}
                                              << true << false << false << none << 'A';
    // True means that a button digit was seen, not that a value was stored: with no player chosen
    // the 1 is dropped, yet the result is true.
    QTest::newRow("digit before any letter")
        << B{"1"} << R{true} << '\0' << none << false << false << false << none << '\0';
    QTest::newRow("digit after a reset")
        << B{"8"} << R{true} << ' ' << none << false << false << false << none << ' ';
    // G does not touch sPlayer, so the digit goes to whatever letter was there before, here none.
    QTest::newRow("digit after a letter that is no player")
        << B{"G1"} << R{true} << '\0' << none << false << false << false << none << '\0';
    QTest::newRow("digit keeps the letter of an earlier read")
        << B{"2"} << R{true} << 'B' << none << false << false << false << L{0, 2, 0, 0, 0, 0}
        << 'B';
    QTest::newRow("blocked") << B{"A1"} << R{true} << '\0' << L{0, 0, 0, 0, 0, 0} << false << true
                             << false << none << 'A';
    // Blocking stops both the press and the auto reset's clearing, but letters are still followed:
    // sPlayer ends as B.
    QTest::newRow("blocked keeps values") << B{"A1B0"} << R{true} << '\0' << L{4, 2, 0, 0, 0, 0}
                                          << true << true << false << L{4, 2, 0, 0, 0, 0} << 'B';
    QTest::newRow("first press wins") << B{"A1A2"} << R{true} << '\0' << none << false << false
                                      << true << L{1, 0, 0, 0, 0, 0} << 'A';
    // With fOnlyOne a latched value also withstands a release, even though auto reset is on: A4
    // latches 3 and the A0 leaves it.
    QTest::newRow("first press wins over release") << B{"A4A0"} << R{true} << '\0' << none << true
                                                   << false << true << L{3, 0, 0, 0, 0, 0} << 'A';
    QTest::newRow("first press wins against an earlier one")
        << B{"A8"} << R{true} << '\0' << L{2, 0, 0, 0, 0, 0} << false << false << true
        << L{2, 0, 0, 0, 0, 0} << 'A';
    // Only single-button digits count, so 3 is ignored, while the letter before it still makes A
    // the current player.
    QTest::newRow("A3 is no report")
        << B{"A3"} << R{false} << '\0' << none << false << false << false << none << 'A';
    QTest::newRow("digits that are no buttons")
        << B{"A35679"} << R{false} << '\0' << none << false << false << false << none << 'A';
    QTest::newRow("lower-case letter")
        << B{"a"} << R{false} << '\0' << none << false << false << false << none << '\0';
    // The lower-case a is skipped as noise, so the 1 goes to C, the player from before.
    QTest::newRow("lower-case letter before a digit")
        << B{"a1"} << R{true} << 'C' << none << false << false << false << L{0, 0, 1, 0, 0, 0}
        << 'C';
    QTest::newRow("CR") << B{"\r"} << R{false} << '\0' << none << false << false << false << none
                        << '\0';
    QTest::newRow("LF") << B{"\n"} << R{false} << '\0' << none << false << false << false << none
                        << '\0';
    // Built from a count, because a literal holding just a zero byte would be taken for an empty
    // string.
    QTest::newRow("NUL") << B{QByteArray(1, '\0')} << R{false} << 'A' << none << false << false
                         << false << none << 'A';
    // The first two bytes are A and 1 with the top bit set (0x41 + 0x80 = 0xC1, 0x31 + 0x80 =
    // 0xB1), so a parser that dropped that bit would latch a press here.
    QTest::newRow("high bytes") << B{QByteArray("\xC1\xB1\xFF", 3)} << R{false} << 'A' << none
                                << false << false << false << none << 'A';
    // Letter and digit need not be adjacent: the CR and LF between A and 2 are skipped and the 2
    // still counts for A.
    QTest::newRow("noise between reports")
        << B{"xxA\r\n2yy", "\r\nD8\n"} << R{true, true} << '\0' << none << false << false << false
        << L{2, 0, 0, 4, 0, 0} << 'D';
    QTest::newRow("empty read") << B{""} << R{false} << 'A' << L{1, 0, 0, 0, 0, 0} << false << false
                                << false << L{1, 0, 0, 0, 0, 0} << 'A';
}

void TestBserialParse::parse()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QList<bool>, results);
    QFETCH(char, playerBefore);
    QFETCH(QList<int>, latchedBefore);
    QFETCH(bool, autoReset);
    QFETCH(bool, block);
    QFETCH(bool, onlyOne);
    QFETCH(QList<int>, latchedAfter);
    QFETCH(char, playerAfter);

    // Everything the parser reads is set here, so no row depends on what an earlier one left
    // behind.
    setLatched(latchedBefore);
    sPlayer = playerBefore;
    fAutoReset = autoReset;
    fBlock = block;
    fOnlyOne = onlyOne;

    QList<bool> got;
    // Nothing is reset between the reads of a row, which is what lets a letter from one read meet
    // its digit in the next.
    for (const QByteArray &read : reads)
        got << bAvrBrdParse(read.constData(), read.size());

    QCOMPARE(got, results);
    QCOMPARE(latched(), latchedAfter);
    QCOMPARE(sPlayer, playerAfter);
    // The parser leaves the flags alone.
    QCOMPARE(fAutoReset, autoReset);
    QCOMPARE(fBlock, block);
    QCOMPARE(fOnlyOne, onlyOne);
}

void TestBserialParse::resetForgetsPlayer()
{
    // The flags must be off: a leftover fBlock would keep the last digit from being stored whether
    // or not the reset had forgotten B.
    fAutoReset = fBlock = fOnlyOne = false;
    setLatched({1, 2, 3, 4, 1, 2});
    sPlayer = 'B';
    bAvrBrdReset();
    QCOMPARE(latched(), QList<int>({0, 0, 0, 0, 0, 0}));
    QCOMPARE(sPlayer, ' ');

    // A digit after the reset, before any letter, belongs to nobody.
    QVERIFY(bAvrBrdParse("1", 1));
    QCOMPARE(latched(), QList<int>({0, 0, 0, 0, 0, 0}));
}

void TestBserialParse::pollWithoutConnection()
{
    QStringList log;
    // All flags start as true so that their clearing by sInit can be seen.
    fAutoReset = fBlock = fOnlyOne = true;
    setLatched({1, 0, 0, 0, 0, 4});
    sPlayer = 'F';
    sInit([&log](const QString &line) { log << line; });
    // The flags are cleared; latched values and the letter stay.
    QVERIFY(!fAutoReset && !fBlock && !fOnlyOne);
    QCOMPARE(latched(), QList<int>({1, 0, 0, 0, 0, 4}));
    QCOMPARE(sPlayer, 'F');
    QVERIFY(!cnt);

    // Without a connection, a poll returns false and a disconnect logs nothing; the send below is
    // the first call to log a line.
    QVERIFY(!bAvrBrdQuery());
    sDisconnect();
    QVERIFY(log.isEmpty());
    sSend("11");
    QCOMPARE(log, QStringList{"Nemozno odoslat data. Rozhranie nie je pripojene."});
    // The callback refers to the local list, so it is taken back before that list goes out of
    // scope.
    sInit(nullptr);
}

QTEST_GUILESS_MAIN(TestBserialParse)
#include "tst_bserial_parse.moc"
