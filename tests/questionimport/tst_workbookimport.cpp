/*
 * Tests how workbooks, and files of other formats broken at random, are turned into quiz
 * questions. Small helpers build .xlsx and .ods archives in memory from XML fragments, so the
 * tests read no files from disk. The table-driven test passes each archive through the importer
 * with the zip reader and compares the description, accepted questions, refused rows and verdict.
 * The other test damages one sample after another from a fixed random seed and checks only what
 * must hold for any input. Both write the accepted questions out as a question set and run the
 * station's check on it, so the importer and the check cannot drift apart unnoticed.
 */
#include "questionimport/questionimport.h"
#include "questionimport/ziparchive.h"
#include "questions/questioncheck.h"
#include "questions/questionlines.h"
#include "tests/questionimport/importtesting.h"
#include "tests/questionimport/ziptesting.h"

#include <QBuffer>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>

using QuestionImport::Format;

namespace {

using Parts = ZipParts;

// Starts the XML parts the two archive builders make; the declared UTF-8 matters because sheet
// names and cell texts hold Slovak letters as raw bytes.
const QByteArray XmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// An .xlsx as Excel writes one: the workbook, its relations, the shared
// strings and the sheets.
QByteArray xlsx(const QByteArray &sharedStrings, const QList<QByteArray> &sheets)
{
    // The workbook and its relations grow side by side in the loop and stay unclosed until every
    // sheet has been added to both.
    QByteArray workbook =
        XmlHead +
        "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    QByteArray rels = XmlHead + "<Relationships "
                                "xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                "relationships\">";
    Parts parts{{"[Content_Types].xml", XmlHead + "<Types/>"}};
    for (int i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        // One number ties a sheet together: for i = 0 it gives the name "Hárok1", the id "rId1"
        // and, through the relation of the same id, the part worksheets/sheet1.xml. If the two ids
        // differed, the workbook entry would no longer lead to its sheet.
        workbook += "<sheet name=\"Hárok" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n +
                "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                "worksheet\" Target=\"worksheets/sheet" +
                n + ".xml\"/>";
        // The caller's rows go in as they are, neither escaped nor checked, which is what lets a
        // test pass in unbalanced tags or mere padding.
        parts.append({"xl/worksheets/sheet" + n + ".xml",
                      XmlHead +
                          "<worksheet xmlns=\"http://schemas.openxmlformats.org/"
                          "spreadsheetml/2006/main\"><sheetData>" +
                          sheets.at(i) + "</sheetData></worksheet>"});
    }
    parts.append({"xl/workbook.xml", workbook + "</sheets></workbook>"});
    parts.append({"xl/_rels/workbook.xml.rels", rels + "</Relationships>"});
    // Cells refer to these strings by position, counted from 0, so the order of the si elements in
    // the argument is part of the test data. An empty argument gives a table with no strings.
    parts.append({"xl/sharedStrings.xml",
                  XmlHead +
                      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/"
                      "main\">" +
                      sharedStrings + "</sst>"});
    return zip(parts);
}

// Builds an .ods around one or more complete table elements. The office, table and text prefixes
// are declared on the root here, so the caller's markup can use those three and no others.
QByteArray ods(const QByteArray &table)
{
    return zip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                {"META-INF/manifest.xml", XmlHead + "<manifest/>"},
                {"content.xml",
                 XmlHead +
                     "<office:document-content "
                     "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                     "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                     "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:"
                     "body><office:spreadsheet>" +
                     table + "</office:spreadsheet></office:body></office:document-content>"}});
}

} // namespace

// Workbooks as they are, the first sheet of an .xlsx or .ods: the classroom
// quiz templates' layout, Excel's shared and inline strings and numbers,
// LibreOffice's repeated rows and cells; other archives and broken ones
// refused with the reason.
class TestWorkbookImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the private slots as tests, except that a slot ending in _data is called first
    // to fill the table for the slot of the same name, which then runs once per row.
    void workbooks_data();
    void workbooks();
    void brokenFiles();
};

void TestWorkbookImport::workbooks_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // Left empty where no description is to be compared, as in the rows that expect the file to be
    // refused as a whole.
    QTest::addColumn<QString>("description");
    // Each entry reads "row:question|answer 1|answer 2|answer 3|answer 4|correct", with the
    // correct answer counted from 1.
    QTest::addColumn<QStringList>("questions");
    // Each entry is only the start of a refusal, beginning with the row number, so the wording
    // after it may change without breaking the test.
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<QString>("verdict"); // its start; empty for none

    // Instructions on the first rows, a header on row 8 from column B,
    // then number, question, four answers, time and the correct one as 1
    // to 4 (one of them several).
    const QByteArray strings =
        "<si><t>Quiz template</t></si>" // 0
        "<si><t>Add questions, at least two answer alternatives, time limit and choose "
        "correct answers (at least one).</t></si>"                                   // 1
        "<si><t>Question - max 120 characters</t></si>"                              // 2
        "<si><t>Answer 1 - max 75 characters</t></si>"                               // 3
        "<si><t>Answer 2 - max 75 characters</t></si>"                               // 4
        "<si><t>Answer 3 - max 75 characters</t></si>"                               // 5
        "<si><t>Answer 4 - max 75 characters</t></si>"                               // 6
        "<si><t>Time limit (sec) – 5, 10, 20, 30, 60, 90, 120, or 240 secs</t></si>" // 7
        "<si><t>Correct answer(s) - choose at least one</t></si>"                    // 8
        "<si><r><t xml:space=\"preserve\">Ktorá rieka tečie </t></r><r><rPr><b/></rPr>"
        "<t>Bratislavou</t></r><r><t>?</t></r><rPh><t>x</t></rPh></si>"                     // 9
        "<si><t>Váh</t></si><si><t>Dunaj</t></si><si><t>Hron</t></si><si><t>Nitra</t></si>" // 10-13
        "<si><t>Koľko nôh má pavúk?</t></si>"                                               // 14
        "<si><t>Ktoré sú samohlásky?</t></si><si><t>a</t></si><si><t>b</t></si>"            // 15-17
        "<si><t>e</t></si><si><t>c</t></si><si><t>1,3</t></si>";                            // 18-20
    // A cell of type "s" holds an index into the strings above, not text: s("D9", 11) stands for
    // "Dunaj". Inserting a string in the middle of the list shifts every later index used below.
    const auto s = [](const char *ref, int index) {
        return "<c r=\"" + QByteArray(ref) + "\" t=\"s\"><v>" + QByteArray::number(index) +
               "</v></c>";
    };
    // A cell without a type is a number; the value is passed as text so that "12.5" reaches the
    // sheet exactly as written.
    const auto n = [](const char *ref, const char *value) {
        return "<c r=\"" + QByteArray(ref) + "\"><v>" + QByteArray(value) + "</v></c>";
    };
    // Row 9 takes its question from rich text in three runs, which must be joined while the
    // phonetic "x" is left out. Row 10 has numbers as answers, and 12.5 is expected back as
    // "12,5". Row 11 names two correct answers. Row 12 mixes an inline string, a shared one and
    // the stored result of a formula. Rows 13 and 14 hold nothing but their number and must be
    // passed over without a refusal.
    const QByteArray template1 =
        "<row r=\"2\">" + s("B2", 0) + "</row><row r=\"4\">" + s("B4", 1) + "</row>" +
        "<row r=\"8\">" + s("B8", 2) + s("C8", 3) + s("D8", 4) + s("E8", 5) + s("F8", 6) +
        s("G8", 7) + s("H8", 8) + "</row>" + "<row r=\"9\">" + n("A9", "1") + s("B9", 9) +
        s("C9", 10) + s("D9", 11) + s("E9", 12) + s("F9", 13) + n("G9", "20") + n("H9", "2") +
        "</row><row r=\"10\">" + n("A10", "2") + s("B10", 14) + n("C10", "6") + n("D10", "8") +
        n("E10", "10") + n("F10", "12.5") + n("G10", "30") + n("H10", "2") + "</row>" +
        "<row r=\"11\">" + n("A11", "3") + s("B11", 15) + s("C11", 16) + s("D11", 17) +
        s("E11", 18) + s("F11", 19) + n("G11", "20") + s("H11", 20) + "</row>" + "<row r=\"12\">" +
        n("A12", "4") +
        "<c r=\"B12\" t=\"inlineStr\"><is><t>Hlavné mesto "
        "SR?</t></is></c>" +
        s("C12", 10) + "<c r=\"D12\" t=\"str\"><f>\"Bratislava\"</f><v>Bratislava</v></c>" +
        s("E12", 12) + s("F12", 13) + n("G12", "20") + n("H12", "2") + "</row>" + "<row r=\"13\">" +
        n("A13", "5") + "</row><row r=\"14\">" + n("A14", "6") + "</row>";
    // The numbers in front are the sheet's own rows, so the refused row 11 leaves a gap between 10
    // and 12 instead of the questions being renumbered.
    const QStringList template1Questions{"9:Ktorá rieka tečie Bratislavou?|Váh|Dunaj|Hron|Nitra|2",
                                         "10:Koľko nôh má pavúk?|6|8|10|12,5|2",
                                         "12:Hlavné mesto SR?|Váh|Bratislava|Hron|Nitra|2"};
    const QStringList template1Refused{"11:má viac správnych odpovedí („1,3“)"};
    QTest::newRow("an .xlsx classroom quiz template")
        << xlsx(strings, {template1}) << "zošit Excel (.xlsx), hárok „Hárok1“" << template1Questions
        << template1Refused << "";
    // The second sheet holds a complete question with four answers, so reading it would add an
    // entry; the expected results are the same as for the first sheet alone.
    QTest::newRow("only the first sheet")
        << xlsx(strings, {template1, "<row r=\"1\">" + s("A1", 14) + n("B1", "1") + n("C1", "2") +
                                         n("D1", "3") + n("E1", "4") + n("F1", "1") + "</row>"})
        << "zošit Excel (.xlsx), hárok „Hárok1“" << template1Questions << template1Refused << "";

    // The first piece opens a cell and its paragraph and the second closes both, so they must be
    // used in pairs; a row is closed by hand.
    const QByteArray cell = "<table:table-cell office:value-type=\"string\"><text:p>";
    const QByteArray end = "</text:p></table:table-cell>";
    const QByteArray row = "<table:table-row>";
    // Rows are counted with their repeats: the title is row 1, the header row 2 and the first
    // question row 3, then 1048570 empty rows fill 4 to 1048573, which puts the last question on
    // 1048574. That one is refused because a single cell repeated four times gives four answers of
    // "8". In row 3 the double space and the line break inside the question must each come out as
    // one space. The second table must not be read.
    QTest::newRow("an .ods sheet")
        << ods("<table:table table:name=\"Otázky\"><table:table-column "
               "table:number-columns-repeated=\"6\"/>"
               "<table:table-header-rows>" +
               row + cell + "Zemepis" + end +
               "<table:table-cell table:number-columns-repeated=\"1023\"/></table:table-row>"
               "</table:table-header-rows>" +
               row + cell + "Otázka" + end + cell + "A" + end + cell + "B" + end + cell + "C" +
               end + cell + "D" + end + cell + "Správna" + end + "</table:table-row>" + row + cell +
               "Ktorá<text:s text:c=\"2\"/>rieka<text:line-break/>tečie <text:span>Bratislavou</"
               "text:span>?" +
               end + cell + "Váh" + end + cell + "Dunaj" + end + cell + "Hron" + end + cell +
               "Nitra" + end +
               "<table:table-cell office:value-type=\"float\" office:value=\"2\"><text:p>2</"
               "text:p></table:table-cell></table:table-row>"
               "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell "
               "table:number-columns-repeated=\"1024\"/></table:table-row>" +
               row + cell + "Koľko nôh má pavúk?" + end +
               "<table:table-cell table:number-columns-repeated=\"4\" office:value-type=\"float\" "
               "office:value=\"8\"><text:p>8</text:p></table:table-cell>" +
               cell + "B" + end +
               "</table:table-row></table:table>"
               "<table:table table:name=\"Druhý\">" +
               row + cell + "x" + end + "</table:table-row></table:table>")
        << "zošit OpenDocument (.ods), hárok „Otázky“"
        << QStringList{"3:Ktorá rieka tečie Bratislavou?|Váh|Dunaj|Hron|Nitra|2"}
        << QStringList{"1048574:odpovede 1 a 2 sú rovnaké („8“)"} << "";
    // Also a zip of XML parts, but with a Word document inside, so the verdict has to name that
    // kind of file and not just call it an archive.
    QTest::newRow("a Word document")
        << zip({{"[Content_Types].xml", XmlHead + "<Types/>"},
                {"word/document.xml", XmlHead + "<document/>"}})
        << "" << QStringList() << QStringList() << "je to dokument programu Word (.docx)";
    QTest::newRow("a zip of something else")
        << zip({{"readme.txt", "hello"}}) << "" << QStringList() << QStringList()
        << "je to archív ZIP, nie zošit";
    QByteArray cut = xlsx(strings, {template1});
    // A zip keeps its directory at the end, so half of the file has lost the list of its parts.
    cut.truncate(cut.size() / 2);
    QTest::newRow("a workbook cut short")
        << cut << "" << QStringList() << QStringList() << "je to poškodený archív ZIP";
    // The padding is 65 MiB of spaces, which leaves the sheet well-formed XML; the expected
    // refusal is about its unpacked size, not about damage.
    QTest::newRow("a sheet larger than any quiz")
        << xlsx(QByteArray(), {QByteArray(65 * 1024 * 1024, ' ')}) << "" << QStringList()
        << QStringList() << "časť xl/worksheets/sheet1.xml zošita má rozbalená";
    // The cell is never closed before its row ends, so the archive opens properly and the fault
    // shows only when the sheet's XML is parsed.
    QTest::newRow("a broken sheet")
        << xlsx(strings, {"<row r=\"1\"><c r=\"A1\"><v>1</v></row>"}) << "" << QStringList()
        << QStringList() << "časť xl/worksheets/sheet1.xml zošita je poškodená";
}

void TestWorkbookImport::workbooks()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, description);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, refused);
    QFETCH(QString, verdict);

    // The same name is given for every row, the .ods and Word ones included, so the expected
    // descriptions and verdicts have to come from the content and not from the extension.
    const QuestionImport::Result result = QuestionImport::fromBytes(
        bytes, QStringLiteral("kviz.xlsx"), Format::Automatic, &ZipArchive::open);
    if (!description.isEmpty())
        QCOMPARE(result.description(), description);
    QCOMPARE(shown(result), questions);
    const QStringList got = refusals(result);
    // A failed comparison leaves the function, so the loop below can index both lists without
    // running past the shorter one.
    QCOMPARE(got.size(), refused.size());
    for (int i = 0; i < got.size(); ++i)
        QVERIFY2(got.at(i).startsWith(refused.at(i)), qPrintable(got.at(i)));
    // A row without an expected verdict requires that there is none; refused single rows alone
    // must not turn into a refusal of the whole file.
    if (verdict.isEmpty())
        QVERIFY2(result.verdict.isEmpty(), qPrintable(result.verdict));
    else
        QVERIFY2(result.verdict.startsWith(verdict), qPrintable(result.verdict));

    // What would be written is what the station's check takes.
    if (!result.questions.isEmpty()) {
        // The questions are written out as the bytes of a set and read back as lines, so the check
        // sees the written form and not the importer's own structures.
        const QuestionLines lines(
            QuestionSetFile::bytes(result.title, QuestionImport::entries(result, false)).mid(3));
        QVERIFY(QuestionCheck::checkSet(lines).tickable());
    }
    // Without a zip reader the workbook is refused, never read as text.
    const QuestionImport::Result unread = QuestionImport::fromBytes(bytes, "kviz.xlsx");
    QVERIFY(unread.questions.isEmpty());
    QVERIFY(!unread.verdict.isEmpty());
}

// Files of every format broken at random, the same way on every run: bytes
// changed, cut short, parts repeated. Whatever a reader makes of one, it
// does not crash, a file refused as a whole has no questions, and every
// question it takes is one the station's check takes.
void TestWorkbookImport::brokenFiles()
{
    // A header of inline strings, then a question whose text is shared string 0 and whose correct
    // answer 2 picks the 8, so damage can hit both ways of storing text.
    const QByteArray cells = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Otázka</t></is></c>"
                             "<c r=\"B1\" t=\"inlineStr\"><is><t>A</t></is></c>"
                             "<c r=\"C1\" t=\"inlineStr\"><is><t>B</t></is></c>"
                             "<c r=\"D1\" t=\"inlineStr\"><is><t>C</t></is></c>"
                             "<c r=\"E1\" t=\"inlineStr\"><is><t>D</t></is></c>"
                             "<c r=\"F1\" t=\"inlineStr\"><is><t>Správna</t></is></c></row>"
                             "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"B2\"><v>6</v></c>"
                             "<c r=\"C2\"><v>8</v></c><c r=\"D2\"><v>10</v></c>"
                             "<c r=\"E2\"><v>12</v></c><c r=\"F2\"><v>2</v></c></row>";
    // Six samples: separated values, lettered answers with an ANSWER line, questions with answers
    // in braces, an XML quiz, an .xlsx and an .ods. Some mix separators, quotes, markup and
    // entities so that one changed byte can reach different branches of a reader.
    const QList<QByteArray> seeds{
        QByteArray("Príroda\r\nKoľko nôh má pavúk?;6;8;10;12;2\r\n\"Kto je \"\"Maroško\"\"?\",a,b,"
                   "c,d,1\r\nČ.;Otázka;A;B;C;D;Správna\r\n1;q;a;b;c;d;B\r\n"),
        QByteArray("Zemepis\n\nKtorá rieka?\nA) Váh\nB. Dunaj\n\nC) Hron\nD) Nitra\nANSWER: B) "
                   "Dunaj\n"),
        QByteArray("$CATEGORY: $course$/top/Dejepis\n::Q1:: [html]Kto &scaron;iel? "
                   "{=%100%a#ok ~b ~%0%c ~d -> e}\n\n[markdown]**x** {~%100%A ~B ~C ~D}\n"),
        QByteArray("<?xml version=\"1.0\"?><quiz><question type=\"multichoice\"><questiontext "
                   "format=\"html\"><text><![CDATA[<p>q&nbsp;&ndash;</p>]]></text></questiontext>"
                   "<answer fraction=\"100\"><text>a</text></answer><answer "
                   "fraction=\"0\"><text>b</text></answer><answer fraction=\"0\"><text>c</text>"
                   "</answer><answer fraction=\"0\"><text>d</text></answer></question></quiz>"),
        xlsx("<si><t>Koľko nôh má pavúk?</t></si>", {cells}),
        ods("<table:table table:name=\"T\"><table:table-row><table:table-cell><text:p>q</text:p>"
            "</table:table-cell><table:table-cell table:number-columns-repeated=\"4\"><text:p>a"
            "</text:p></table:table-cell><table:table-cell><text:p>1</text:p></table:table-cell>"
            "</table:table-row></table:table>"),
    };
    // Qt's zip reader warns of every broken archive, hundreds here.
    QLoggingCategory::setFilterRules(QStringLiteral("default.warning=false"));
    // The filter applies to the whole process, and a failing QVERIFY returns early, so the guard
    // is what clears the rules on every way out.
    const auto restore = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    // One generator runs through all rounds, so the damage in a round depends on every draw before
    // it. To repeat a failing round, run from the start; adding a sample or a draw changes the
    // rounds that follow.
    QRandomGenerator random(20270104);
    int read = 0;
    for (int round = 0; round < 3000; ++round) {
        // Takes the samples in turn, so each of the six is damaged in 500 of the 3000 rounds.
        QByteArray bytes = seeds.at(round % seeds.size());
        const int changes = 1 + int(random.bounded(8));
        // Makes 1 to 8 changes, each on the result of the one before. Cutting at position 0 or
        // removing the last bytes can leave nothing, and then there is no position to draw, so the
        // loop stops.
        for (int c = 0; c < changes && !bytes.isEmpty(); ++c) {
            const qsizetype at = random.bounded(bytes.size());
            switch (random.bounded(4)) {
            case 0:
                bytes[at] = char(random.bounded(256));
                break;
            case 1:
                bytes.truncate(at);
                break;
            case 2:
                // Copies 1 to 40 bytes from anywhere in the file to the chosen place; mid() gives
                // fewer when the piece would run past the end.
                bytes.insert(at, bytes.mid(random.bounded(bytes.size()), 1 + random.bounded(40)));
                break;
            default:
                bytes.remove(at, 1 + random.bounded(8));
                break;
            }
        }
        // The name says .csv for all the samples, archives too, so the format has to be found from
        // the damaged bytes.
        const QuestionImport::Result result = QuestionImport::fromBytes(
            bytes, QStringLiteral("x.csv"), Format::Automatic, &ZipArchive::open);
        if (!result.verdict.isEmpty()) {
            QVERIFY(result.questions.isEmpty());
            continue;
        }
        ++read;
        const QuestionLines lines(
            QuestionSetFile::bytes(result.title, QuestionImport::entries(result, false)).mid(3));
        const QuestionCheck::Report report = QuestionCheck::checkSet(lines);
        // The message gives the round and the first problem, since the broken bytes themselves are
        // not kept.
        QVERIFY2(
            report.tickable(),
            qPrintable(QString::number(round) + QLatin1Char(' ') +
                       (report.problems.isEmpty() ? QString() : report.problems.first().text)));
    }
    // Without this the test would also pass if every file were refused and the check above never
    // ran.
    QVERIFY(read > 0);
}

// Provides a main() without a GUI application, so no display is needed. The include after it is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestWorkbookImport)
#include "tst_workbookimport.moc"
