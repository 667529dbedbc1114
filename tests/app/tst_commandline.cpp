/*
 * Checks the command line at two levels. Some tests call CommandLine in this process with made-up
 * arguments; the others start the built program at BZUKII_PATH through runProgram and judge its
 * exit code, its two output streams and the files it leaves. The rows come from the _data
 * functions, and each row's columns are fetched by name in the test of the same name. An import is
 * checked twice: its file must match byte for byte what QuestionImport gives here for the same
 * input, and the right answers read back from it must be those of the row.
 */
#include "app/commandline.h"

#include "app/workingfolder.h"
#include "questionimport/questionimport.h"
#include "questionimport/ziparchive.h"
#include "tests/questionimport/ziptesting.h"

#include <QBuffer>
#include <QProcess>
#include <QtTest>

// The command line: the folder it asks for, its mistakes, and the help, the
// version and an import, which the program answers without a display.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls a slot ending in _data first and then runs its partner once for each row. The
    // two are matched by name alone, so they must be renamed together.
    void folderAsked_data();
    void folderAsked();
    void mistakes_data();
    void mistakes();
    void textOnly_data();
    void textOnly();
    void helpNamesTheOptions();
    void theProgramAnswers_data();
    void theProgramAnswers();
    void theProgramImports_data();
    void theProgramImports();
};

namespace {
// Takes the place of argv[0] ahead of a row's arguments, so the rows list just what the user
// types.
const QString Program = QStringLiteral("bzukii");

// What a run of the program leaves behind. Check normalExit first: after a crash or a timeout the
// exit code says nothing.
struct Finished
{
    bool normalExit = false;
    int exitCode = -1;
    QString out;
    QString err;
};

// The program run to its end in folder. Its output is UTF-8 on every system:
// the 8-bit code page of Windows lacks letters of the Slovak texts.
Finished runProgram(const QProcessEnvironment &env, const QString &folder,
                    const QStringList &arguments)
{
    // Lives just for this call. If the program is still running after the wait, the destructor
    // kills it, so a hung run does not outlast its test.
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(folder);
    // The arguments go over as a list with no shell between, so spaces and quotes in them arrive
    // unchanged.
    program.start(QStringLiteral(BZUKII_PATH), arguments);
    Finished finished;
    // False if the program did not start, ran longer than 60 seconds or crashed. The wait must
    // come before the reads below, which would otherwise get just the output that had arrived so
    // far.
    finished.normalExit =
        program.waitForFinished(60000) && program.exitStatus() == QProcess::NormalExit;
    finished.exitCode = program.exitCode();
    finished.out = QString::fromUtf8(program.readAllStandardOutput());
    finished.err = QString::fromUtf8(program.readAllStandardError());
    return finished;
}
} // namespace

// The user's folder differs from machine to machine, so the rows hold a marker for it that the
// test replaces.
void TestCommandLine::folderAsked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("folder"); // <user> for the user's folder
    QTest::newRow("none: the current folder") << QStringList() << "";
    QTest::newRow("--user-folder") << QStringList{"--user-folder"} << "<user>";
    QTest::newRow("-u") << QStringList{"-u"} << "<user>";
    QTest::newRow("--folder") << QStringList{"--folder", "/srv/kviz"} << "/srv/kviz";
    QTest::newRow("--folder=") << QStringList{"--folder=/srv/kviz"} << "/srv/kviz";
    // A relative folder is expected back as typed, space included, and not made absolute.
    QTest::newRow("-f, relative") << QStringList{"-f", "sutaz 2"} << "sutaz 2";
    // The option takes the next argument whatever it looks like. Read as an option, -u here would
    // ask for the user's folder and leave -f without its value.
    QTest::newRow("a folder named like an option") << QStringList{"-f", "-u"} << "-u";
    QTest::newRow("an import into a folder")
        << QStringList{"--import", "otazky.csv", "-f", "/srv/kviz"} << "/srv/kviz";
}

void TestCommandLine::folderAsked()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, folder);
    if (folder == "<user>")
        folder = WorkingFolder::userFolder();

    CommandLine line;
    QVERIFY2(line.parse(QStringList{Program} + arguments), qPrintable(line.errorText()));
    QCOMPARE(line.folder(), folder);
    // The expected name is fixed and the option is looked for as an argument of its own. A new row
    // with an import must therefore name otazky.csv and write it as two arguments, not with an
    // equals sign.
    QCOMPARE(line.importFile(),
             arguments.contains("--import") ? QStringLiteral("otazky.csv") : QString());
    QVERIFY(!line.helpAsked());
    QVERIFY(!line.versionAsked());
}

// Two kinds of message meet here. The station's own are Slovak, while those of Qt's parser are
// English because this process installs no translation; theProgramAnswers expects the latter in
// Slovak from the built program.
void TestCommandLine::mistakes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("both folders") << QStringList{"--user-folder", "--folder", "x"}
                                  << "Voľby --user-folder a --folder sa nedajú použiť spolu.";
    // The message names the long form of the option although the row uses the short one.
    QTest::newRow("two folders") << QStringList{"-f", "x", "-f", "y"}
                                 << "Voľba --folder môže byť zadaná len raz.";
    // With the equals sign the option has a value, an empty one, so this is a different mistake
    // from the next row, where the value is missing altogether.
    QTest::newRow("an empty folder name")
        << QStringList{"--folder="} << "Voľba --folder potrebuje názov priečinka.";
    QTest::newRow("no folder name") << QStringList{"--folder"} << "Missing value after '--folder'.";
    QTest::newRow("a stray argument")
        << QStringList{"question_a.csv"} << "Nadbytočný argument: question_a.csv";
    QTest::newRow("an unknown option")
        << QStringList{"--fullscreen"} << "Unknown option 'fullscreen'.";
    QTest::newRow("an import without its file")
        << QStringList{"--import"} << "Missing value after '--import'.";
    QTest::newRow("an import of an empty name")
        << QStringList{"--import="} << "Voľba --import potrebuje názov súboru.";
    QTest::newRow("two imports") << QStringList{"--import", "a", "--import", "b"}
                                 << "Voľba --import môže byť zadaná len raz.";
}

void TestCommandLine::mistakes()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    CommandLine line;
    QVERIFY(!line.parse(QStringList{Program} + arguments));
    QCOMPARE(line.errorText(), error);
}

// Qt's own options are still on the command line when this is asked, and
// must not be taken for the help or the version.
void TestCommandLine::textOnly_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("textOnly");
    QTest::newRow("none") << QStringList() << false;
    QTest::newRow("--help") << QStringList{"--help"} << true;
    QTest::newRow("-h") << QStringList{"-h"} << true;
    QTest::newRow("--version") << QStringList{"--version"} << true;
    QTest::newRow("-v") << QStringList{"-v"} << true;
    QTest::newRow("after a folder") << QStringList{"-u", "--help"} << true;
    QTest::newRow("after Qt's platform") << QStringList{"-platform", "offscreen", "-v"} << true;
    // Read letter by letter as bundled short options, -stylesheet would contain -h, and -reverse
    // in the next row -v. Neither may count as asking for text.
    QTest::newRow("Qt's -stylesheet") << QStringList{"-stylesheet", "a.qss"} << false;
    QTest::newRow("Qt's -reverse") << QStringList{"-reverse"} << false;
    // The second argument is the value of --folder, so no help is asked for and the window is
    // needed.
    QTest::newRow("a folder named --help") << QStringList{"--folder", "--help"} << false;
    // An import counts as text too: it does its work and reports without a window.
    QTest::newRow("an import") << QStringList{"--import", "a.csv"} << true;
    QTest::newRow("an import in a folder") << QStringList{"-u", "--import=a.csv"} << true;
}

void TestCommandLine::textOnly()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, textOnly);
    // Owns the characters that argv points into, so it must outlive argv and stay unchanged once
    // the pointers are taken. That is why the list is filled completely first.
    QList<QByteArray> bytes{Program.toLocal8Bit()};
    for (const QString &argument : arguments)
        bytes.append(argument.toLocal8Bit());
    QList<char *> argv;
    for (QByteArray &argument : bytes)
        argv.append(argument.data());
    QCOMPARE(CommandLine::needsNoWindow(int(argv.size()), argv.data()), textOnly);
}

// The help is asked of a fresh object, with no parse before it. The texts are looked for anywhere
// in it, so their order and the layout may change freely.
void TestCommandLine::helpNamesTheOptions()
{
    const QString help = CommandLine().helpText();
    for (const char *text :
         {"-u, --user-folder", "-f, --folder <priečinok>", "--import <súbor>", "-h, --help",
          "-v, --version", "Bez volieb pracuje v aktuálnom priečinku"})
        QVERIFY2(help.contains(QString::fromUtf8(text)), text);
}

// Exit code 0 goes with an answer on the standard output, and 2 with a mistake in the arguments,
// told on the standard error alone after the program's name.
void TestCommandLine::theProgramAnswers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // the start of the standard output, empty for none
    QTest::addColumn<QString>("err"); // the standard error, whole
    // Qt's own texts of the help in Slovak, like the station's.
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Použitie: "
                            << "";
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "BzukII 2.0.0.0\n"
                               << "";
    QTest::newRow("an unknown option") << QStringList{"--bogus"} << 2 << ""
                                       << "BzukII: Neznáma voľba „bogus“.\n";
    QTest::newRow("both folders")
        << QStringList{"-u", "-f", "x"} << 2 << ""
        << "BzukII: Voľby --user-folder a --folder sa nedajú použiť spolu.\n";
    QTest::newRow("an import without its file") << QStringList{"--import"} << 2 << ""
                                                << "BzukII: Za voľbou „--import“ chýba hodnota.\n";
    QTest::newRow("an import and a stray argument")
        << QStringList{"--import", "a.csv", "b.csv"} << 2 << ""
        << "BzukII: Nadbytočný argument: b.csv\n";
}

// The built program with no display at all: the help and the version come
// without one, and a mistake is reported on Qt's offscreen platform before
// any window or folder is made.
void TestCommandLine::theProgramAnswers()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Taking away WAYLAND_DISPLAY is not enough: a Wayland client then tries the default socket in
    // the runtime folder. An empty folder of the test's own leaves it nothing to find.
    const QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    if (exitCode != 0)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Serves as the home folder and as the current folder of the run, so a file made in either
    // place shows up in the last check.
    const QTemporaryDir home;
    QVERIFY(home.isValid());
    env.insert(QStringLiteral("HOME"), home.path());

    const Finished program = runProgram(env, home.path(), arguments);
    QVERIFY(program.normalExit);
    const QString &stdOut = program.out;
    const QString &stdErr = program.err;
    // An empty expectation needs a comparison of its own, since any text starts with an empty
    // string.
    if (out.isEmpty())
        QCOMPARE(stdOut, QString());
    else
        QVERIFY2(stdOut.startsWith(out), qPrintable(stdOut));
    if (arguments == QStringList{"--help"}) {
        for (const char *text :
             {"Voľby:", "Zobrazí pomoc k voľbám príkazového riadka.", "Zobrazí verziu programu."})
            QVERIFY2(stdOut.contains(QString::fromUtf8(text)), text);
    }
    QCOMPARE(stdErr, err);
    QCOMPARE(program.exitCode, exitCode);
    // Nothing was made in the home folder.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

namespace {

// A classroom quiz site's template as a spreadsheet saves it: instructions
// above the header, numbers in column A, the time and the correct answer
// as 1 to 4 after the answers.
QByteArray quizTemplate()
{
    // Builds the smallest workbook the import needs: a workbook part, its relationships and one
    // sheet.
    const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
    // A text cell with its text inside the sheet itself, so that the archive needs no table of
    // shared strings.
    const auto s = [](const char *ref, const char *text) {
        return "<c r=\"" + QByteArray(ref) + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
    };
    // A number cell, its value written without a type as spreadsheets do.
    const auto n = [](const char *ref, const char *value) {
        return "<c r=\"" + QByteArray(ref) + "\"><v>" + value + "</v></c>";
    };
    // Rows 2 to 7 are simply left out, so the header is found at row 8 and the questions follow in
    // 9 and 10. The correct answer is in column H: the 2 in H9 means the second answer, D9, Dunaj;
    // the 2 in H10 means D10, the number 8.
    const QByteArray sheet =
        "<worksheet " + ns + "><sheetData><row r=\"1\">" + s("B1", "Quiz template") +
        "</row><row r=\"8\">" + s("B8", "Question - max 120 characters") +
        s("C8", "Answer 1 - max 75 characters") + s("D8", "Answer 2 - max 75 characters") +
        s("E8", "Answer 3 - max 75 characters") + s("F8", "Answer 4 - max 75 characters") +
        s("G8", "Time limit (sec)") + s("H8", "Correct answer(s) - choose at least one") +
        "</row><row r=\"9\">" + n("A9", "1") + s("B9", "Ktorá rieka tečie Bratislavou?") +
        s("C9", "Váh") + s("D9", "Dunaj") + s("E9", "Hron") + s("F9", "Nitra") + n("G9", "20") +
        n("H9", "2") + "</row><row r=\"10\">" + n("A10", "2") + s("B10", "Koľko nôh má pavúk?") +
        n("C10", "6") + n("D10", "8") + n("E10", "10") + n("F10", "12") + n("G10", "20") +
        n("H10", "2") + "</row></sheetData></worksheet>";
    // The sheet is reached in steps that must agree: the workbook gives the sheet the id rId1, and
    // the relationships lead that id to a target relative to the xl folder. The sheet's name comes
    // back in the report line that the row expects.
    return zip(
        {{"xl/workbook.xml", "<workbook " + ns +
                                 " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                                 "relationships\"><sheets><sheet name=\"Kvíz\" sheetId=\"1\" "
                                 "r:id=\"rId1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
          "</Relationships>"},
         {"xl/worksheets/sheet1.xml", sheet}});
}

// A Moodle export of two questions under a category. The category's last part, Zemepis, gives the
// set its name: the row expects question_zemepis.csv although the file is called export.xml.
QByteArray moodleXml()
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n"
                     "<question type=\"category\"><category><text>$course$/top/Zemepis</text>"
                     "</category></question>\n";
    // Index 0 is the question and 1 to 4 its answers, the right one first; the loop below gives
    // that one the fraction 100 and the others 0.
    const char *questions[][5] = {
        {"Ktorá rieka tečie Bratislavou?", "Dunaj", "Váh", "Hron", "Nitra"},
        {"Najvyšší vrch Slovenska?", "Gerlachovský štít", "Kriváň", "Rysy", "Ďumbier"}};
    for (const auto &q : questions) {
        // The question is HTML inside CDATA, so its paragraph tags reach the import as plain
        // characters and not as XML elements.
        xml += "<question type=\"multichoice\"><questiontext format=\"html\"><text><![CDATA[<p>" +
               QByteArray(q[0]) + "</p>]]></text></questiontext>";
        for (int k = 1; k <= 4; ++k)
            xml += "<answer fraction=\"" + QByteArray(k == 1 ? "100" : "0") +
                   "\" format=\"html\"><text>" + q[k] + "</text></answer>";
        xml += "</question>\n";
    }
    return xml + "</quiz>\n";
}

} // namespace

// Exit code 0 means that a set was written and 1 that none was. A row with an empty written column
// ends its test after the check that no set appeared.
void TestCommandLine::theProgramImports_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("inFolder"); // with --folder, else in the current folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("written");     // the set's file; empty for none
    QTest::addColumn<QStringList>("correct"); // each question's right answer, in order
    QTest::addColumn<QString>("out");         // a line the report has
    QTest::addColumn<QString>("err");         // the start of the standard error

    QTest::newRow("a five-answer row")
        << "Matematika.csv"
        << QByteArray("Matematika\nKoľko je 2 + 2?;3;4;5;6;1;2\nKoľko je 1 + 1?;1;2;3;4;2\n"
                      "Koľko je 3 + 3?;5;6;7;8;2\n")
        << false << 0 << "question_matematika.csv" << QStringList{"2", "6"}
        << "  riadok 2: má 7 stĺpcov, otázka má 6: otázku, 4 odpovede a správnu odpoveď; "
           "stanica hrá len otázky so štyrmi odpoveďami — „Koľko je 2 + 2?;3;4;5;6;1;2“"
        << "";
    // The right answer may be a number or a letter: 2 and B both mean the second answer, here 8
    // and 6.
    QTest::newRow("a numbered sheet, into a folder")
        << "hmyz.csv"
        << QByteArray("Č.;Otázka;A;B;C;D;Správna\n1;Koľko nôh má pavúk?;6;8;10;12;2\n"
                      "2;Koľko nôh má mucha?;4;6;8;10;B\n")
        << true << 0 << "question_hmyz.csv" << QStringList{"8", "6"} << "otázok: 2, odmietnutých: 0"
        << "";
    // The commas of a question table are there, but the columns are names and marks. The file is
    // refused as a whole and no set is written.
    QTest::newRow("a grade book")
        << "znamky.csv"
        << QByteArray("Meno;Priezvisko;Trieda;Slovenčina;Matematika;Dejepis\n"
                      "Ján;Novák;5.A;1;2;3\nEva;Malá;5.A;2;1;4\nPeter;Veľký;5.B;3;4;2\n")
        << false << 1 << "" << QStringList() << "otázok: 0, odmietnutých: 1"
        << "Nič sa neimportuje: súbor vyzerá ako tabuľka so stĺpcami „Meno“";
    QTest::newRow("Moodle XML") << "export.xml" << moodleXml() << false << 0
                                << "question_zemepis.csv"
                                << QStringList{"Dunaj", "Gerlachovský štít"}
                                << "rozpoznané: Moodle XML, kódovanie UTF-8"
                                << "";
    QTest::newRow("a classroom quiz template")
        << "kviz.xlsx" << quizTemplate() << true << 0 << "question_kviz.csv"
        << QStringList{"Dunaj", "8"} << "rozpoznané: zošit Excel (.xlsx), hárok „Kvíz“"
        << "";
    // An empty file name tells the test to create no source file and to ask for one that does not
    // exist.
    QTest::newRow("a missing file") << "" << QByteArray() << false << 1 << "" << QStringList() << ""
                                    << "Súbor ";
}

// The built program imports without a display: no DISPLAY, no platform.
void TestCommandLine::theProgramImports()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, inFolder);
    QFETCH(int, exitCode);
    QFETCH(QString, written);
    QFETCH(QStringList, correct);
    QFETCH(QString, out);
    QFETCH(QString, err);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    const QTemporaryDir home;
    QVERIFY(home.isValid());
    env.insert(QStringLiteral("HOME"), home.path());
    const QDir here(home.path());
    const QString source = here.filePath(fileName.isEmpty() ? QStringLiteral("nie.csv") : fileName);
    if (!fileName.isEmpty()) {
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // The bare name is given although the set may go elsewhere. With --folder the source still
    // lies where the program was started, so its name must be resolved there and not in kviz.
    QStringList arguments{QStringLiteral("--import"), QFileInfo(source).fileName()};
    // Where the set is expected: the new folder kviz or the current folder itself.
    const QDir folder(inFolder ? here.filePath(QStringLiteral("kviz")) : here.path());
    if (inFolder)
        arguments << QStringLiteral("--folder") << QStringLiteral("kviz");

    const Finished program = runProgram(env, home.path(), arguments);
    QVERIFY(program.normalExit);
    const QString &stdOut = program.out;
    const QString &stdErr = program.err;
    QVERIFY2(stdOut.split(QLatin1Char('\n')).contains(out) || out.isEmpty() || stdOut.contains(out),
             qPrintable(stdOut));
    // With nothing expected, the standard error must be empty; otherwise its start is enough,
    // since the rest may hold a path that differs from run to run.
    QVERIFY2(err.isEmpty() ? stdErr.isEmpty() : stdErr.startsWith(err), qPrintable(stdErr));
    QCOMPARE(program.exitCode, exitCode);

    // For an import into the current folder this lists what really lies there, so a second set, or
    // one left by a refused import, fails the comparison below.
    QStringList sets = folder.entryList({QStringLiteral("question_*.csv")}, QDir::Files);
    if (inFolder) {
        // The folder was made and given the samples, as for the window;
        // the sample sets are not the import's.
        sets = QStringList(written.isEmpty() ? QStringList() : QStringList{written});
        QVERIFY(QFile::exists(folder.filePath(written)) || written.isEmpty());
    }
    QCOMPARE(sets, written.isEmpty() ? QStringList() : QStringList{written});
    if (written.isEmpty())
        return;
    QFile file(folder.filePath(written));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray set = file.readAll();
    // Exactly what the dialog writes for the file as it reads it.
    const QuestionImport::Result result = QuestionImport::fromBytes(
        bytes, source, QuestionImport::Format::Automatic, &ZipArchive::open);
    // The two results come from separate processes, so any shuffling of the answers must give the
    // same order for the same input. The source path is passed as well because the title can
    // depend on the file's name.
    QCOMPARE(set, QuestionSetFile::bytes(
                      result.title,
                      QuestionImport::entries(result, QuestionImport::shuffledByDefault(result))));
    // Collects the right answers as text and not by number, so that the row holds even where
    // shuffling has moved them.
    QStringList rights;
    const QList<QByteArray> lines = set.mid(3).split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        // Trimming takes off a carriage return, which would otherwise cling to the last field.
        const QList<QByteArray> fields = lines.at(i).trimmed().split(';');
        // A question line is the question, four answers and the number of the right one, which is
        // also that answer's index in the line: with 5;6;7;8 after the question and 2 at the end,
        // field 2 is 6. The empty piece after the last line break has one field and is passed
        // over.
        if (fields.size() == 6)
            rights << QString::fromUtf8(fields.at(fields.at(5).toInt()));
    }
    QCOMPARE(rights, correct);
}

// Runs the tests under a QCoreApplication, so this test program needs no display either.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
