/*
 * Checks the number parser in util/bnumstr.h from the bottom up: first the value of one character,
 * then the conversion of a span of digits, then whole strings with a radix suffix. Each _data
 * method fills a table whose columns the test method of the same name fetches by name and type,
 * once per row. The last two tests need no table: they look at what one call leaves behind for the
 * next, in bnsResult and bnsNumber, and at the caller's own string.
 */
#include "util/bnumstr.h"

#include <QTest>

class TestBNumStr : public QObject
{
    Q_OBJECT

private slots:
    void charEnc_data();
    void charEnc();
    void convSW_data();
    void convSW();
    void strToNum_data();
    void strToNum();
    void failureClearsEarlierResult();
    void callerStringUnchanged();
};

void TestBNumStr::charEnc_data()
{
    QTest::addColumn<int>("byte");
    QTest::addColumn<int>("value");
    // All 256 byte values get a row; those that are neither digit nor capital letter must give 0,
    // not an error. 'F' gives 70 - 65 + 10 = 15.
    for (int b = 0; b < 256; ++b) {
        int value = 0;
        if (b >= '0' && b <= '9')
            value = b - '0';
        else if (b >= 'A' && b <= 'Z')
            value = b - 'A' + 10;
        QTest::addRow("0x%02X", b) << b << value;
    }
}

void TestBNumStr::charEnc()
{
    QFETCH(int, byte);
    QFETCH(int, value);
    // Where char is signed, bytes from 0x80 up arrive as negative numbers, so these rows also
    // cover an index or comparison done on a negative char.
    QCOMPARE(int(bnsCharEnc(char(byte))), value);
}

void TestBNumStr::convSW_data()
{
    QTest::addColumn<QByteArray>("str");
    QTest::addColumn<int>("indexB");
    QTest::addColumn<int>("indexE");
    QTest::addColumn<int>("radix");
    QTest::addColumn<quint64>("result");

    // Positions count from 1 and the end is included: 2 to 4 of "91239" in the next row is "123".
    QTest::newRow("whole decimal") << QByteArray("123") << 1 << 3 << 10 << quint64(123);
    QTest::newRow("middle") << QByteArray("91239") << 2 << 4 << 10 << quint64(123);
    QTest::newRow("one digit") << QByteArray("7") << 1 << 1 << 10 << quint64(7);
    QTest::newRow("begin after end") << QByteArray("123") << 3 << 2 << 10 << quint64(0);
    QTest::newRow("hex") << QByteArray("FF") << 1 << 2 << 16 << quint64(255);
    QTest::newRow("digit above radix") << QByteArray("7") << 1 << 1 << 2 << quint64(7);
    // Digits are not checked against the radix, only weighted by it: 7 * 2 + 1 = 15.
    QTest::newRow("7 in radix 2 weighted") << QByteArray("71") << 1 << 2 << 2 << quint64(15);
    // A character without a value still takes up a place: 1 * 100 + 0 * 10 + 2 = 102.
    QTest::newRow("non-digit takes its place") << QByteArray("1-2") << 1 << 3 << 10 << quint64(102);
    QTest::newRow("lower case is 0") << QByteArray("1a") << 1 << 2 << 16 << quint64(16);
    QTest::newRow("radix 36") << QByteArray("Z") << 1 << 1 << 36 << quint64(35);
    // Each step multiplies by the radix before adding, so radix 0 wipes out the first 9: 9 * 0 + 9
    // = 9.
    QTest::newRow("radix 0: only the last digit") << QByteArray("99") << 1 << 2 << 0 << quint64(9);
    QTest::newRow("max") << QByteArray("18446744073709551615") << 1 << 20 << 10
                         << Q_UINT64_C(18446744073709551615);
    QTest::newRow("wraps") << QByteArray("18446744073709551616") << 1 << 20 << 10 << quint64(0);
    // Seventeen hex digits: the leading 1 has the weight 2^64 and drops out, which leaves the
    // sixteen F.
    QTest::newRow("hex wraps") << QByteArray("1FFFFFFFFFFFFFFFF") << 1 << 17 << 16
                               << Q_UINT64_C(0xFFFFFFFFFFFFFFFF);
}

void TestBNumStr::convSW()
{
    QFETCH(QByteArray, str);
    QFETCH(int, indexB);
    QFETCH(int, indexE);
    QFETCH(int, radix);
    QFETCH(quint64, result);
    QCOMPARE(bnsConvSW(str, quint8(indexB), quint8(indexE), quint8(radix)), result);
}

// The decimal value of n ones, modulo 2^64.
static quint64 ones(int n)
{
    // Unsigned arithmetic wraps without an error, so this stays comparable with the parser's
    // result long after 20 digits. For n = 3 it runs 1, 11, 111.
    quint64 v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + 1;
    return v;
}

void TestBNumStr::strToNum_data()
{
    QTest::addColumn<QByteArray>("s");
    QTest::addColumn<bool>("recognised");
    QTest::addColumn<quint64>("result");

    QTest::newRow("empty") << QByteArray() << false << quint64(0);
    QTest::newRow("0") << QByteArray("0") << true << quint64(0);
    QTest::newRow("2") << QByteArray("2") << true << quint64(2);
    QTest::newRow("007") << QByteArray("007") << true << quint64(7);
    QTest::newRow("12D") << QByteArray("12D") << true << quint64(12);
    QTest::newRow("12d") << QByteArray("12d") << true << quint64(12);
    QTest::newRow("0FFh") << QByteArray("0FFh") << true << quint64(255);
    QTest::newRow("0ffh") << QByteArray("0ffh") << true << quint64(255);
    // Hex digits alone do not make a number: the string has to begin with a decimal digit, hence
    // the leading 0 in "0FFh".
    QTest::newRow("FFh") << QByteArray("FFh") << false << quint64(0);
    QTest::newRow("0H") << QByteArray("0H") << true << quint64(0);
    QTest::newRow("1BH") << QByteArray("1BH") << true << quint64(27);
    // A final B is the binary suffix and not a hex digit, so only the 1 is converted; "1BH" above
    // has its own suffix and gives 27.
    QTest::newRow("1B") << QByteArray("1B") << true << quint64(1);
    QTest::newRow("101b") << QByteArray("101b") << true << quint64(5);
    QTest::newRow("17o") << QByteArray("17o") << true << quint64(15);
    QTest::newRow("12B") << QByteArray("12B") << true << quint64(4);
    QTest::newRow("9O") << QByteArray("9O") << true << quint64(9);
    QTest::newRow("1.5") << QByteArray("1.5") << true << quint64(105);
    QTest::newRow("2.0") << QByteArray("2.0") << true << quint64(200);
    // There is no 0x prefix. The x counts as a digit in its upper-case form, worth 88 - 65 + 10 =
    // 33, so the decimal sum is 0 * 1000 + 33 * 100 + 1 * 10 + 2 = 3312.
    QTest::newRow("0x12") << QByteArray("0x12") << true << quint64(3312);
    QTest::newRow("0x3") << QByteArray("0x3") << true << quint64(333);
    QTest::newRow("0x1F") << QByteArray("0x1F") << false << quint64(0);
    QTest::newRow("2a") << QByteArray("2a") << false << quint64(0);
    QTest::newRow("$10") << QByteArray("$10") << false << quint64(0);
    QTest::newRow("%101") << QByteArray("%101") << false << quint64(0);
    QTest::newRow("space 2") << QByteArray(" 2") << false << quint64(0);
    QTest::newRow("2 space") << QByteArray("2 ") << false << quint64(0);
    QTest::newRow("1 space 2") << QByteArray("1 2") << true << quint64(102);
    QTest::newRow("suffix only after digit") << QByteArray("5H") << true << quint64(5);
    QTest::newRow("65538") << QByteArray("65538") << true << quint64(65538);
    // The two bytes of the UTF-8 letter take one place each with value 0, giving 1 * 1000 + 2. The
    // literal is split because "\xA12" would be read as one longer hex escape.
    QTest::newRow("non-ASCII inside") << QByteArray("1\xC3\xA1"
                                                    "2")
                                      << true << quint64(1002);
    QTest::newRow("non-ASCII last") << QByteArray("1\xC3\xA1") << false << quint64(0);
    QTest::newRow("2^64-1") << QByteArray("18446744073709551615") << true
                            << Q_UINT64_C(18446744073709551615);
    QTest::newRow("2^64 wraps") << QByteArray("18446744073709551616") << true << quint64(0);
    QTest::newRow("2^64+5 wraps") << QByteArray("18446744073709551621") << true << quint64(5);
    QTest::newRow("hex wraps") << QByteArray("1FFFFFFFFFFFFFFFFh") << true
                               << Q_UINT64_C(0xFFFFFFFFFFFFFFFF);

    // End positions are 8-bit.
    QTest::newRow("255 digits") << QByteArray(255, '1') << true << ones(255);
    // The end position 256 becomes 0 in 8 bits and lies before the start, so nothing is converted,
    // yet the string still counts as recognised. In the same way 257 becomes 1 and 300 becomes 44.
    QTest::newRow("256 digits read nothing") << QByteArray(256, '9') << true << quint64(0);
    QTest::newRow("257 digits read one") << QByteArray(257, '7') << true << quint64(7);
    QTest::newRow("300 ones read 44") << QByteArray(300, '1') << true << ones(44);
    QTest::newRow("255 digits and suffix read whole")
        << QByteArray(255, '1') + 'D' << true << ones(255);
    // The suffix is not part of the digits: the last digit is at 256, which again becomes 0.
    QTest::newRow("256 digits and suffix read nothing")
        << QByteArray(256, '1') + 'h' << true << quint64(0);
    QTest::newRow("257 digits and suffix read one")
        << QByteArray(257, '1') + 'o' << true << quint64(1);
    QTest::newRow("512 digits read nothing") << QByteArray(512, '3') << true << quint64(0);
}

void TestBNumStr::strToNum()
{
    QFETCH(QByteArray, s);
    QFETCH(bool, recognised);
    QFETCH(quint64, result);
    // The call has to come first: it sets the two globals that the next lines compare.
    QCOMPARE(bStrToNum(s), result);
    QCOMPARE(bnsResult, recognised);
    QCOMPARE(bnsNumber, result);
}

void TestBNumStr::failureClearsEarlierResult()
{
    // A success has to come first, so that the failing call finds 42 and true there to clear.
    QCOMPARE(bStrToNum("42"), quint64(42));
    QVERIFY(bnsResult);
    QCOMPARE(bStrToNum("x"), quint64(0));
    QVERIFY(!bnsResult);
    QCOMPARE(bnsNumber, quint64(0));
}

void TestBNumStr::callerStringUnchanged()
{
    const QByteArray s("0ffh");
    // QByteArray shares its data between copies, so a write past its detaching would show in s as
    // well. The lower-case letters make an upper-casing in place visible.
    QByteArray copy = s;
    bStrToNum(copy);
    QCOMPARE(copy, QByteArray("0ffh"));
    QCOMPARE(s, QByteArray("0ffh"));
}

QTEST_APPLESS_MAIN(TestBNumStr)
#include "tst_bnumstr.moc"
