/*
 * Feeds single semicolon-separated lines of bytes to LoadCSV and compares what it leaves in a
 * pCsv: the whole line, the first six fields, the number read from the sixth and a count. A table
 * of rows drives the split, with a fresh record for each row. A second test reuses one record to
 * show that a load leaves nothing behind from the load before, and that a copy stays independent.
 */
#include "questions/pcsv.h"

#include <QTest>

class TestPCsv : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void replacesFormerContent();
};

void TestPCsv::parse_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QList<QByteArray>>("fields"); // p1 .. p6
    QTest::addColumn<int>("i6");
    // Position of the last non-empty field among the first six, not the number of separators: a;;b
    // gives 3, a;b; gives 2 and a lone ; gives 0.
    QTest::addColumn<int>("count");

    using L = QList<QByteArray>;
    const QByteArray e;
    QTest::newRow("worked example")
        << QByteArray("Koľko nôh má pavúk?;6;8;10;12;2")
        << L{"Koľko nôh má pavúk?", "6", "8", "10", "12", "2"} << 2 << 6;
    QTest::newRow("empty line") << QByteArray() << L{e, e, e, e, e, e} << 0 << 0;
    QTest::newRow("a;;b") << QByteArray("a;;b") << L{"a", e, "b", e, e, e} << 0 << 3;
    QTest::newRow(";x") << QByteArray(";x") << L{e, "x", e, e, e, e} << 0 << 2;
    QTest::newRow("one ;") << QByteArray(";") << L{e, e, e, e, e, e} << 0 << 0;
    QTest::newRow("trailing ;") << QByteArray("a;b;") << L{"a", "b", e, e, e, e} << 0 << 2;
    QTest::newRow("eight fields") << QByteArray("q;a;b;c;d;1;x;y")
                                  << L{"q", "a", "b", "c", "d", "1"} << 1 << 6;
    QTest::newRow("five fields") << QByteArray("q;a;b;c;d") << L{"q", "a", "b", "c", "d", e} << 0
                                 << 5;
    QTest::newRow("five fields and ;")
        << QByteArray("q;a;b;c;d;") << L{"q", "a", "b", "c", "d", e} << 0 << 5;
    QTest::newRow(";;;;;3") << QByteArray(";;;;;3") << L{e, e, e, e, e, "3"} << 3 << 6;
    QTest::newRow("quotes do not protect")
        << QByteArray("\"a;b\"") << L{"\"a", "b\"", e, e, e, e} << 0 << 2;
    QTest::newRow("no semicolon") << QByteArray("Názov okruhu") << L{"Názov okruhu", e, e, e, e, e}
                                  << 0 << 1;
    QTest::newRow("blanks kept") << QByteArray(" q ;\ta\t; b;c ;d;3")
                                 << L{" q ", "\ta\t", " b", "c ", "d", "3"} << 3 << 6;
    // A blank on either side of the digit makes the number 0, while the field keeps its blank and
    // still counts.
    QTest::newRow("space before digit")
        << QByteArray("q;a;b;c;d; 2") << L{"q", "a", "b", "c", "d", " 2"} << 0 << 6;
    QTest::newRow("space after digit")
        << QByteArray("q;a;b;c;d;2 ") << L{"q", "a", "b", "c", "d", "2 "} << 0 << 6;
    // 65538 is 65536 + 2, so the low 16 bits hold 2.
    QTest::newRow("65538 low 16 bits")
        << QByteArray("q;a;b;c;d;65538") << L{"q", "a", "b", "c", "d", "65538"} << 2 << 6;
    QTest::newRow("2.0") << QByteArray("q;a;b;c;d;2.0") << L{"q", "a", "b", "c", "d", "2.0"} << 200
                         << 6;
    // The 0x prefix does not select hexadecimal: the result expected is 333, not 3.
    QTest::newRow("0x3") << QByteArray("q;a;b;c;d;0x3") << L{"q", "a", "b", "c", "d", "0x3"} << 333
                         << 6;
    QTest::newRow("hex suffix") << QByteArray("q;a;b;c;d;4h") << L{"q", "a", "b", "c", "d", "4h"}
                                << 4 << 6;
    QTest::newRow("not a number") << QByteArray("q;a;b;c;d;B") << L{"q", "a", "b", "c", "d", "B"}
                                  << 0 << 6;
    // With the low 16 bits all set, i6 has to widen to 65535 and not to -1.
    QTest::newRow("2^64-1 low 16 bits") << QByteArray("q;;;;;18446744073709551615")
                                        << L{"q", e, e, e, e, "18446744073709551615"} << 65535 << 6;
    // The 7 is a seventh field and is ignored, so the last filled field is the first and the count
    // is 1.
    QTest::newRow("only field 6 empty in the middle")
        << QByteArray("q;;;;;;7") << L{"q", e, e, e, e, e} << 0 << 1;
    QTest::newRow("invalid UTF-8 kept") << QByteArray("\xFF\xFE;\xC3;\x80\x80;;;1")
                                        << L{"\xFF\xFE", "\xC3", "\x80\x80", e, e, "1"} << 1 << 6;
    // The lengths are given because a QByteArray built from a plain literal ends at the first NUL.
    QTest::newRow("NUL bytes kept")
        << QByteArray("a\0b;c", 5) << L{QByteArray("a\0b", 3), "c", e, e, e, e} << 0 << 2;
}

void TestPCsv::parse()
{
    QFETCH(QByteArray, line);
    QFETCH(QList<QByteArray>, fields);
    QFETCH(int, i6);
    QFETCH(int, count);

    pCsv rec;
    LoadCSV(rec, line);
    QCOMPARE(rec.str, line);
    QCOMPARE(rec.p1, fields.at(0));
    QCOMPARE(rec.p2, fields.at(1));
    QCOMPARE(rec.p3, fields.at(2));
    QCOMPARE(rec.p4, fields.at(3));
    QCOMPARE(rec.p5, fields.at(4));
    QCOMPARE(rec.p6, fields.at(5));
    QCOMPARE(int(rec.i6), i6);
    QCOMPARE(rec.Count, count);
}

void TestPCsv::replacesFormerContent()
{
    pCsv rec;
    LoadCSV(rec, "q;a;b;c;d;3");
    // This line has one field, so anything left in p2 to p6, i6 or Count from the six-field line
    // would show in the checks below.
    LoadCSV(rec, "x");
    QCOMPARE(rec.str, QByteArray("x"));
    QCOMPARE(rec.p1, QByteArray("x"));
    QVERIFY(rec.p2.isEmpty() && rec.p3.isEmpty() && rec.p4.isEmpty() && rec.p5.isEmpty() &&
            rec.p6.isEmpty());
    QCOMPARE(int(rec.i6), 0);
    QCOMPARE(rec.Count, 1);

    // A copy owns its strings.
    pCsv copy = rec;
    LoadCSV(rec, "y");
    QCOMPARE(copy.p1, QByteArray("x"));
}

QTEST_APPLESS_MAIN(TestPCsv)
#include "tst_pcsv.moc"
