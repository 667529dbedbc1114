/*
 * Checks PlainText::oneLine against a table of typed texts: QTest runs oneLine() once for each row
 * that oneLine_data() adds, comparing the result exactly.
 */
#include "ranking/plaintext.h"

#include <QTest>

// Registration texts on one line: nothing breaks the line or turns it
// round, everything else stays as typed.
class TestPlainText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneLine_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "Ján Novák"
                               << "Ján Novák";
        QTest::newRow("markup stays text") << "<b>Eva</b>"
                                           << "<b>Eva</b>";
        // CR and LF each become a space of their own, so the pair leaves two; runs are not
        // collapsed.
        QTest::newRow("line breaks") << "Eva\r\nMalá"
                                     << "Eva  Malá";
        // The NUL is appended as a QChar because inside a plain literal it would end the string
        // early.
        QTest::newRow("tab and NUL") << QStringLiteral("a\tb") + QChar(0) + "c"
                                     << "a b c";
        QTest::newRow("Unicode line and paragraph separators")
            << QString("a\u2028b\u2029c") << "a b c";
        // Direction controls vanish without leaving a space, and the letters keep their stored
        // order.
        QTest::newRow("right-to-left override") << QString("\u202EávoN náJ") << "ávoN náJ";
        QTest::newRow("isolates and marks") << QString("\u2067x\u2069\u200Fy\u200E\u061C") << "xy";
        // The soft hyphen is a Unicode format character like the direction marks, so dropping that
        // whole category would fail here.
        QTest::newRow("emoji and a soft hyphen stay")
            << QString("Eva 🏆 Ma\u00ADlá") << QString("Eva 🏆 Ma\u00ADlá");
        QTest::newRow("empty") << ""
                               << "";
    }
    void oneLine()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(PlainText::oneLine(typed), shown);
    }
};

QTEST_GUILESS_MAIN(TestPlainText)
#include "tst_plaintext.moc"
