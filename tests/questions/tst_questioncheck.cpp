/*
 * Checks how question sets are judged before they can be ticked. Most tests build a set as raw
 * bytes, decode it with QuestionFile::textFromBytes, split it into QuestionLines and pass it to
 * QuestionCheck::checkSet, then compare the report's counts, flags and message texts. The sample
 * sets take the same check but come from disk through QuestionFile::read. The state of a single
 * line and the recognition of a header row are tested directly, without a report. The first line
 * of a set is its title, so the questions start on the second.
 */
#include "questions/pcsv.h"
#include "questions/questioncheck.h"
#include "questions/questionfile.h"
#include "questions/questionlines.h"

#include <QDir>
#include <QTest>

using QuestionCheck::LineState;

namespace {

// A set in the sample's shape with one line replaced.
QByteArray withLine(const QByteArray &line)
{
    return "Príroda\r\n"
           "Koľko nôh má pavúk?;6;8;10;12;2\r\n" +
           line +
           "\r\n"
           "Ktorý plyn uvoľňujú rastliny?;Dusík;Kyslík;Vodík;Hélium;2\r\n";
}

QuestionCheck::Report check(const QByteArray &bytes)
{
    // Decoding from bytes keeps the handling of byte order marks, UTF-16 and broken encodings
    // inside the test without writing a file.
    return QuestionCheck::checkSet(QuestionLines(QuestionFile::textFromBytes(bytes)));
}

QStringList problemLines(const QuestionCheck::Report &report)
{
    QStringList lines;
    // The file name only labels the message; it has to agree with the prefix f in mistakes_data.
    for (const QuestionCheck::Problem &p : report.problems)
        lines << QuestionCheck::problemLine(QStringLiteral("question_x.csv"), p);
    return lines;
}

} // namespace

// The check of question sets: each mistake a spreadsheet export makes gives
// its line and keeps the set from being ticked; what a valid file holds is
// found playable, whatever odd form it takes.
class TestQuestionCheck : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mistakes_data();
    void mistakes();
    void validSets_data();
    void validSets();
    void sampleSets();
    void lineStates_data();
    void lineStates();
    void headerRows_data();
    void headerRows();
    void manyMistakesListedInPart();
};

void TestQuestionCheck::mistakes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines"); // the first problem lines, in order
    // Lines after the title that are not blank, playable or not; a header row after the title
    // counts too.
    QTest::addColumn<int>("questions");
    // How many of those questions can be played. In the Windows-1250 row the second question is
    // plain ASCII and reads the same in UTF-8, so 1 of 2 stays playable.
    QTest::addColumn<int>("playable");
    // Set for marks of a spreadsheet export: commas or tabs as separators, Windows-1250 text,
    // spreadsheet quoting and header rows. Wrong numbers and missing fields leave it false.
    QTest::addColumn<bool>("fromSpreadsheet");

    const QString f = QStringLiteral("Súbor question_x.csv");
    // The title is reported as well because the questions are split by commas too. Five commas in
    // a title pass in validSets_data, where the questions use semicolons.
    QTest::newRow("commas") << QByteArray("Príroda,,,,,\r\nKoľko nôh má pavúk?,6,8,10,12,2\r\n"
                                          "Ktorý plyn?,Dusík,Kyslík,Vodík,Hélium,2\r\n")
                            << QStringList{f + ", riadok 1: má polia oddelené čiarkami, nie "
                                               "bodkočiarkami",
                                           f + ", riadok 2 (otázka č. 1): polia sú oddelené "
                                               "čiarkami, nie bodkočiarkami",
                                           f + ", riadok 3 (otázka č. 2): polia sú oddelené "
                                               "čiarkami, nie bodkočiarkami"}
                            << 2 << 0 << true;
    QTest::newRow("tabs") << QByteArray("Príroda\nq\ta\tb\tc\td\t1\n")
                          << QStringList{f + ", riadok 2 (otázka č. 1): polia sú oddelené "
                                             "tabulátormi, nie bodkočiarkami"}
                          << 1 << 0 << true;
    // "Príroda" and "Koľko nôh má pavúk?" as Windows-1250 writes them.
    QTest::newRow("Windows-1250")
        << QByteArray("Pr\xEDroda\r\nKo\xBEko n\xF4h m\xE1 pav\xFAk?;6;8;10;12;2\r\nKoko je "
                      "1+1?;1;2;3;4;2\r\n")
        << QStringList{f + ", riadok 1: názov okruhu nie je v kódovaní UTF-8, písmená s "
                           "diakritikou by sa zobrazili ako „�“",
                       f + ", riadok 2 (otázka č. 1): text nie je v kódovaní UTF-8, písmená s "
                           "diakritikou by sa zobrazili ako „�“"}
        << 2 << 1 << true;
    // An empty sixth field and an absent one, as in the next row, must give the same message.
    QTest::newRow("number missing")
        << withLine("Ktorý strom je ihličnatý?;dub;buk;smrek;lipa;")
        << QStringList{f + ", riadok 3 (otázka č. 2): chýba číslo správnej odpovede"} << 3 << 2
        << false;
    QTest::newRow("number field missing")
        << withLine("Ktorý strom je ihličnatý?;dub;buk;smrek;lipa")
        << QStringList{f + ", riadok 3 (otázka č. 2): chýba číslo správnej odpovede"} << 3 << 2
        << false;
    QTest::newRow("number 5") << withLine("Ktorý strom je ihličnatý?;dub;buk;smrek;lipa;5")
                              << QStringList{f + ", riadok 3 (otázka č. 2): správna odpoveď 5 "
                                                 "neexistuje, má byť 1 až 4"}
                              << 3 << 2 << false;
    // LoadCSV gives 0 for "0", for an empty field, for "B" and for " 3" alike, so the number alone
    // cannot choose between their messages; the text of the field has to be looked at.
    QTest::newRow("number 0") << withLine("Ktorý strom je ihličnatý?;dub;buk;smrek;lipa;0")
                              << QStringList{f + ", riadok 3 (otázka č. 2): správna odpoveď 0 "
                                                 "neexistuje, má byť 1 až 4"}
                              << 3 << 2 << false;
    QTest::newRow("letter B") << withLine("Ktorý strom je ihličnatý?;dub;buk;smrek;lipa;B")
                              << QStringList{f + ", riadok 3 (otázka č. 2): správna odpoveď je "
                                                 "písmeno „B“, má byť číslo 1 až 4 (A = 1, B = "
                                                 "2, C = 3, D = 4)"}
                              << 3 << 2 << false;
    // The word equals the third answer, yet it is not taken as pointing to it; only a number from
    // 1 to 4 selects an answer.
    QTest::newRow("a word") << withLine("Ktorý strom?;dub;buk;smrek;lipa;smrek")
                            << QStringList{f + ", riadok 3 (otázka č. 2): „smrek“ nie je číslo "
                                               "správnej odpovede, má byť 1 až 4"}
                            << 3 << 2 << false;
    // The blank is not trimmed away: the field reads as 0, so the question is unplayable and not
    // merely untidy.
    QTest::newRow("spaces around") << withLine("Ktorý strom?;dub;buk;smrek;lipa; 3")
                                   << QStringList{f + ", riadok 3 (otázka č. 2): číslo správnej "
                                                      "odpovede „ 3“ má okolo seba medzery"}
                                   << 3 << 2 << false;
    // The game compares the value after the radix suffixes and the 16-bit
    // cut: these read as numbers, just not as 1 to 4.
    QTest::newRow("2.0 reads as 200")
        << withLine("Ktorý strom?;dub;buk;smrek;lipa;2.0")
        << QStringList{f + ", riadok 3 (otázka č. 2): „2.0“ sa číta ako číslo 200, správna "
                           "odpoveď má byť 1 až 4"}
        << 3 << 2 << false;
    // 65541 - 65536 = 5, which is out of range. The message quotes the field and the value read
    // from it, since the two differ; a plain 5 gets the shorter message above.
    QTest::newRow("65540 cut to 4 is fine, 65541 to 5 is not")
        << withLine("Ktorý strom?;dub;buk;smrek;lipa;65541")
        << QStringList{f + ", riadok 3 (otázka č. 2): „65541“ sa číta ako číslo 5, správna "
                           "odpoveď má byť 1 až 4"}
        << 3 << 2 << false;
    // The b suffix makes the digits binary: 4 + 0 + 1 = 5.
    QTest::newRow("101b is 5") << withLine("Ktorý strom?;dub;buk;smrek;lipa;101b")
                               << QStringList{f + ", riadok 3 (otázka č. 2): „101b“ sa číta ako "
                                                  "číslo 5, správna odpoveď má byť 1 až 4"}
                               << 3 << 2 << false;
    // Also five fields, like the row with the number field missing, but the last one here is a
    // number. So an answer may be what is missing, and the message names both possibilities.
    QTest::newRow("column missing") << withLine("Ktorý strom je ihličnatý?;dub;smrek;lipa;3")
                                    << QStringList{f + ", riadok 3 (otázka č. 2): má len 5 polí: "
                                                       "chýba jedna odpoveď alebo číslo "
                                                       "správnej odpovede"}
                                    << 3 << 2 << false;
    // The noun follows Slovak plural rules: "2 polia" here, "5 polí" in the row above.
    QTest::newRow("two columns") << withLine("Ktorý strom je ihličnatý?;smrek")
                                 << QStringList{f + ", riadok 3 (otázka č. 2): má len 2 polia, "
                                                    "otázka potrebuje 6: otázku, 4 odpovede a "
                                                    "číslo správnej odpovede"}
                                 << 3 << 2 << false;
    QTest::newRow("no semicolon") << withLine("Ktorý strom je ihličnatý?")
                                  << QStringList{f + ", riadok 3 (otázka č. 2): chýbajú odpovede "
                                                     "a číslo správnej odpovede (riadok nemá "
                                                     "ani jednu bodkočiarku)"}
                                  << 3 << 2 << false;
    // The third answer holds two spaces and counts as missing just like the empty second one. Both
    // are named in one message, and the question is unplayable even though the right answer, 1, is
    // filled in.
    QTest::newRow("empty answers") << withLine("Ktorý strom?;dub;;  ;lipa;1")
                                   << QStringList{f + ", riadok 3 (otázka č. 2): chýbajú "
                                                      "odpovede 2 a 3"}
                                   << 3 << 2 << false;
    QTest::newRow("empty question") << withLine(";dub;buk;smrek;lipa;3")
                                    << QStringList{f + ", riadok 3 (otázka č. 2): chýba text "
                                                       "otázky"}
                                    << 3 << 2 << false;
    // Played, but shown with the spreadsheet's quotes: not ticked.
    QTest::newRow("spreadsheet quoting")
        << withLine("\"Ako sa volá pes \"\"Maroško\"\"?\";Dunčo;Rex;Maroško;Bobík;3")
        << QStringList{f + ", riadok 3 (otázka č. 2): text je v úvodzovkách z tabuľkového "
                           "procesora (\"Ako sa volá pes \"\"Maroško\"\"?\"), v hre by sa "
                           "zobrazil aj s nimi"}
        << 3 << 3 << true;
    // Quotes do not protect the semicolon, so the line splits into seven fields and the sixth is
    // "lipa" instead of 3. That makes it unplayable, unlike the row above, while the message still
    // shows the quoted text in one piece.
    QTest::newRow("quoted semicolon")
        << withLine("\"Ktorý znak; ktorý?\";dub;buk;smrek;lipa;3")
        << QStringList{f + ", riadok 3 (otázka č. 2): text je v úvodzovkách z tabuľkového "
                           "procesora (\"Ktorý znak; ktorý?\"), v hre by sa zobrazil aj s nimi"}
        << 3 << 2 << true;
    // The first question is used up as the title, so only the second is counted: 1 question, 1
    // playable. The set is refused although nothing after the title is wrong.
    QTest::newRow("no title line")
        << QByteArray("Koľko nôh má pavúk?;6;8;10;12;2\nKtorý plyn?;Dusík;Kyslík;Vodík;Hélium;2\n")
        << QStringList{f + ", riadok 1: je otázka, nie názov okruhu: prvý riadok je názov okruhu "
                           "a hra ho nepoloží; vložte nad neho riadok s názvom okruhu"}
        << 1 << 1 << false;
    // The name of a set is the first field of its first line, hence "Otázka". The same column
    // names after a real name are accepted in validSets_data.
    QTest::newRow("header row as title")
        << QByteArray("Otázka;Odpoveď A;Odpoveď B;Odpoveď C;Odpoveď D;Správna odpoveď\n"
                      "Koľko nôh má pavúk?;6;8;10;12;2\n")
        << QStringList{f + ", riadok 1: je hlavička tabuľky, nie názov okruhu: okruh by sa volal "
                           "„Otázka“; prvý riadok má obsahovať názov okruhu"}
        << 1 << 1 << true;
    QTest::newRow("header row after title")
        << QByteArray("Príroda\nOtázka;A;B;C;D;Správna\nKoľko nôh má pavúk?;6;8;10;12;2\n")
        << QStringList{f + ", riadok 2 (otázka č. 1): je hlavička tabuľky, nie otázka"} << 2 << 1
        << true;
    // Empty lines and rows of bare separators are not questions, so the count is 0. The message
    // concerns the whole set and carries no line number.
    QTest::newRow("only blank lines")
        << QByteArray("Príroda\n\n;;;;;\n\n") << QStringList{f + ": okruh nemá ani jednu otázku"}
        << 0 << 0 << false;
    // A UTF-16 file whose surrogate is cut: the reader gives U+FFFD.
    QTest::newRow("broken UTF-16")
        << QByteArray("\xFF\xFE"
                      "N\0\n\0q\0;\0a\0;\0b\0;\0c\0;\0\x3D\xD8;\0"
                      "1\0\n\0",
                      30)
        << QStringList{f + ", riadok 2 (otázka č. 1): text obsahuje znak „�“ namiesto písmena, "
                           "ktoré sa nedalo prečítať"}
        << 1 << 0 << false;
}

void TestQuestionCheck::mistakes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QFETCH(int, questions);
    QFETCH(int, playable);
    QFETCH(bool, fromSpreadsheet);

    const QuestionCheck::Report report = check(bytes);
    // Only as many messages as the row lists are compared, so a row may leave out later ones. A
    // report with fewer messages still fails, because mid() then returns a shorter list.
    QCOMPARE(problemLines(report).mid(0, lines.size()), lines);
    // Checked apart from the counts, because a set can be refused with all its questions playable,
    // as in the spreadsheet quoting row with 3 of 3.
    QVERIFY(!report.tickable());
    QCOMPARE(report.questions, questions);
    QCOMPARE(report.playable, playable);
    QCOMPARE(report.fromSpreadsheet, fromSpreadsheet);
}

void TestQuestionCheck::validSets_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("questions");

    QTest::newRow("plain") << QByteArray("Príroda\nKoľko nôh má pavúk?;6;8;10;12;2\n") << 1;
    QTest::newRow("sample title with column names")
        << QByteArray("Príroda;Odpoveď 1;Odpoveď 2;Odpoveď 3;Odpoveď 4;Správna\r\nq;a;b;c;d;1\r\n")
        << 1;
    // The title begins much like the header word "Otázka" but must still pass as a name.
    QTest::newRow("title named Otázky") << QByteArray("Otázky z dejepisu\nq;a;b;c;d;4\n") << 1;
    // Commas in the name of a set whose questions are separated by ';'.
    QTest::newRow("title with five commas")
        << QByteArray("Zlomky, časť 1, 2, 3, 4, 5\nq;a;b;c;d;4\n") << 1;
    // The UTF-8 mark must not become part of the title, a lone CR ends a line, and the last
    // question counts without a line break after it.
    QTest::newRow("mark, CR only, no final break")
        << QByteArray("\xEF\xBB\xBFN\rq;a;b;c;d;3\rr;a;b;c;d;4") << 2;
    // The length is given because of the zero bytes: 2 for the mark, 4 for the title line and 22
    // for the eleven characters of the question make 28. The literal is split before the 2 because
    // \0 followed directly by 2 would be read as one octal escape.
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\0N\0\n\0q\0;\0a\0;\0b\0;\0c\0;\0d\0;\0"
                                             "2",
                                             28)
                               << 1;
    QTest::newRow("empty lines and separator rows between and after")
        << QByteArray("N\n\nq;a;b;c;d;1\n;;;;;\n \t\nr;a;b;c;d;2\n;;;;;\n;;;;;\n") << 2;
    // The values read are 2, 4, 3, 2, 1 and 2: 10B is binary, 2o is octal, and 65537 - 65536
    // leaves 1.
    QTest::newRow("radix and 16-bit forms that read 1 to 4")
        << QByteArray("N\nq;a;b;c;d;002\nq;a;b;c;d;4d\nq;a;b;c;d;3h\nq;a;b;c;d;10B\n"
                      "q;a;b;c;d;65537\nq;a;b;c;d;2o\n")
        << 6;
    // Quotes around a whole field are accepted when the text inside has neither doubled quotes nor
    // a semicolon; those two forms are reported in mistakes_data.
    QTest::newRow("quotes meant as quotes")
        << QByteArray("N\nKto napísal \"Hamleta\"?;Shakespeare;\"Goethe\";Hviezdoslav;Dante;1\n"
                      "\"Hamlet\";a;b;c;d;2\n")
        << 2;
    QTest::newRow("fields beyond the sixth") << QByteArray("N\nq;a;b;c;d;1;poznámka;ďalšia\n") << 1;
    // The line already splits into six fields at its semicolons, so decimal commas must not be
    // mistaken for separators.
    QTest::newRow("commas in the texts")
        << QByteArray("N\nKoľko je 1,5 + 1,5?;2,5;3;3,5;4;2\n") << 1;
    // Unicode treats U+037E as equivalent to the semicolon, and normalizing the text would turn it
    // into one. The question would then split in two and lose its place for the number.
    QTest::newRow("U+037E for a semicolon")
        << QByteArray("N\nKtorý znak je \xCD\xBE?;bodkočiarka;čiarka;bodka;pomlčka;1\n") << 1;
}

void TestQuestionCheck::validSets()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, questions);

    const QuestionCheck::Report report = check(bytes);
    // The messages are printed on failure, so a set wrongly refused shows the reason at once.
    QVERIFY2(report.tickable(), qPrintable(problemLines(report).join('\n')));
    QVERIFY(report.problems.isEmpty());
    QCOMPARE(report.questions, questions);
    QCOMPARE(report.playable, questions);
}

void TestQuestionCheck::sampleSets()
{
    // BZUK_SAMPLE_DATA has to be defined by the build as a string literal, since QStringLiteral
    // takes nothing else.
    const QDir dir(QStringLiteral(BZUK_SAMPLE_DATA));
    const QStringList files = dir.entryList({QStringLiteral("question_*.csv")}, QDir::Files);
    // Without this lower bound an empty or wrong directory would skip the loop and the test would
    // pass having checked nothing.
    QVERIFY(files.size() >= 4);
    for (const QString &file : files) {
        QuestionLines lines;
        QString error;
        QCOMPARE(QuestionFile::read(dir.filePath(file), lines, error),
                 QuestionFile::ReadResult::Read);
        const QuestionCheck::Report report = QuestionCheck::checkSet(lines);
        QVERIFY2(report.tickable(), qPrintable(file + problemLines(report).join('\n')));
        QCOMPARE(report.playable, lines.size() - 1);
    }
}

void TestQuestionCheck::lineStates_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<LineState>("state");

    QTest::newRow("question") << QByteArray("q;a;b;c;d;4") << LineState::Playable;
    QTest::newRow("empty") << QByteArray() << LineState::Blank;
    QTest::newRow("separators") << QByteArray(";;;;;") << LineState::Blank;
    QTest::newRow("blanks and separators") << QByteArray(" ; \t;;") << LineState::Blank;
    // Blank text in the question field does not make the line blank once other fields are filled.
    // It is a question without text, so it is unplayable.
    QTest::newRow("a space as question") << QByteArray(" ;a;b;c;d;1") << LineState::Unplayable;
    // One filled field is enough to take the line out of the blank state, even when it is only the
    // number.
    QTest::newRow("only the number") << QByteArray(";;;;;1") << LineState::Unplayable;
    // C0 AF is a two-byte form of the slash, which UTF-8 allows only as a single byte.
    QTest::newRow("overlong UTF-8") << QByteArray("q;\xC0\xAF;b;c;d;1") << LineState::Unplayable;
    // These three bytes would decode to U+D800, a surrogate, which is not valid in UTF-8.
    QTest::newRow("UTF-8 surrogate")
        << QByteArray("q;\xED\xA0\x80;b;c;d;1") << LineState::Unplayable;
    // C5 opens a two-byte sequence, but a semicolon follows in place of the second byte.
    QTest::newRow("cut UTF-8") << QByteArray("q;a;b;c;d\xC5;1") << LineState::Unplayable;
    // The bytes encode U+1F41D, so characters outside the 16-bit range must be accepted.
    QTest::newRow("four-byte UTF-8")
        << QByteArray("q \xF0\x9F\x90\x9D;a;b;c;d;1") << LineState::Playable;
    // The bytes would decode to 0x110000, one past the last code point.
    QTest::newRow("above U+10FFFF")
        << QByteArray("q \xF4\x90\x80\x80;a;b;c;d;1") << LineState::Unplayable;
    // The state tells only whether the line can be played. checkSet reports this kind of quoting
    // separately and then refuses the set.
    QTest::newRow("quoted, played with its quotes")
        << QByteArray("\"a \"\"b\"\"\";a;b;c;d;1") << LineState::Playable;
}

void TestQuestionCheck::lineStates()
{
    QFETCH(QByteArray, line);
    QFETCH(LineState, state);
    QCOMPARE(QuestionCheck::lineState(line), state);
}

void TestQuestionCheck::headerRows_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("header");

    QTest::newRow("Slovak") << QStringList{"Otázka",    "Odpoveď A", "Odpoveď B",
                                           "Odpoveď C", "Odpoveď D", "Správna odpoveď"}
                            << true;
    // Neither case nor accents matter, and the answer columns may be numbered as well as lettered.
    QTest::newRow("without accents, numbers")
        << QStringList{"otazka", "odpoved 1", "odpoved 2", "odpoved 3", "odpoved 4", "spravna"}
        << true;
    QTest::newRow("letters only") << QStringList{"Otázka", "A", "B", "C", "D", "Správna"} << true;
    QTest::newRow("English") << QStringList{"Question", "Answer 1", "Answer 2",
                                            "Answer 3", "Answer 4", "Correct"}
                             << true;
    // The first column name alone is not enough; here the answer columns hold ordinary text.
    QTest::newRow("only the first") << QStringList{"Otázka", "x", "y", "z", "w", "1"} << false;
    // The other five columns match, but the first has to be a header word by itself and not a name
    // that merely starts like one.
    QTest::newRow("a set's name") << QStringList{"Otázky z dejepisu", "Odpoveď 1", "Odpoveď 2",
                                                 "Odpoveď 3",         "Odpoveď 4", "Správna"}
                                  << false;
    QTest::newRow("a question about questions")
        << QStringList{"Otázka pre vás: koľko?", "1", "2", "3", "4", "2"} << false;
}

void TestQuestionCheck::headerRows()
{
    QFETCH(QStringList, fields);
    QFETCH(bool, header);
    QCOMPARE(QuestionCheck::isHeaderRow(fields), header);
}

void TestQuestionCheck::manyMistakesListedInPart()
{
    QByteArray bytes = "N\n";
    // i % 6 runs through 0 to 5, 5000 times each. The values 1 to 4 give 20000 playable questions;
    // 0 and 5 give the 10000 mistakes.
    for (int i = 0; i < 30000; ++i)
        bytes += "q;a;b;c;d;" + QByteArray::number(i % 6) + "\n";
    const QuestionCheck::Report report = check(bytes);
    QCOMPARE(report.questions, 30000);
    QCOMPARE(report.playable, 20000);
    // problemCount goes on counting after the list of problems has stopped growing at MaxListed,
    // so the true total stays known.
    QCOMPARE(report.problemCount, 10000);
    QCOMPARE(report.problems.size(), QuestionCheck::MaxListed);
    QCOMPARE(report.problems.first().line, 1); // value 0
    QCOMPARE(report.problems.at(1).line, 6);   // value 5
}

QTEST_GUILESS_MAIN(TestQuestionCheck)
#include "tst_questioncheck.moc"
