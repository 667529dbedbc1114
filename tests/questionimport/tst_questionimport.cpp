/*
 * Feeds small hand-written files to the question importer and compares what comes out with tables
 * of expected results, for spreadsheets, Aiken and GIFT text. Spreadsheet bytes go through
 * QuestionImport::fromBytes, while the Aiken and GIFT tables hand text straight to readAiken and
 * readGift, which keeps encoding and format detection out of them. Helpers turn a Result into two
 * string lists, accepted questions and refusals, both led by the source line, so a wrong line
 * number fails as surely as a wrong text. The last tests go past reading: answers are shuffled
 * repeatably, an imported set is written and read back through LoadCSV and QuestionCheck, and an
 * overlong question is refused without losing its neighbour.
 */
#include "questionimport/questionimport.h"
#include "questions/pcsv.h"
#include "questions/questioncheck.h"
#include "questions/questionlines.h"
#include "questions/textencoding.h"

#include <QStringEncoder>
#include <QTest>

using QuestionImport::Format;
using TextEncoding::Encoding;

namespace {

// A question as the tables below write it: "text|A|B|C|D|correct".
QString shown(const QuestionEntry &q)
{
    // Nothing escapes the "|", so a table row must not use that character inside a text or an
    // answer, or two different questions could look alike.
    return QStringList{q.text,       q.answers[0], q.answers[1],
                       q.answers[2], q.answers[3], QString::number(q.correct)}
        .join(QLatin1Char('|'));
}

// Puts the 1-based source line before each question, as in "2:q|a|b|c|d|1". For a question that
// spans lines this is the line where it starts.
QStringList shown(const QuestionImport::Result &result)
{
    QStringList out;
    for (const QuestionImport::Question &q : result.questions)
        out << QString::number(q.line) + QLatin1Char(':') + shown(q.entry);
    return out;
}

// "line:reason start" for each refusal; the reasons' first words.
QStringList refusals(const QuestionImport::Result &result)
{
    QStringList out;
    for (const QuestionImport::Refusal &r : result.refused)
        out << QString::number(r.line) + QLatin1Char(':') + r.reason;
    return out;
}

// Compares counts first, then beginnings in order, so a table may give just the telling first
// words of a long reason. A failed QCOMPARE or QVERIFY2 leaves this helper but not the test that
// called it: the test is marked failed and runs on, so code after the call must not rely on the
// lists matching.
void compareRefusals(const QuestionImport::Result &result, const QStringList &expected)
{
    const QStringList got = refusals(result);
    // Must come before the loop, which indexes expected by the size of got.
    QCOMPARE(got.size(), expected.size());
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(got.at(i).startsWith(expected.at(i)),
                 qPrintable(got.at(i) + QStringLiteral(" / ") + expected.at(i)));
}

// The Slovak alphabet's letters with diacritics and a few signs, and the
// bytes Windows-1250 has for them.
const QString slovak = QStringLiteral("áäčďéíĺľňóôŕšťúýžÁÄČĎÉÍĹĽŇÓÔŔŠŤÚÝŽ„“–€");
// Entry i here is the byte for character i of the string above, so the two must be extended
// together and in the same order.
const QByteArray slovak1250("\xE1\xE4\xE8\xEF\xE9\xED\xE5\xBE\xF2\xF3\xF4\xE0\x9A\x9D\xFA\xFD\x9E"
                            "\xC1\xC4\xC8\xCF\xC9\xCD\xC5\xBC\xD2\xD3\xD4\xC0\x8A\x8D\xDA\xDD\x8E"
                            "\x84\x93\x96\x80");

// Encodes test text the other way round from the code under test, by position in the two tables. A
// character not in the table is cut to its low byte, which is right for ASCII alone; a row that
// needs another letter must first add it to both tables.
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
    // Qt Test runs the private slots as tests, and fills the table for a slot from the one with
    // the same name plus "_data". The names and types in QFETCH must match those given to
    // addColumn.
    void windows1250Table();
    void encodings_data();
    void encodings();
    void spreadsheet_data();
    void spreadsheet();
    void aiken_data();
    void aiken();
    void gift_data();
    void gift();
    void formatFound_data();
    void formatFound();
    void titles_data();
    void titles();
    void shuffle();
    void written();
    void overlongQuestion();
};

// Checks the table in three ways: the known letters decode as a whole string, each byte falls in
// its expected range, and the upper half holds no duplicates.
void TestQuestionImport::windows1250Table()
{
    QCOMPARE(TextEncoding::fromWindows1250(slovak1250), slovak);
    // ASCII is itself; every byte gives one character; the five unused bytes
    // give U+FFFD.
    for (int b = 0; b < 256; ++b) {
        const char16_t c = TextEncoding::windows1250(uchar(b));
        if (b < 0x80)
            QCOMPARE(int(c), b);
        else if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98)
            QCOMPARE(int(c), 0xFFFD);
        else
            QVERIFY2(c >= 0xA0 && c != 0xFFFD, qPrintable(QString::number(b, 16)));
    }
    // And no two bytes give the same character.
    QSet<char16_t> seen;
    // Starting at 0x80 is enough: the loop above has already pinned ASCII to itself and put the
    // rest at 0xA0 or higher, so the halves cannot meet. U+FFFD is exempt because five bytes share
    // it.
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

    const QString text = QStringLiteral("Príroda\r\nKoľko nôh má pavúk?;6;8;10;12;2\r\n");
    // These encoders write no byte order mark by default, so the rows with a mark prepend it by
    // hand and the rows without one use the output as it is.
    QStringEncoder le(QStringConverter::Utf16LE);
    QStringEncoder be(QStringConverter::Utf16BE);
    QTest::newRow("UTF-8") << text.toUtf8() << Encoding::Utf8;
    QTest::newRow("UTF-8 with mark")
        << QByteArray("\xEF\xBB\xBF") + text.toUtf8() << Encoding::Utf8WithMark;
    QTest::newRow("UTF-16 LE with mark")
        << QByteArray("\xFF\xFE") + QByteArray(le(text)) << Encoding::Utf16LE;
    QTest::newRow("UTF-16 BE with mark")
        << QByteArray("\xFE\xFF") + QByteArray(be(text)) << Encoding::Utf16BE;
    QTest::newRow("UTF-16 LE without mark") << QByteArray(le(text)) << Encoding::Utf16LE;
    QTest::newRow("UTF-16 BE without mark") << QByteArray(be(text)) << Encoding::Utf16BE;
    QTest::newRow("Windows-1250") << windows1250(text) << Encoding::Windows1250;
}

// The decoded text is the same for each row, which also shows that a byte order mark is dropped
// and does not end up as the first character of the title.
void TestQuestionImport::encodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Encoding, encoding);
    Encoding found;
    QCOMPARE(TextEncoding::decode(bytes, &found),
             QStringLiteral("Príroda\r\nKoľko nôh má pavúk?;6;8;10;12;2\r\n"));
    QCOMPARE(found, encoding);
}

void TestQuestionImport::spreadsheet_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("refused");

    QTest::newRow("comma, quoted separators and doubled quotes")
        << QByteArray("Otázka,A,B,C,D,Správna\r\n"
                      "\"Ako sa volá pes \"\"Maroško\"\"?\",Dunčo,Rex,Maroško,Bobík,C\r\n"
                      "\"Koľko je 1,5 + 1,5?\",\"2,5\",3,\"3,5\",4,2\r\n")
        << ","
        << QStringList{"2:Ako sa volá pes \"Maroško\"?|Dunčo|Rex|Maroško|Bobík|3",
                       "3:Koľko je 1,5 + 1,5?|2,5|3|3,5|4|2"}
        << QStringList();
    QTest::newRow("semicolon, station's own file")
        << QByteArray("Príroda;Odpoveď 1;Odpoveď 2;Odpoveď 3;Odpoveď 4;Správna\n"
                      "Koľko nôh má pavúk?;6;8;10;12;2\n")
        << ";" << QStringList{"2:Koľko nôh má pavúk?|6|8|10|12|2"} << QStringList();
    QTest::newRow("tab, letters a to d")
        << QByteArray("q1\ta\tb\tc\td\ta\nq2\ta\tb\tc\td\tD\nq3\ta\tb\tc\td\t4\n") << "\t"
        << QStringList{"1:q1|a|b|c|d|1", "2:q2|a|b|c|d|4", "3:q3|a|b|c|d|4"} << QStringList();
    QTest::newRow("line break and separator in a quoted cell")
        << QByteArray("N;;;;;\r\n\"Prvý riadok\r\ndruhý; riadok\";a;b;c;d;1\r\nq;a;b;c;d;2\r\n")
        << ";" << QStringList{"2:Prvý riadok druhý; riadok|a|b|c|d|1", "4:q|a|b|c|d|2"}
        << QStringList();
    QTest::newRow("blank rows and extra empty columns")
        << QByteArray("N,,,,,,,\n,,,,,,,\nq,a,b,c,d,1,,\n,,,,,,,\n\n  ,  , ,,,\n") << ","
        << QStringList{"3:q|a|b|c|d|1"} << QStringList();
    QTest::newRow("blanks around cells trimmed") << QByteArray("N\n  q  ; a ;b;c;d ; 2 \n") << ";"
                                                 << QStringList{"2:q|a|b|c|d|2"} << QStringList();
    QTest::newRow("refused rows")
        << QByteArray(
               "N\nq;a;b;c;d;5\nq;a;;c;d;1\nq;a;b;c;d\n;a;b;c;d;1\nq;a;b;c;d;E\nok;a;b;c;d;3\n"
               "q;a;b;c\n")
        << ";" << QStringList{"7:ok|a|b|c|d|3"}
        << QStringList{"2:správna odpoveď „5“ nie je 1 až 4 ani A až D",
                       "3:chýba odpoveď 2",
                       "4:má 5 stĺpcov",
                       "5:chýba otázka",
                       "6:správna odpoveď „E“ nie je 1 až 4 ani A až D",
                       "8:má 4 stĺpce,"};
    QTest::newRow("unclosed quote")
        << QByteArray("N\nq;a;b;c;d;1\n\"q;a;b;c;d;1\nr;a;b;c;d;2\n") << ";"
        << QStringList{"2:q|a|b|c|d|1"} << QStringList{"3:úvodzovky otvorené na tomto riadku"};
    // A quote opens a quoted cell only at the cell's start; the inch sign after 5 must not swallow
    // the separators that follow.
    QTest::newRow("quote inside an unquoted cell is text")
        << QByteArray("N\nPes 5\" dlhý;a;b;c;d;1\n") << ";"
        << QStringList{"2:Pes 5\" dlhý|a|b|c|d|1"} << QStringList();
    QTest::newRow("Windows-1250 with commas")
        << windows1250(QStringLiteral("Otázka,Odpoveď A,Odpoveď B,Odpoveď C,Odpoveď D,Správna\r\n"
                                      "Ktorý vrch je najvyšší?,Kriváň,Gerlachovský štít,Rysy,"
                                      "Ďumbier,B\r\n"))
        << "," << QStringList{"2:Ktorý vrch je najvyšší?|Kriváň|Gerlachovský štít|Rysy|Ďumbier|2"}
        << QStringList();
    QTest::newRow("UTF-8 with mark and semicolons")
        << QByteArray("\xEF\xBB\xBFOtázka;A;B;C;D;Správna\nq;á;b;c;d;1\n") << ";"
        << QStringList{"2:q|á|b|c|d|1"} << QStringList();
}

void TestQuestionImport::spreadsheet()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, separator);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, refused);

    // The format is passed in, so these rows test the spreadsheet reader even where detection
    // might choose otherwise. Encoding and separator are still worked out from the bytes.
    const QuestionImport::Result result =
        QuestionImport::fromBytes(bytes, QString(), Format::Spreadsheet);
    QCOMPARE(result.format, Format::Spreadsheet);
    QCOMPARE(QString(result.separator), separator);
    QCOMPARE(shown(result), questions);
    compareRefusals(result, refused);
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
    // Lines before the first option are joined with a space into one question, reported at the
    // first of them.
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
    // The labels are checked in the order they appear. Sorting them silently would leave it
    // unclear which answer the ANSWER letter means.
    QTest::newRow("options out of order")
        << QStringLiteral("q\nB. a\nA. b\nC. c\nD. d\nANSWER: A\n") << QStringList()
        << QStringList{"1:možnosti sú označené BACD, nie A, B, C, D"};
}

void TestQuestionImport::aiken()
{
    QFETCH(QString, text);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, refused);
    const QuestionImport::Result result = QuestionImport::readAiken(text);
    QCOMPARE(shown(result), questions);
    compareRefusals(result, refused);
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
    // In the C++ literal "\\=" is the two characters \= of GIFT. An escaped sign is plain text, so
    // "~3 \\= tri" stays one answer, "3 = tri", and does not open a right answer at the equals
    // sign.
    QTest::newRow("escapes")
        << QStringLiteral(
               "1 + 1 \\= ? \\{súčet\\} \\#1 \\: \\~{=2 ~3 \\= tri ~\\{1\\} ~a\\:b\\#c}\n")
        << QStringList{"1:1 + 1 = ? {súčet} #1 : ~|2|3 = tri|{1}|a:b#c|1"} << QStringList();
    // A weight of 100 on the right answer and 0 on a wrong one change nothing, so they are dropped
    // along with the feedback after "#". A partial weight on a wrong answer is refused, as the 50
    // in a later row shows.
    QTest::newRow("feedback and weights ignored")
        << QStringLiteral("q{=%100%a#Správne! ~b#Nie ~%0%c ~d####Všeobecná spätná väzba}\n")
        << QStringList{"1:q|a|b|c|d|1"} << QStringList();
    // Where text follows the answers, even a lone full stop, their place is marked with five
    // underscores. A question with nothing after the closing brace, as in the first row of this
    // table, gets no such mark.
    QTest::newRow("missing word")
        << QStringLiteral("Grant je {~pochovaný =uložený ~živý ~nikde} v hrobke.\n\n"
                          "{=Ázia ~Európa ~Afrika ~Amerika} je najväčší svetadiel.\n\n"
                          "Hlavné mesto je {=Bratislava ~Košice ~Nitra ~Trnava}.\n")
        << QStringList{"1:Grant je _____ v hrobke.|pochovaný|uložený|živý|nikde|2",
                       "3:_____ je najväčší svetadiel.|Ázia|Európa|Afrika|Amerika|1",
                       "5:Hlavné mesto je _____.|Bratislava|Košice|Nitra|Trnava|1"}
        << QStringList();
    // Tags have to be removed before entities are decoded; the other way round the answer written
    // as &lt;nič&gt; would itself look like a tag and vanish. The \n escape becomes a space.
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
                       "13:má 2 správnych (=) a 2 nesprávnych (~)",
                       "15:má 1 správnych (=) a 4 nesprávnych (~)",
                       "17:nesprávna odpoveď s čiastočným hodnotením",
                       "19:chýba „}“"};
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
    // Tied to the row's name: the row that sets a category must keep a tag beginning with
    // "category", or the title goes unchecked.
    if (QByteArray(QTest::currentDataTag()).startsWith("category"))
        QCOMPARE(result.title, QStringLiteral("Dejepis"));
}

// The suffixes are chosen to disagree with most of the contents, so a detector that looked at the
// name would fail here.
void TestQuestionImport::formatFound_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<Format>("format");

    QTest::newRow("spreadsheet") << QByteArray("N\nq;a;b;c;d;1\n") << "x.txt"
                                 << Format::Spreadsheet;
    QTest::newRow("Aiken") << QByteArray("q\nA. a\nB. b\nC. c\nD. d\nANSWER: A\n") << "x.csv"
                           << Format::Aiken;
    QTest::newRow("GIFT") << QByteArray("q{=a ~b ~c ~d}\n") << "x.txt" << Format::Gift;
    // A GIFT block inside one cell must not outweigh a line that forms a full six-cell row.
    QTest::newRow("GIFT in a spreadsheet's cells")
        << QByteArray("q{=a ~b ~c ~d};a;b;c;d;1\n") << "x.csv" << Format::Spreadsheet;
    // With no questions in any form the answer falls back to Spreadsheet, even for a name ending
    // in .gift.
    QTest::newRow("nothing: the suffix does not decide")
        << QByteArray("hello\n") << "x.gift" << Format::Spreadsheet;
}

void TestQuestionImport::formatFound()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fileName);
    QFETCH(Format, format);
    QCOMPARE(QuestionImport::fromBytes(bytes, fileName).format, format);
}

void TestQuestionImport::titles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");

    QTest::newRow("title row") << QByteArray("Príroda\nq;a;b;c;d;1\n") << "x.csv"
                               << "Príroda";
    QTest::newRow("title row in a comma file")
        << QByteArray("Príroda,,,,,\nq,a,b,c,d,1\n") << "x.csv"
        << "Príroda";
    // The folder, the suffix and the leading "question_" are dropped and underscores become
    // spaces, giving "moje otazky".
    QTest::newRow("from the file name")
        << QByteArray("q;a;b;c;d;1\n") << "/tmp/question_moje_otazky.csv"
        << "moje otazky";
    // A heading is not a title: its first cell must not become the set's name, so the name comes
    // from the file. With a title above the heading, as in the next row, the title wins and the
    // heading is skipped.
    QTest::newRow("header row only")
        << QByteArray("Otázka;A;B;C;D;Správna\nq;a;b;c;d;1\n") << "Dejepis.csv"
        << "Dejepis";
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
    // Together with the next check this proves that title and heading rows are neither counted as
    // questions nor listed as refused.
    QCOMPARE(result.questions.size(), 1);
    QVERIFY(result.refused.isEmpty());
}

// All questions start with the right answer first and the same four answers; they differ just in
// text, line and place in the list. Two copies of one list are shuffled apart to show that the
// result depends on the questions and not on the call.
void TestQuestionImport::shuffle()
{
    QList<QuestionImport::Question> questions;
    for (int i = 0; i < 200; ++i) {
        QuestionEntry q;
        q.text = QStringLiteral("Otázka %1").arg(i);
        q.answers = {QStringLiteral("správna"), QStringLiteral("b"), QStringLiteral("c"),
                     QStringLiteral("d")};
        q.correct = 1;
        questions.append({q, i + 1});
    }
    QList<QuestionImport::Question> once = questions;
    QuestionImport::shuffleAnswers(once);
    QList<QuestionImport::Question> twice = questions;
    QuestionImport::shuffleAnswers(twice);
    // Indexed by the answer number 1 to 4, so slot 0 stays unused. An even spread of 200 questions
    // would be 50 each; the check below asks for at least half of that.
    int onPanel[5] = {};
    for (int i = 0; i < once.size(); ++i) {
        const QuestionEntry &q = once.at(i).entry;
        // The same order every time, the same answers, the right one marked.
        QCOMPARE(q, twice.at(i).entry);
        QCOMPARE(q.answers[q.correct - 1], QStringLiteral("správna"));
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
    // The texts hold what is hardest to carry over to semicolon-separated lines: semicolons, a
    // comma, a lone quote as an answer, doubled quotes and a line break inside a cell.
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
    // The first three bytes are cut off, the length of a UTF-8 byte order mark, so the first line
    // begins with the title. Three lines are then expected: the title and two questions.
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
    // The imported entry itself keeps the real semicolon; only the written field may differ from
    // it.
    QCOMPARE(entries.at(0).text, QStringLiteral("Čo je \"bodkočiarka\"; a čo čiarka?"));
    QCOMPARE(entries.at(1).text, QStringLiteral("Ktorý vrch je najvyšší?"));
    QCOMPARE(entries.at(1).correct, 2);
}

// The reported size is that of the whole row, not just the question: 20000 bytes of text plus the
// 10 of ";a;b;c;d;1" make 20010. The short row after it is still imported.
void TestQuestionImport::overlongQuestion()
{
    const QByteArray big(20000, 'x');
    const QuestionImport::Result result =
        QuestionImport::fromBytes("N\n" + big + ";a;b;c;d;1\nq;a;b;c;d;2\n", "x.csv");
    QCOMPARE(result.questions.size(), 1);
    QCOMPARE(result.refused.size(), 1);
    QCOMPARE(result.refused.first().line, 2);
    QVERIFY(result.refused.first().reason.startsWith(QStringLiteral("otázka má 20010 bajtov")));
}

// The test needs a core application but no display. The include that follows brings in the
// meta-object code, which Q_OBJECT requires when the class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestQuestionImport)
#include "tst_questionimport.moc"
