/*
 * Feeds small hand-written files, as bytes or text, to the question import and compares the
 * questions, refusals, verdict, title, encoding and format that come back. A table-driven test
 * takes its rows from the slot of the same name ending in _data, and reduces results to short
 * strings such as "2:q|a|b|c|d|1", where the leading number is the file line on which the question
 * starts. Many tests then pass the result on to verifyWritten(), which writes the questions as a
 * set and reads them back with the station's own reader and checker. The byte tables near the top
 * serve as a small encoder for building input in older code pages. They work by position, so the
 * letters and their bytes must stay in the same order.
 */
#include "questionimport/questionimport.h"
#include "questions/pcsv.h"
#include "questions/questioncheck.h"
#include "questions/questionfile.h"
#include "questions/questionlines.h"
#include "questions/textencoding.h"
#include "tests/questionimport/importtesting.h"

#include <QStringEncoder>
#include <QTest>

using QuestionImport::Format;
using TextEncoding::Encoding;

namespace {

// Compares by prefix, so a row may give just the start of a long reason. A failing QCOMPARE or
// QVERIFY2 returns from this helper alone: the failure is recorded, but the calling test carries
// on with its next line.
void compareRefusals(const QuestionImport::Result &result, const QStringList &expected)
{
    const QStringList got = refusals(result);
    // Must come before the loop: on a mismatch it returns, so at(i) below stays in range for both
    // lists.
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(got.at(i).startsWith(expected.at(i)),
                 qPrintable(got.at(i) + QStringLiteral(" / ") + expected.at(i)));
}

// What an import would write reads back through the station's reader to the
// questions it showed, and the station's own check finds every one playable
// and the set's name a name.
void verifyWritten(const QuestionImport::Result &result)
{
    // Rows that expect a refusal of the whole file end here, since they leave no questions to
    // write.
    if (result.questions.isEmpty())
        return;
    const QList<QuestionEntry> entries = QuestionImport::entries(result, false);
    const QString title = result.title.isEmpty() ? QStringLiteral("Okruh") : result.title;
    // mid(3) leaves out the first three bytes of the written file, the length of a UTF-8 byte
    // order mark, before the rest is split into lines.
    const QuestionLines lines(QuestionSetFile::bytes(title, entries).mid(3));
    // The set's name takes a line of its own ahead of the questions, so entry i is found at line i
    // + 1 below. This also catches a line break left inside a text, which would give a line too
    // many.
    QCOMPARE(lines.size(), entries.size() + 1);
    const QuestionCheck::Report report = QuestionCheck::checkSet(lines);
    // first() must not be called on an empty list, hence the guard for a report that fails without
    // naming a problem.
    QVERIFY2(report.tickable(),
             qPrintable(report.problems.isEmpty() ? QString() : report.problems.first().text));
    QCOMPARE(report.playable, entries.size());
    for (int i = 0; i < entries.size(); ++i) {
        pCsv rec;
        LoadCSV(rec, lines.at(i + 1));
        const QuestionEntry &q = entries.at(i);
        // The text read back is held against fieldText() of the entry, not the entry itself, so a
        // change that the file format makes to a text on writing does not count as a loss.
        QCOMPARE(QString::fromUtf8(rec.p1), QuestionSetFile::fieldText(q.text));
        QCOMPARE(QString::fromUtf8(rec.p5), QuestionSetFile::fieldText(q.answers[3]));
        QCOMPARE(int(rec.i6), q.correct);
    }
}

// An empty expectation wants no verdict, any other the verdict's start.
void compareVerdict(const QuestionImport::Result &result, const QString &verdict)
{
    // startsWith("") is true for any string, so without a branch of its own an empty expectation
    // would let an unwanted verdict pass.
    if (verdict.isEmpty())
        QVERIFY2(result.verdict.isEmpty(), qPrintable(result.verdict));
    else
        QVERIFY2(result.verdict.startsWith(verdict), qPrintable(result.verdict));
}

// The Slovak alphabet's letters with diacritics and a few signs, and the
// bytes Windows-1250 has for them.
const QString slovak = QStringLiteral("áäčďéíĺľňóôŕšťúýžÁÄČĎÉÍĹĽŇÓÔŔŠŤÚÝŽ„“–€");
// Byte i stands for character i of slovak: 17 small letters, the same 17 as capitals, then the
// four signs, 38 in all. A letter added to one table has to be added at the same place in the
// others.
const QByteArray slovak1250("\xE1\xE4\xE8\xEF\xE9\xED\xE5\xBE\xF2\xF3\xF4\xE0\x9A\x9D\xFA\xFD\x9E"
                            "\xC1\xC4\xC8\xCF\xC9\xCD\xC5\xBC\xD2\xD3\xD4\xC0\x8A\x8D\xDA\xDD\x8E"
                            "\x84\x93\x96\x80");

// The bytes of code page 852 for the same letters.
const QByteArray slovak852("\xA0\x84\x9F\xD4\x82\xA1\x92\x96\xE5\xA2\x93\xEA\xE7\x9C\xA3\xEC\xA7"
                           "\xB5\x8E\xAC\xD2\x90\xD6\x91\x95\xD5\xE0\xE2\xE8\xE6\x9B\xE9\xED\xA6");

// Looks each character up in slovak and takes the byte at the same index; one that is not there,
// such as "K" or ";", is cast to char. The cast keeps just the low byte, so characters outside the
// table have to be ASCII.
QByteArray cp852(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        const qsizetype i = slovak.indexOf(c);
        // slovak852 has 34 bytes, for the letters alone. The four signs have indexes 34 to 37 in
        // slovak, so a text containing „ stops here in a debug build instead of reading past the
        // end.
        Q_ASSERT(i < slovak852.size());
        out += i >= 0 ? slovak852.at(i) : char(c.unicode());
    }
    return out;
}

// Works as cp852() does, but needs no bounds check: slovak1250 has a byte for each of the 38
// characters, signs included.
QByteArray windows1250(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        const qsizetype i = slovak.indexOf(c);
        out += i >= 0 ? slovak1250.at(i) : char(c.unicode());
    }
    return out;
}

} // namespace

// The import of the forms teachers keep questions in: a spreadsheet saved as
// CSV in any of the usual settings, Aiken and GIFT.
class TestQuestionImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots in the order they are declared. It does not run a slot ending
    // in _data as a test, but calls it first to fill the table for the slot whose name it extends.
    void windows1250Table();
    void encodings_data();
    void encodings();
    void strayByte();
    void spreadsheet_data();
    void spreadsheet();
    void aiken_data();
    void aiken();
    void gift_data();
    void gift();
    void moodleXml_data();
    void moodleXml();
    void wholeFile_data();
    void wholeFile();
    void formatFound_data();
    void formatFound();
    void titles_data();
    void titles();
    void shuffle();
    void written();
    void overlongQuestion();
};

void TestQuestionImport::windows1250Table()
{
    // Also proves that the two tables agree position by position, which the inputs built with
    // windows1250() rely on.
    QCOMPARE(TextEncoding::fromWindows1250(slovak1250), slovak);
    // ASCII is itself; every byte gives one character; the five unused bytes
    // give U+FFFD.
    for (int b = 0; b < 256; ++b) {
        // The counter is an int because a uchar would wrap from 255 back to 0 and the loop would
        // not end. The cast keeps bytes from 0x80 up from turning negative.
        const char16_t c = TextEncoding::windows1250(uchar(b));
        // The lower bound of 0xA0 in the last branch rules out a decoder that passes bytes through
        // unchanged: 0x80 would then give the control character U+0080 instead of the euro sign.
        if (b < 0x80)
            QCOMPARE(int(c), b);
        else if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98)
            QCOMPARE(int(c), 0xFFFD);
        else
            QVERIFY2(c >= 0xA0 && c != 0xFFFD, qPrintable(QString::number(b, 16)));
    }
    // And no two bytes give the same character.
    QSet<char16_t> seen;
    // Starting at 0x80 is enough, since the loop above has shown that the lower half maps to
    // itself and the upper half to 0xA0 or more, so the halves cannot collide. U+FFFD is exempt
    // because five bytes share it.
    for (int b = 0x80; b < 256; ++b) {
        const char16_t c = TextEncoding::windows1250(uchar(b));
        QVERIFY(c == 0xFFFD || !seen.contains(c));
        seen.insert(c);
    }
}

void TestQuestionImport::encodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Encoding>("encoding");

    // One text in several encodings, so that the test can hold each row against a single string.
    // Its accented letters must all be in the code page 852 table, which rules out the four signs
    // at the end of slovak.
    const QString text = QStringLiteral("Príroda\r\nKoľko nôh má pavúk?;6;8;10;12;2\r\n");
    // Without the WriteBom flag these encoders put no byte order mark in front, so the rows with a
    // mark add it by hand and the rows without one use the bare output.
    QStringEncoder le(QStringConverter::Utf16LE);
    QStringEncoder be(QStringConverter::Utf16BE);
    QTest::newRow("UTF-8") << text.toUtf8() << Encoding::Utf8;
    QTest::newRow("UTF-8 with mark")
        << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << Encoding::Utf8WithMark;
    QTest::newRow("UTF-16 LE with mark")
        << QByteArray("\xFF\xFE") + QByteArray(le(text)) << Encoding::Utf16LE;
    QTest::newRow("UTF-16 BE with mark")
        << QByteArray("\xFE\xFF") + QByteArray(be(text)) << Encoding::Utf16BE;
    // From here on no mark names the encoding, so decode() has to work it out from the bytes
    // alone. The QByteArray(...) around le(text) is what runs the conversion, as the call itself
    // returns only a proxy.
    QTest::newRow("UTF-16 LE without mark") << QByteArray(le(text)) << Encoding::Utf16LE;
    QTest::newRow("UTF-16 BE without mark") << QByteArray(be(text)) << Encoding::Utf16BE;
    QTest::newRow("Windows-1250") << windows1250(text) << Encoding::Windows1250;
    QTest::newRow("code page 852 (CSV MS-DOS)") << cp852(text) << Encoding::Cp852;
}

// A UTF-8 file with one line typed in another program keeps its letters;
// the stray byte names its line, whichever reader reads it.
void TestQuestionImport::strayByte()
{
    // In UTF-8 the byte E9 opens a three-byte sequence, and the "?" after it cannot continue one,
    // so this byte is invalid and decodes to U+FFFD. One such byte must not make the whole file
    // count as Windows-1250, which would garble the other lines' letters.
    const QByteArray bytes = "Príroda\nKoľko nôh má pavúk?;6;8;10;12;2\nKto je zl\xE9?;a;b;c;d;1\n"
                             "Čo je ťava?;zviera;strom;hora;rieka;1\n";
    const QuestionImport::Result result = QuestionImport::fromBytes(bytes, "x.csv");
    QCOMPARE(result.encoding, Encoding::Utf8);
    QCOMPARE(shown(result), (QStringList{"2:Koľko nôh má pavúk?|6|8|10|12|2",
                                         "4:Čo je ťava?|zviera|strom|hora|rieka|1"}));
    compareRefusals(result, {"3:text obsahuje znak „�“"});
    QCOMPARE(result.refused.first().text, QStringLiteral("Kto je zl�?;a;b;c;d;1"));
    verifyWritten(result);
}

void TestQuestionImport::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, encoding);
    Encoding found;
    // The expected text starts with "P" and still has its CR LF pairs, so decode() has to remove a
    // mark but leave line ends as they are.
    QCOMPARE(TextEncoding::decode(bytes, &found),
             QStringLiteral("Príroda\r\nKoľko nôh má pavúk?;6;8;10;12;2\r\n"));
    QCOMPARE(found, encoding);
}

void TestQuestionImport::spreadsheet_data()
{
    // QFETCH finds these columns by name and type, so a column renamed or retyped here has to be
    // changed in spreadsheet() as well.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<QString>("verdict"); // its start; empty for none

    QTest::newRow("comma, quoted separators and doubled quotes")
        << QByteArray("Otázka,A,B,C,D,Správna\r\n"
                      "\"Ako sa volá pes \"\"Maroško\"\"?\",Dunčo,Rex,Maroško,Bobík,C\r\n"
                      "\"Koľko je 1,5 + 1,5?\",\"2,5\",3,\"3,5\",4,2\r\n")
        << ","
        << QStringList{"2:Ako sa volá pes \"Maroško\"?|Dunčo|Rex|Maroško|Bobík|3",
                       "3:Koľko je 1,5 + 1,5?|2,5|3|3,5|4|2"}
        << QStringList() << "";
    QTest::newRow("semicolon, station's own file")
        << QByteArray("Príroda;Odpoveď 1;Odpoveď 2;Odpoveď 3;Odpoveď 4;Správna\n"
                      "Koľko nôh má pavúk?;6;8;10;12;2\n")
        << ";" << QStringList{"2:Koľko nôh má pavúk?|6|8|10|12|2"} << QStringList() << "";
    QTest::newRow("tab, letters a to d")
        << QByteArray("q1\ta\tb\tc\td\ta\nq2\ta\tb\tc\td\tD\nq3\ta\tb\tc\td\t4\n") << "\t"
        << QStringList{"1:q1|a|b|c|d|1", "2:q2|a|b|c|d|4", "3:q3|a|b|c|d|4"} << QStringList() << "";
    QTest::newRow("line break and separator in a quoted cell")
        << QByteArray("N;;;;;\r\n\"Prvý riadok\r\ndruhý; riadok\";a;b;c;d;1\r\nq;a;b;c;d;2\r\n")
        << ";" << QStringList{"2:Prvý riadok druhý; riadok|a|b|c|d|1", "4:q|a|b|c|d|2"}
        << QStringList() << "";
    QTest::newRow("blank rows and extra empty columns")
        << QByteArray("N,,,,,,,\n,,,,,,,\nq,a,b,c,d,1,,\n,,,,,,,\n\n  ,  , ,,,\n") << ","
        << QStringList{"3:q|a|b|c|d|1"} << QStringList() << "";
    QTest::newRow("blanks around cells trimmed")
        << QByteArray("N\n  q  ; a ;b;c;d ; 2 \n") << ";" << QStringList{"2:q|a|b|c|d|2"}
        << QStringList() << "";
    // A quote still opens a quoted cell when only blanks stand before it, and the blanks after the
    // closing quote are dropped.
    QTest::newRow("a quoted cell after blanks")
        << QByteArray("N\nq; \"Kto je \"\"Maroško\"\"?\" ;b;c;d;1\n") << ";"
        << QStringList{"2:q|Kto je \"Maroško\"?|b|c|d|1"} << QStringList() << "";
    QTest::newRow("refused rows among questions")
        << QByteArray("N\nq;a;b;c;d;5\nq;a;;c;d;1\nq;a;b;c;d;\n;a;b;c;d;1\nq;a;b;c;d;E\n"
                      "q;a;b;c\nok1;a;b;c;d;3\nok2;a;b;c;d;3\nok3;a;b;c;d;3\nok4;a;b;c;d;3\n"
                      "ok5;a;b;c;d;3\nok6;a;b;c;d;3\n")
        << ";" << QStringList{"8:ok1|a|b|c|d|3",  "9:ok2|a|b|c|d|3",  "10:ok3|a|b|c|d|3",
                              "11:ok4|a|b|c|d|3", "12:ok5|a|b|c|d|3", "13:ok6|a|b|c|d|3"}
        << QStringList{"2:správna odpoveď 5 neexistuje, má byť 1 až 4 alebo A až D",
                       "3:chýba odpoveď 2",
                       "4:chýba správna odpoveď",
                       "5:chýba otázka",
                       "6:správna odpoveď „E“ nie je 1 až 4, A až D ani text",
                       "7:chýba odpoveď 4, chýba správna odpoveď"}
        << "";
    QTest::newRow("most rows refused: the file as a whole")
        << QByteArray("N\nq;a;b;c;d;5\nq;a;;c;d;1\nok;a;b;c;d;3\n") << ";" << QStringList()
        << QStringList{"2:správna odpoveď 5", "3:chýba odpoveď 2"}
        << "otázkou je len 1 z 3 častí súboru";
    // With no header to say which column is which, seven filled cells could be a fifth answer or
    // something else, so the row is refused rather than cut to six. Two of three rows still pass,
    // hence no verdict.
    QTest::newRow("five answers")
        << QByteArray("Matematika\nKoľko je 2 + 2?;3;4;5;6;1;2\nKoľko je 1 + 1?;1;2;3;4;2\n"
                      "Koľko je 3 + 3?;5;6;7;8;2\n")
        << ";" << QStringList{"3:Koľko je 1 + 1?|1|2|3|4|2", "4:Koľko je 3 + 3?|5|6|7|8|2"}
        << QStringList{"2:má 7 stĺpcov, otázka má 6: otázku, 4 odpovede a správnu odpoveď"} << "";
    QTest::newRow("a number column under a header")
        << QByteArray("Č.;Otázka;A;B;C;D;Správna\n1;Koľko nôh má pavúk?;6;8;10;12;2\n"
                      "2;Koľko nôh má mucha?;4;6;8;10;B\n")
        << ";"
        << QStringList{"2:Koľko nôh má pavúk?|6|8|10|12|2", "3:Koľko nôh má mucha?|4|6|8|10|2"}
        << QStringList() << "";
    // These rows have seven filled cells as well, but the first ones run 1, 2, 3, so that column
    // is taken for numbering and left out. In "five answers" the first cell is the question
    // itself.
    QTest::newRow("a number column without a header")
        << QByteArray("Hmyz\n1;Koľko nôh má pavúk?;6;8;10;12;2\n2;Koľko nôh má mucha?;4;6;8;10;2\n"
                      "3;Koľko krídel má mucha?;1;2;3;4;2\n")
        << ";"
        << QStringList{"2:Koľko nôh má pavúk?|6|8|10|12|2", "3:Koľko nôh má mucha?|4|6|8|10|2",
                       "4:Koľko krídel má mucha?|1|2|3|4|2"}
        << QStringList() << "";
    QTest::newRow("columns in their own order, a column more than the header")
        << QByteArray("Správna;Odpoveď D;Odpoveď C;Odpoveď B;Odpoveď A;Otázka;Poznámka\n"
                      "1;d;c;b;a;q1;z učebnice\n2;d;c;b;a;q2\n3;d;c;b;a;q3;;navyše\n")
        << ";" << QStringList{"2:q1|a|b|c|d|1", "3:q2|a|b|c|d|2"}
        << QStringList{"4:má vyplnený stĺpec H, ktorý hlavička tabuľky nemá"} << "";
    // An empty fifth answer does no harm, so q1 and q3 are taken. Only q2, which fills it, is
    // refused.
    QTest::newRow("a fifth answer's column")
        << QByteArray("Question;Option 1;Option 2;Option 3;Option 4;Option 5;Answer\n"
                      "q1;a;b;c;d;;1\nq2;a;b;c;d;e;2\nq3;a;b;c;d;;4\n")
        << ";" << QStringList{"2:q1|a|b|c|d|1", "4:q3|a|b|c|d|4"}
        << QStringList{"3:má 5 odpovedí, stanica hrá len otázky so štyrmi odpoveďami"} << "";
    // Columns the import has no use for, such as type, time and explanation, are passed over. The
    // quoted "1,3" arrives as one cell and is refused as two correct answers.
    QTest::newRow("a quiz site's template of five options")
        << QByteArray("Question Text,Question Type,Option 1,Option 2,Option 3,Option 4,Option 5,"
                      "Correct Answer,Time in seconds,Image Link,Answer explanation\r\n"
                      "Ktorá rieka tečie Bratislavou?,Multiple Choice,Váh,Dunaj,Hron,Nitra,,2,30,,"
                      "Dunaj tečie cez Bratislavu.\r\n"
                      "Ktoré sú samohlásky?,Checkbox,a,b,e,c,,\"1,3\",30,,\r\n"
                      "Koľko nôh má pavúk?,Multiple Choice,6,8,10,12,,2,20,,\r\n")
        << ","
        << QStringList{"2:Ktorá rieka tečie Bratislavou?|Váh|Dunaj|Hron|Nitra|2",
                       "4:Koľko nôh má pavúk?|6|8|10|12|2"}
        << QStringList{"3:má viac správnych odpovedí („1,3“)"} << "";
    // "2,0", "2.0" and "02" all count as 2, "c)" as 3, and "Váh" is matched to the answer with
    // that text, the second. "1,3" is reported as several answers, but "2,5" as no valid answer at
    // all.
    QTest::newRow("correct answers written otherwise")
        << QByteArray("N\nq1;a;b;c;d;2,0\nq2;a;b;c;d;2.0\nq3;a;b;c;d;02\nq4;a;b;c;d;c)\n"
                      "q5;Dunaj;Váh;Hron;Nitra;Váh\nq6;a;b;c;d;1,3\nq7;a;b;c;d;2,5\n")
        << ";"
        << QStringList{"2:q1|a|b|c|d|2", "3:q2|a|b|c|d|2", "4:q3|a|b|c|d|2", "5:q4|a|b|c|d|3",
                       "6:q5|Dunaj|Váh|Hron|Nitra|2"}
        << QStringList{"7:má viac správnych odpovedí („1,3“)",
                       "8:správna odpoveď „2,5“ nie je 1 až 4"}
        << "";
    QTest::newRow("a classroom quiz template")
        << QByteArray(",Quiz template,,,,,,\n,Add questions and answers,,,,,,\n,,,,,,,\n"
                      ",Question - max 120 characters,Answer 1 - max 75 characters,Answer 2 - max "
                      "75 characters,Answer 3 - max 75 characters,Answer 4 - max 75 "
                      "characters,\"Time limit (sec) – 5, 10, 20, 30, 60, 90, 120, or 240 "
                      "secs\",Correct answer(s) - choose at least one\n"
                      "1,Ktorá rieka tečie Bratislavou?,Váh,Dunaj,Hron,Nitra,20,2\n"
                      "2,Koľko nôh má pavúk?,6,8,10,12,30,2\n3,,,,,,,\n4,,,,,,,\n")
        << ","
        << QStringList{"5:Ktorá rieka tečie Bratislavou?|Váh|Dunaj|Hron|Nitra|2",
                       "6:Koľko nôh má pavúk?|6|8|10|12|2"}
        << QStringList() << "";
    QTest::newRow("unclosed quote")
        << QByteArray("N\nq;a;b;c;d;1\nr;a;b;c;d;2\n\"q;a;b;c;d;1\ns;a;b;c;d;2\n") << ";"
        << QStringList{"2:q|a|b|c|d|1", "3:r|a|b|c|d|2"}
        << QStringList{"4:úvodzovky otvorené na tomto riadku"} << "";
    QTest::newRow("quote inside an unquoted cell is text")
        << QByteArray("N\nPes 5\" dlhý;a;b;c;d;1\n") << ";"
        << QStringList{"2:Pes 5\" dlhý|a|b|c|d|1"} << QStringList() << "";
    QTest::newRow("Windows-1250 with commas")
        << windows1250(QStringLiteral("Otázka,Odpoveď A,Odpoveď B,Odpoveď C,Odpoveď D,Správna\r\n"
                                      "Ktorý vrch je najvyšší?,Kriváň,Gerlachovský štít,Rysy,"
                                      "Ďumbier,B\r\n"))
        << "," << QStringList{"2:Ktorý vrch je najvyšší?|Kriváň|Gerlachovský štít|Rysy|Ďumbier|2"}
        << QStringList() << "";
    // The mark has to be gone before the header is looked at, or the first cell would not equal
    // "Otázka".
    QTest::newRow("UTF-8 with mark and semicolons")
        << QByteArray("\xEF\xBB\xBFOtázka;A;B;C;D;Správna\nq;á;b;c;d;1\n") << ";"
        << QStringList{"2:q|á|b|c|d|1"} << QStringList() << "";
    QTest::newRow("a grade book")
        << QByteArray("Meno;Priezvisko;Trieda;Slovenčina;Matematika;Dejepis\n"
                      "Ján;Novák;5.A;1;2;3\nEva;Malá;5.A;2;1;1\nPeter;Veľký;5.B;3;3;2\n")
        << ";" << QStringList() << QStringList{"1:nie je otázka", "4:odpovede 3 a 4 sú rovnaké"}
        << "vyzerá ako tabuľka so stĺpcami „Meno“, „Priezvisko“, „Trieda“, „Slovenčina“ …";
    // With no header to go by, the verdict has to rest on the rows themselves, two of which break
    // no rule.
    QTest::newRow("a grade book without its header")
        << QByteArray("Ján,Novák,5.A,1,2,3\nEva,Malá,5.A,2,1,1\nPeter,Veľký,5.B,3,3,2\n"
                      "Jana,Nová,5.B,1,1,4\n")
        << "," << QStringList()
        << QStringList{"3:odpovede 3 a 4 sú rovnaké", "4:odpovede 3 a 4 sú rovnaké"}
        << "vyzerá ako tabuľka údajov";
    // All three data rows would pass as questions: four different answers and a last cell of 1 or
    // 2. Only the header is refused, so the column names have to give the file away. The commas in
    // "21,5" must not win over the semicolon as separator.
    QTest::newRow("a sensor log")
        << QByteArray("Čas;Teplota;Vlhkosť;Tlak;Svetlo;Stav\n2024-03-01 08:00;21,5;45;1013;320;1\n"
                      "2024-03-01 08:10;21,7;44;1013;340;1\n2024-03-01 08:20;22,0;44;1012;360;2\n")
        << ";" << QStringList() << QStringList{"1:nie je otázka"}
        << "vyzerá ako tabuľka so stĺpcami „Čas“";
    // Recognised as a whole, so not one row is listed as refused.
    QTest::newRow("the station's contestants list")
        << QByteArray("No.;Body;Čas;\"Meno a priezvisko\";Trieda;Škola;eMail\r\n"
                      "1;7;1234;\"Eva Malá\";2B;Gymnázium;eva\r\n")
        << ";" << QStringList() << QStringList() << "je to zoznam súťažiacich stanice";
}

void TestQuestionImport::spreadsheet()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, separator);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, refused);
    QFETCH(QString, verdict);

    // The format is forced here, which tests the reader apart from the detection. The last line of
    // this test then runs the same bytes with the format left open.
    const QuestionImport::Result result =
        QuestionImport::fromBytes(bytes, QString(), Format::Spreadsheet);
    QCOMPARE(result.format, Format::Spreadsheet);
    QCOMPARE(QString(result.separator), separator);
    QCOMPARE(shown(result), questions);
    compareRefusals(result, refused);
    compareVerdict(result, verdict);
    verifyWritten(result);
    // Automatic finds the same.
    QCOMPARE(QuestionImport::fromBytes(bytes, QStringLiteral("x.csv")).format, Format::Spreadsheet);
}

void TestQuestionImport::aiken_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("refused");

    QTest::newRow("two questions")
        << QStringLiteral("Koľko nôh má pavúk?\nA. 6\nB. 8\nC. 10\nD. 12\nANSWER: B\n\n"
                          "Ktorý plyn?\nA) Dusík\nB) Kyslík\nC) Vodík\nD) Hélium\nANSWER: D\n")
        << QStringList{"1:Koľko nôh má pavúk?|6|8|10|12|2",
                       "8:Ktorý plyn?|Dusík|Kyslík|Vodík|Hélium|4"}
        << QStringList();
    QTest::newRow("without blank lines, CR LF, lower-case answer")
        << QStringLiteral("q1\r\nA. a\r\nB. b\r\nC. c\r\nD. d\r\nANSWER: a\r\nq2\r\nA. a\r\nB. "
                          "b\r\nC. c\r\nD. d\r\nAnswer: C\r\n")
        << QStringList{"1:q1|a|b|c|d|1", "7:q2|a|b|c|d|3"} << QStringList();
    QTest::newRow("a question over two lines")
        << QStringLiteral("Ktoré mesto\nje hlavné?\nA. Košice\nB. Bratislava\nC. Nitra\nD. "
                          "Žilina\nANSWER: B\n")
        << QStringList{"1:Ktoré mesto je hlavné?|Košice|Bratislava|Nitra|Žilina|2"}
        << QStringList();
    QTest::newRow("other numbers of options")
        << QStringLiteral("q2\nA. a\nB. b\nANSWER: A\n\nq6\nA. a\nB. b\nC. c\nD. d\nE. e\nF. "
                          "f\nANSWER: A\n\nok\nA. a\nB. b\nC. c\nD. d\nANSWER: D\n")
        << QStringList{"15:ok|a|b|c|d|4"}
        << QStringList{"1:má 2 možnosti, stanica hrá len otázky so štyrmi možnosťami",
                       "6:má 6 možností, stanica hrá len otázky so štyrmi možnosťami"};
    QTest::newRow("answer missing or not an option")
        << QStringLiteral("q1\nA. a\nB. b\nC. c\nD. d\n\nq2\nA. a\nB. b\nC. c\nD. d\nANSWER: "
                          "E\nq3\nA. a\nB. b\nC. c\nD. d\n")
        << QStringList()
        << QStringList{"1:chýba riadok ANSWER:", "7:správna odpoveď „E“ nie je medzi",
                       "13:chýba riadok ANSWER:"};
    // The letters have to run in order, as ANSWER: A could otherwise mean either the first option
    // or the one marked A.
    QTest::newRow("options out of order")
        << QStringLiteral("q\nB. a\nA. b\nC. c\nD. d\nANSWER: A\n") << QStringList()
        << QStringList{"1:možnosti sú označené BACD, nie A, B, C, D"};
    // Blank lines inside a question do not end it: q2 has them after its text, between options and
    // before ANSWER. The answer may repeat the option's text after the letter, as "B) dva" does.
    QTest::newRow("as Moodle reads it: no space, blank lines, the answer's text")
        << QStringLiteral("q1\nA)a\nB)b\nC)c\nD)d\nANSWER: B\n\nq2\n\nA. a\nB. b\n\nC. c\nD. "
                          "d\n\nANSWER: C\n\nq3\nA. jeden\nB. dva\nC. tri\nD. štyri\nANSWER: B) "
                          "dva\n")
        << QStringList{"1:q1|a|b|c|d|2", "8:q2|a|b|c|d|3", "18:q3|jeden|dva|tri|štyri|2"}
        << QStringList();
    // Letter and text contradict each other, so the question is refused instead of one of them
    // being believed.
    QTest::newRow("an answer that names another option's text")
        << QStringLiteral("q\nA. jeden\nB. dva\nC. tri\nD. štyri\nANSWER: B) tri\n")
        << QStringList() << QStringList{"1:ANSWER: B) tri, ale možnosť B je „dva“"};
    // "Kapitola 1" stands directly above the question with no blank line between, yet it is left
    // out, while "Ktoré mesto" in an earlier row is joined to its second line. Blank lines alone
    // therefore cannot decide what belongs to a question. Neither heading is listed as a refusal.
    QTest::newRow("a heading above a question is no part of it")
        << QStringLiteral("Zemepis\n\nKapitola 1\nKtorá rieka tečie Bratislavou?\nA. Váh\nB. "
                          "Dunaj\nC. Hron\nD. Nitra\nANSWER: B\n")
        << QStringList{"4:Ktorá rieka tečie Bratislavou?|Váh|Dunaj|Hron|Nitra|2"} << QStringList();
}

void TestQuestionImport::aiken()
{
    QFETCH(QString, text);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, refused);
    // Calls the reader directly on decoded text, so detection plays no part. The good question is
    // kept here even when it is 1 of 3, unlike in the spreadsheet test.
    const QuestionImport::Result result = QuestionImport::readAiken(text);
    QCOMPARE(shown(result), questions);
    compareRefusals(result, refused);
    verifyWritten(result);
}

void TestQuestionImport::gift_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("refused");

    QTest::newRow("multiple choice, answers on lines")
        << QStringLiteral("// Zvieratá\n::Pavúk::Koľko nôh má pavúk?{\n  ~6\n  =8\n  ~10\n  "
                          "~12\n}\n\nKtorý plyn?{~Dusík =Kyslík ~Vodík ~Hélium}\n")
        << QStringList{"2:Koľko nôh má pavúk?|6|8|10|12|2",
                       "9:Ktorý plyn?|Dusík|Kyslík|Vodík|Hélium|2"}
        << QStringList();
    // A backslash turns a control character into plain text: "\=" does not start an answer and
    // "\#" starts no feedback. The backslash itself is removed.
    QTest::newRow("escapes")
        << QStringLiteral(
               "1 + 1 \\= ? \\{súčet\\} \\#1 \\: \\~{=2 ~3 \\= tri ~\\{1\\} ~a\\:b\\#c}\n")
        << QStringList{"1:1 + 1 = ? {súčet} #1 : ~|2|3 = tri|{1}|a:b#c|1"} << QStringList();
    // Text from "#" on is feedback and is cut from the answer. Weights of 100 and 0 agree with "="
    // and "~", so they are stripped without a refusal for partial credit.
    QTest::newRow("feedback and weights ignored")
        << QStringLiteral("q{=%100%a#Správne! ~b#Nie ~%0%c ~d####Všeobecná spätná väzba}\n")
        << QStringList{"1:q|a|b|c|d|1"} << QStringList();
    // Where text follows the answers, their place is shown as five underscores, even if that text
    // is just a full stop. A question that ends with its answers gets no such mark.
    QTest::newRow("missing word")
        << QStringLiteral("Grant je {~pochovaný =uložený ~živý ~nikde} v hrobke.\n\n"
                          "{=Ázia ~Európa ~Afrika ~Amerika} je najväčší svetadiel.\n\n"
                          "Hlavné mesto je {=Bratislava ~Košice ~Nitra ~Trnava}.\n")
        << QStringList{"1:Grant je _____ v hrobke.|pochovaný|uložený|živý|nikde|2",
                       "3:_____ je najväčší svetadiel.|Ázia|Európa|Afrika|Amerika|1",
                       "5:Hlavné mesto je _____.|Bratislava|Košice|Nitra|Trnava|1"}
        << QStringList();
    // Tags vanish without leaving a space, so H<sub>2</sub>O becomes H2O. References have to be
    // decoded after the tags are stripped, or "&lt;nič&gt;" would become a tag and be lost.
    QTest::newRow("html and line breaks")
        << QStringLiteral(
               "[html]<p>Čo je <b>H<sub>2</sub>O</b>?\\nVoda &amp; ľad</p>{=[html]<i>voda</i> "
               "~soľ ~cukor ~&lt;nič&gt;}\n")
        << QStringList{"1:Čo je H2O? Voda & ľad|voda|soľ|cukor|<nič>|1"} << QStringList();
    QTest::newRow("other kinds listed")
        << QStringLiteral("Zem je guľatá.{T}\n\nKto?{=nikto =nik}\n\nRok?{#1822:5}\n\n"
                          "Priraď.{=a -> 1 =b -> 2 =c -> 3}\n\nEsej.{}\n\nIba text.\n\n"
                          "Dve správne.{=a =b ~c ~d}\n\nPäť.{=a ~b ~c ~d ~e}\n\n"
                          "Čiastočne.{=a ~%50%b ~c ~d}\n\nNeuzavretá.{=a ~b ~c ~d\n\n"
                          "ok{=a ~b ~c ~d}\n")
        << QStringList{"21:ok|a|b|c|d|1"}
        << QStringList{"1:otázka pravda/nepravda",
                       "3:otázka s krátkou odpoveďou",
                       "5:číselná otázka",
                       "7:priraďovacia otázka",
                       "9:otázka s voľnou odpoveďou",
                       "11:text bez odpovedí",
                       "13:má 2 správne a 2 nesprávne odpovede",
                       "15:má 1 správnu a 4 nesprávne odpovede",
                       "17:odpoveď s čiastočným hodnotením",
                       "19:chýba „}“"};
    // In q1 all four answers start with "~", and the weight of 100 marks the right one. A negative
    // weight, as on b in q3, is simply a wrong answer, while the 50 in the row above is partial
    // credit. "->" makes no matching question as long as there are "~" answers.
    QTest::newRow("full credit on a ~ answer, \"->\" in an answer")
        << QStringLiteral("q1{~%100%A ~B ~C ~D}\n\nq2{=x -> y ~a -> b ~c ~d}\n\n"
                          "q3{~%100%a ~%-50%b ~%0%c ~d}\n")
        << QStringList{"1:q1|A|B|C|D|1", "3:q2|x -> y|a -> b|c|d|1", "5:q3|a|b|c|d|1"}
        << QStringList();
    // 0x161 and 353 are the same character, so the four spellings give "šššš", while an unknown
    // name and &#0; stay as typed. A lone "<" as in "3 < 5" opens no tag. Markdown signs go only
    // where they mark text: "2*3*4" and "____" remain. [plain] keeps "<b>", but with no format
    // given it is stripped.
    QTest::newRow("character references and markup")
        << QStringLiteral(
               "[html]Koľko je 3 &times; 4 &ndash; 2? &scaron;&#X161;&#x161;&#353; &bogus; "
               "&#0;{=10 ~12 ~&lt;b&gt; ~3 < 5}\n\n"
               "[markdown]Čo je **tučné** a *šikmé*, `kód` a [odkaz](http://x.sk)? 2*3*4 "
               "____ {=áno ~nie ~\\*možno\\* ~neviem}\n\n"
               "Moodle <b>tučné</b>{=a ~b ~c ~d}\n\n[plain]Značka <b> zostane{=a ~b ~c ~d}\n")
        << QStringList{"1:Koľko je 3 × 4 – 2? šššš &bogus; &#0;|10|12|<b>|3 < 5|1",
                       "3:Čo je tučné a šikmé, kód a odkaz? 2*3*4 ____|áno|nie|*možno*|neviem|1",
                       "5:Moodle tučné|a|b|c|d|1", "7:Značka <b> zostane|a|b|c|d|1"}
        << QStringList();
    // The title is the last part of the category's path. A comment line between the question and
    // its answers does not separate them.
    QTest::newRow("category names the set, comments between")
        << QStringLiteral("$CATEGORY: $course$/top/Dejepis\n\n// komentár\nq\n// ďalší\n{=a ~b "
                          "~c ~d}\n")
        << QStringList{"4:q|a|b|c|d|1"} << QStringList();
}

void TestQuestionImport::gift()
{
    QFETCH(QString, text);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, refused);
    const QuestionImport::Result result = QuestionImport::readGift(text);
    QCOMPARE(shown(result), questions);
    compareRefusals(result, refused);
    verifyWritten(result);
    // The title check hangs on the row's name: a category row has to start with "category", or its
    // title goes unchecked.
    if (QByteArray(QTest::currentDataTag()).startsWith("category"))
        QCOMPARE(result.title, QStringLiteral("Dejepis"));
}

void TestQuestionImport::moodleXml_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<QString>("title");

    const QByteArray head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n";
    // A fraction of 100 marks the right answer and 0 a wrong one. The <p> inside CDATA reaches the
    // import as HTML and has to be stripped there. Each answer ends in a line break, which the
    // line numbers expected below depend on.
    const auto answer = [](int fraction, const char *text) {
        return "<answer fraction=\"" + QByteArray::number(fraction) +
               "\" format=\"html\"><text><![CDATA[<p>" + text +
               "</p>]]></text><feedback format=\"html\"><text></text></feedback></answer>\n";
    };
    const QByteArray fourAnswers =
        answer(0, "Váh") + answer(100, "Dunaj") + answer(0, "Hron") + answer(0, "Nitra");
    QTest::newRow("multiple choice, a category, HTML")
        << head +
               "<question type=\"category\"><category><text>$course$/top/Zemepis</text>"
               "</category></question>\n"
               "<question type=\"multichoice\"><name><text>Rieka</text></name>\n"
               "<questiontext format=\"html\"><text><![CDATA[<p>Ktorá rieka tečie "
               "<b>Bratislavou</b>&nbsp;&ndash; hlavným mestom?</p>]]></text></questiontext>\n"
               "<defaultgrade>1.0</defaultgrade><single>true</single>\n" +
               fourAnswers + "</question>\n</quiz>\n"
        << QStringList{"4:Ktorá rieka tečie Bratislavou – hlavným mestom?|Váh|Dunaj|Hron|Nitra|2"}
        << QStringList() << "Zemepis";
    // Two answers of 50 each count as partial credit, not as two right ones. The last question
    // says single=false but has exactly one full answer, so it is taken.
    QTest::newRow("other kinds and answers")
        << head +
               "<question type=\"truefalse\"><name><text>Zem</text></name>"
               "<questiontext format=\"html\"><text>Zem je guľatá.</text></questiontext>" +
               answer(100, "true") + answer(0, "false") +
               "</question>\n<question type=\"multichoice\"><name><text>Dve</text></name>"
               "<questiontext format=\"plain_text\"><text>q</text></questiontext>" +
               answer(50, "a") + answer(50, "b") + answer(0, "c") + answer(0, "d") +
               "</question>\n<question type=\"multichoice\"><name><text>Päť</text></name>"
               "<questiontext format=\"plain_text\"><text>q</text></questiontext>" +
               fourAnswers + answer(0, "Morava") +
               "</question>\n<question type=\"multichoice\"><name><text>Viac</text></name>"
               "<single>false</single><questiontext format=\"markdown\"><text>**q**</text>"
               "</questiontext>" +
               fourAnswers + "</question>\n</quiz>\n"
        << QStringList{"17:q|Váh|Dunaj|Hron|Nitra|2"}
        << QStringList{"3:otázka typu pravda/nepravda", "6:odpoveď s čiastočným hodnotením",
                       "11:má 1 správnu a 4 nesprávne odpovede"}
        << "";
    // XML itself defines no &nbsp;, so a strict parser would stop at it. The markup is escaped
    // once here: "&lt;p&gt;" turns into a tag and goes, while the "<" of "3 < 5" has to survive.
    QTest::newRow("an entity XML does not know, text outside CDATA")
        << head +
               "<question type=\"multichoice\"><questiontext format=\"html\"><text>&lt;p&gt;"
               "Je 3 &lt; 5?&nbsp;Áno.&lt;/p&gt;</text></questiontext>" +
               fourAnswers + "</question></quiz>"
        << QStringList{"3:Je 3 < 5? Áno.|Váh|Dunaj|Hron|Nitra|2"} << QStringList() << "";
    QTest::newRow("broken after a question")
        << head +
               "<question type=\"multichoice\"><questiontext format=\"html\"><text>q1</text>"
               "</questiontext>" +
               fourAnswers + "</question>\n<question type=\"multichoice\"><questiontext>"
        << QStringList{"3:q1|Váh|Dunaj|Hron|Nitra|2"} << QStringList{"8:súbor XML je tu poškodený"}
        << "";
}

void TestQuestionImport::moodleXml()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, refused);
    QFETCH(QString, title);
    const QuestionImport::Result result = QuestionImport::fromBytes(bytes, "export.xml");
    QCOMPARE(result.format, Format::MoodleXml);
    QCOMPARE(shown(result), questions);
    compareRefusals(result, refused);
    // An empty title in a row means that it is not checked, not that the result must have none.
    if (!title.isEmpty())
        QCOMPARE(result.title, title);
    QVERIFY(QuestionImport::shuffledByDefault(result));
    verifyWritten(result);
}

// Files refused as a whole, with what they seem to be, and files far larger
// than any set: their reading stops early, their refusals stay few.
void TestQuestionImport::wholeFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("verdict");
    // An upper bound for the refusals, not an exact count.
    QTest::addColumn<int>("mostRefused");

    QTest::newRow("empty") << QByteArray() << "x.csv"
                           << "v súbore nie je nič" << 0;
    // Far more than a set holds, but a size the sanitizer build reads in
    // seconds: what they test is where the reading stops.
    constexpr int Big = 2 * 1024 * 1024;
    QTest::newRow("blank lines") << QByteArray(Big, '\n') << "x.csv"
                                 << "v súbore nie je nič" << 0;
    // Fills exactly 2 MiB with lines of two bytes, over a million of them, none a question. The
    // bound of 1000 refusals shows that the reading gave up early.
    QByteArray shortLines;
    while (shortLines.size() + 2 <= Big)
        shortLines += "x\n";
    QTest::newRow("short lines") << shortLines << "x.csv"
                                 << "prvých 1000 častí súboru nie je ani jedna otázka" << 1000;
    // Past the station's largest set by a little, in long questions.
    QByteArray longRows = "N\n";
    // Each row comes to 15010 bytes without its line end, which must still be short enough not to
    // be refused by itself, as the row allows no refusals. What is exceeded is the size of the
    // whole set.
    while (longRows.size() <= QuestionFile::MaxBytes + 65536)
        longRows += QByteArray(15000, 'q') + ";a;b;c;d;1\n";
    QTest::newRow("questions more than a set holds")
        << longRows << "x.csv"
        << "otázok je viac, ako sa zmestí do jedného okruhu" << 0;
    QTest::newRow("an old Excel workbook")
        << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(512, '\0') << "x.xls"
        << "je to súbor starého formátu Office" << 0;
    QTest::newRow("a PDF") << QByteArray("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n") << "x.pdf"
                           << "je to dokument PDF" << 0;
    // Only the opening signature is that of a zip and the rest is filler, so the verdict cannot
    // come from unpacking it.
    QTest::newRow("a zip without a reader")
        << QByteArray("PK\x03\x04", 4) + QByteArray(100, 'x') << "x.xlsx"
        << "zošity .xlsx a .ods tu čítať nemožno" << 0;
    QTest::newRow("binary data") << QByteArray("\x01\x02\x03\x04\x05\x06\x07\x08 data\x0E\x0F", 15)
                                 << "x.dat"
                                 << "nie je to text" << 0;
    // Well-formed XML, so what sets it apart from a Moodle export is its elements, not a parsing
    // error.
    QTest::newRow("XML that is no quiz")
        << QByteArray("<?xml version=\"1.0\"?><html><body/></html>") << "x.xml"
        << "je to súbor XML, ale nie otázky Moodle" << 0;
}

void TestQuestionImport::wholeFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileName);
    QFETCH(QString, verdict);
    QFETCH(int, mostRefused);
    const QuestionImport::Result result = QuestionImport::fromBytes(bytes, fileName);
    compareVerdict(result, verdict);
    QVERIFY(result.questions.isEmpty());
    QVERIFY2(result.refused.size() <= mostRefused,
             qPrintable(QString::number(result.refused.size())));
}

void TestQuestionImport::formatFound_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<Format>("format");

    // The file names in the first rows mislead on purpose: where questions can be read, the
    // content decides and not the extension.
    QTest::newRow("spreadsheet") << QByteArray("N\nq;a;b;c;d;1\n") << "x.txt"
                                 << Format::Spreadsheet;
    QTest::newRow("Aiken") << QByteArray("q\nA. a\nB. b\nC. c\nD. d\nANSWER: A\n") << "x.csv"
                           << Format::Aiken;
    QTest::newRow("GIFT") << QByteArray("q{=a ~b ~c ~d}\n") << "x.txt" << Format::Gift;
    // The first cell alone would be a complete GIFT question, but the line also has the six cells
    // of a spreadsheet row, and that reading has to win.
    QTest::newRow("GIFT in a spreadsheet's cells")
        << QByteArray("q{=a ~b ~c ~d};a;b;c;d;1\n") << "x.csv" << Format::Spreadsheet;
    QTest::newRow("nothing read: the name decides")
        << QByteArray("hello\n") << "x.gift" << Format::Gift;
    // A true/false question is not taken, so no reader yields anything, and the name gives no hint
    // either. The signs "::" and "{" are left to decide.
    QTest::newRow("nothing read: GIFT's shape decides")
        << QByteArray("::Q1:: 1+1=2 {T}\n") << "x.txt" << Format::Gift;
    // Two options are too few for the station, so nothing is taken here either, and the Aiken
    // shape has to outweigh the .csv name.
    QTest::newRow("nothing read: Aiken's shape decides")
        << QByteArray("Otázka\nA. a\nB. b\nANSWER: A\n") << "x.csv" << Format::Aiken;
    QTest::newRow("Moodle XML") << QByteArray("<?xml version=\"1.0\"?>\n<quiz></quiz>\n") << "x.txt"
                                << Format::MoodleXml;
    QTest::newRow("nothing, no hint") << QByteArray("hello\n") << "x" << Format::Spreadsheet;
}

void TestQuestionImport::formatFound()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileName);
    QFETCH(Format, format);
    const QuestionImport::Result result = QuestionImport::fromBytes(bytes, fileName);
    QCOMPARE(result.format, format);
    // "Nothing refused" is said only of a file that gave questions.
    if (result.questions.isEmpty())
        QVERIFY(!result.verdict.isEmpty());
}

void TestQuestionImport::titles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");

    QTest::newRow("title row") << QByteArray("Príroda\nq;a;b;c;d;1\n") << "x.csv"
                               << "Príroda";
    // The empty cells that pad the row to the table's width are not part of the title.
    QTest::newRow("title row in a comma file")
        << QByteArray("Príroda,,,,,\nq,a,b,c,d,1\n") << "x.csv"
        << "Príroda";
    // The folder, the "question_" prefix and the extension are dropped, and underscores become
    // blanks.
    QTest::newRow("from the file name")
        << QByteArray("q;a;b;c;d;1\n") << "/tmp/question_moje_otazky.csv"
        << "moje otazky";
    // A header's first cell must not be mistaken for a title, so the file name is used.
    QTest::newRow("header row only")
        << QByteArray("Otázka;A;B;C;D;Správna\nq;a;b;c;d;1\n") << "Dejepis.csv"
        << "Dejepis";
    // The five commas would make six columns if the quotes were ignored, the width of a question.
    // The separator here is the semicolon of the second line.
    QTest::newRow("title with five commas")
        << QByteArray("\"Zlomky, časť 1, 2, 3, 4, 5\"\nq;a;b;c;d;1\n") << "x.csv"
        << "Zlomky, časť 1, 2, 3, 4, 5";
    QTest::newRow("title and header row")
        << QByteArray("Zemepis\nOtázka;A;B;C;D;Správna\nq;a;b;c;d;1\n") << "x.csv"
        << "Zemepis";
}

void TestQuestionImport::titles()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    const QuestionImport::Result result = QuestionImport::fromBytes(bytes, fileName);
    QCOMPARE(result.title, title);
    // Each row holds one question, so a title or header wrongly read as a question would show
    // here, and one wrongly refused on the next line.
    QCOMPARE(result.questions.size(), 1);
    QVERIFY(result.refused.isEmpty());
    verifyWritten(result);
}

void TestQuestionImport::shuffle()
{
    QList<QuestionImport::Question> questions;
    for (int i = 0; i < 200; ++i) {
        QuestionEntry q;
        // The number makes the questions differ, so an order derived from their content can still
        // vary from one to the next.
        q.text = QStringLiteral("Otázka %1").arg(i);
        q.answers = {QStringLiteral("správna"), QStringLiteral("b"), QStringLiteral("c"),
                     QStringLiteral("d")};
        q.correct = 1;
        questions.append({q, i + 1});
    }
    // shuffleAnswers() works in place, so both runs start from a copy of the same unshuffled list.
    QList<QuestionImport::Question> once = questions;
    QuestionImport::shuffleAnswers(once);
    QList<QuestionImport::Question> twice = questions;
    QuestionImport::shuffleAnswers(twice);
    // Indexed by the 1-based correct answer, so slot 0 stays unused. An even spread of 200
    // questions would be 50 on each panel; the check after the loop asks for at least half of
    // that.
    int onPanel[5] = {};
    for (int i = 0; i < once.size(); ++i) {
        const QuestionEntry &q = once.at(i).entry;
        // The same order every time, the same answers, the right one marked.
        QCOMPARE(q, twice.at(i).entry);
        QCOMPARE(q.answers[q.correct - 1], QStringLiteral("správna"));
        // Sorting removes the order, so this shows that no answer was lost or doubled, which
        // comparing with the second run cannot show.
        QStringList sorted(q.answers.begin(), q.answers.end());
        sorted.sort();
        QCOMPARE(sorted, (QStringList{"b", "c", "d", "správna"}));
        ++onPanel[q.correct];
    }
    // The right answer lands on every panel, not on A alone.
    for (int k = 1; k <= 4; ++k)
        QVERIFY2(onPanel[k] >= 25, qPrintable(QString::number(onPanel[k])));
}

// What an import writes reads back through the station's reader to the
// questions it showed, and the check finds them all playable.
void TestQuestionImport::written()
{
    // The first question's answers are a semicolon, a comma, "a;b" and a single quote mark, the
    // characters most likely to break a separated file when it is written again. The second has a
    // line break inside its quoted text.
    const QByteArray bytes = windows1250(QStringLiteral(
        "Otázka,A,B,C,D,Správna\r\n"
        "\"Čo je \"\"bodkočiarka\"\"; a čo čiarka?\",\";\",\",\",\"a;b\",\"\"\"\",A\r\n"
        "\"Ktorý vrch\r\nje najvyšší?\",Kriváň,Gerlachovský štít,Rysy,Ďumbier,b\r\n"));
    const QuestionImport::Result result = QuestionImport::fromBytes(bytes, "Vrchy.csv");
    QCOMPARE(result.encoding, Encoding::Windows1250);
    QCOMPARE(result.questions.size(), 2);
    QList<QuestionEntry> entries;
    for (const QuestionImport::Question &q : result.questions)
        entries << q.entry;
    // The name and two questions give the three lines expected next.
    const QuestionLines lines(QuestionSetFile::bytes(result.title, entries).mid(3));
    QCOMPARE(lines.size(), 3);
    const QuestionCheck::Report report = QuestionCheck::checkSet(lines);
    QVERIFY(report.tickable());
    QCOMPARE(report.playable, 2);
    for (int i = 0; i < 2; ++i) {
        pCsv rec;
        LoadCSV(rec, lines.at(i + 1));
        const QuestionEntry &q = entries.at(i);
        QCOMPARE(QString::fromUtf8(rec.p1), QuestionSetFile::fieldText(q.text));
        QCOMPARE(QString::fromUtf8(rec.p3), QuestionSetFile::fieldText(q.answers[1]));
        QCOMPARE(int(rec.i6), q.correct);
    }
    // Checks the imported texts themselves, as the loop above would also pass if import and
    // writing agreed on a wrong text: doubled quotes become single and the line break a blank.
    QCOMPARE(entries.at(0).text, QStringLiteral("Čo je \"bodkočiarka\"; a čo čiarka?"));
    QCOMPARE(entries.at(1).text, QStringLiteral("Ktorý vrch je najvyšší?"));
    QCOMPARE(entries.at(1).correct, 2);
}

void TestQuestionImport::overlongQuestion()
{
    // The reported size is the whole row: 20000 bytes of text and the ten of ";a;b;c;d;1" give
    // 20010. It lies above the 15010 that wholeFile_data() expects to go through unrefused.
    const QByteArray big(20000, 'x');
    const QuestionImport::Result result =
        QuestionImport::fromBytes("N\n" + big + ";a;b;c;d;1\nq;a;b;c;d;2\n", "x.csv");
    // The overlong row costs only itself; the next one is still read.
    QCOMPARE(result.questions.size(), 1);
    QCOMPARE(result.refused.size(), 1);
    QCOMPARE(result.refused.first().line, 2);
    QVERIFY(result.refused.first().reason.startsWith(QStringLiteral("otázka má 20010 bajtov")));
}

// Creates a core application without a GUI, so the tests need no display. As the class with
// Q_OBJECT is declared in this .cpp, its generated moc code has to be included after it.
QTEST_GUILESS_MAIN(TestQuestionImport)
#include "tst_questionimport.moc"
