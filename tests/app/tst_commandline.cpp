/*
 * Tests the command line from inside and from outside: directly, through CommandLine's parse(),
 * asksForTextOnly() and helpText(), and by running the built program as a child process and
 * comparing its output and exit code. Qt Test runs a function once for each row of its _data
 * partner, and QFETCH picks up that row's columns by name. The outside test takes the program's
 * path from the BZUKII_PATH macro, so the program has to be built before this test runs.
 */
#include "app/commandline.h"

#include "app/workingfolder.h"

#include <QProcess>
#include <QtTest>

// The command line: the folder it asks for, its mistakes, and the help and
// version, which the program answers without a display.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots by name and pairs folderAsked with folderAsked_data, so a test and
    // its data function have to be renamed together.
    void folderAsked_data();
    void folderAsked();
    void mistakes_data();
    void mistakes();
    void textOnly_data();
    void textOnly();
    void helpNamesTheOptions();
    void theProgramAnswers_data();
    void theProgramAnswers();
};

namespace {
// Goes in front of the arguments, at the place where a command line holds the program's own name.
const QString Program = QStringLiteral("bzukii");
}

void TestCommandLine::folderAsked_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("folder"); // <user> for the user's folder
    QTest::newRow("none: the current folder") << QStringList() << "";
    QTest::newRow("--user-folder") << QStringList{"--user-folder"} << "<user>";
    QTest::newRow("-u") << QStringList{"-u"} << "<user>";
    QTest::newRow("--folder") << QStringList{"--folder", "/srv/kviz"} << "/srv/kviz";
    QTest::newRow("--folder=") << QStringList{"--folder=/srv/kviz"} << "/srv/kviz";
    QTest::newRow("-f, relative") << QStringList{"-f", "sutaz 2"} << "sutaz 2";
    // What follows -f is a value even if it looks like an option: the folder is "-u", not the
    // user's folder.
    QTest::newRow("a folder named like an option") << QStringList{"-f", "-u"} << "-u";
}

void TestCommandLine::folderAsked()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, folder);
    // The user's folder depends on who runs the test, so the row holds a marker that is replaced
    // at run time.
    if (folder == "<user>")
        folder = WorkingFolder::userFolder();

    CommandLine line;
    QVERIFY2(line.parse(QStringList{Program} + arguments), qPrintable(line.errorText()));
    QCOMPARE(line.folder(), folder);
    // No row asks for the help or the version, so both must stay false, also where a folder is
    // given.
    QVERIFY(!line.helpAsked());
    QVERIFY(!line.versionAsked());
}

void TestCommandLine::mistakes_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("both folders") << QStringList{"--user-folder", "--folder", "x"}
                                  << "Voľby --user-folder a --folder sa nedajú použiť spolu.";
    QTest::newRow("two folders") << QStringList{"-f", "x", "-f", "y"}
                                 << "Voľba --folder môže byť zadaná len raz.";
    // An equals sign with nothing after it gives an empty value, while the next row gives no value
    // at all; the two have different messages.
    QTest::newRow("an empty folder name")
        << QStringList{"--folder="} << "Voľba --folder potrebuje názov priečinka.";
    // The English messages are the wording of Qt's own command line parser, untranslated. As the
    // whole text is compared, a loaded translation or a new wording in Qt would fail these rows.
    QTest::newRow("no folder name") << QStringList{"--folder"} << "Missing value after '--folder'.";
    QTest::newRow("a stray argument")
        << QStringList{"question_a.csv"} << "Nadbytočný argument: question_a.csv";
    QTest::newRow("an unknown option")
        << QStringList{"--fullscreen"} << "Unknown option 'fullscreen'.";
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
    // The value of -platform stands between it and -v, so the search has to get past "offscreen"
    // and still find the version option.
    QTest::newRow("after Qt's platform") << QStringList{"-platform", "offscreen", "-v"} << true;
    // Read as a bundle of one-letter options, -stylesheet would contain an h and -reverse a v;
    // neither may count as the help or the version.
    QTest::newRow("Qt's -stylesheet") << QStringList{"-stylesheet", "a.qss"} << false;
    QTest::newRow("Qt's -reverse") << QStringList{"-reverse"} << false;
    // Here --help is the folder's name, as it follows an option that takes a value.
    QTest::newRow("a folder named --help") << QStringList{"--folder", "--help"} << false;
}

void TestCommandLine::textOnly()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, textOnly);
    // Owns the text that argv points into, so it has to outlive the call below.
    QList<QByteArray> bytes{Program.toLocal8Bit()};
    for (const QString &argument : arguments)
        bytes.append(argument.toLocal8Bit());
    // Unlike main()'s argv this one has no closing null pointer; the count passed along marks its
    // end.
    QList<char *> argv;
    for (QByteArray &argument : bytes)
        argv.append(argument.data());
    // Called without a CommandLine object, and so before any parse().
    QCOMPARE(CommandLine::asksForTextOnly(int(argv.size()), argv.data()), textOnly);
}

void TestCommandLine::helpNamesTheOptions()
{
    // The help text needs no parse() before it.
    const QString help = CommandLine().helpText();
    for (const char *text : {"-u, --user-folder", "-f, --folder <priečinok>", "-h, --help",
                             "-v, --version", "Bez volieb pracuje v aktuálnom priečinku"})
        QVERIFY2(help.contains(QString::fromUtf8(text)), text);
}

void TestCommandLine::theProgramAnswers_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out"); // the start of the standard output, empty for none
    QTest::addColumn<QString>("err"); // the standard error, whole
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: "
                            << "";
    // The number is compared with the line break after it, so this row has to follow a change of
    // the program's version.
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "BzukII 2.0.0.0\n"
                               << "";
    QTest::newRow("an unknown option") << QStringList{"--bogus"} << 1 << ""
                                       << "BzukII: Unknown option 'bogus'.\n";
    QTest::newRow("both folders")
        << QStringList{"-u", "-f", "x"} << 1 << ""
        << "BzukII: Voľby --user-folder a --folder sa nedajú použiť spolu.\n";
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
    // A display or platform inherited from the test's own environment would let the help and
    // version rows pass even if the program needed one.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Wayland clients look for a default socket in this folder even without WAYLAND_DISPLAY, so
    // the program gets an empty one.
    const QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    // The expected exit code picks the platform: rows with 1 run offscreen, rows with 0 get no
    // platform at all.
    if (exitCode != 0)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Separate from the runtime folder, so that files made there do not disturb the check for an
    // empty home at the end.
    const QTemporaryDir home;
    QVERIFY(home.isValid());
    env.insert(QStringLiteral("HOME"), home.path());

    QProcess program;
    program.setProcessEnvironment(env);
    // A relative folder such as "x" would be made here, where the last check would see it.
    program.setWorkingDirectory(home.path());
    program.start(QStringLiteral(BZUKII_PATH), arguments);
    // Also fails if the program could not be started; otherwise it has a minute to finish.
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    // UTF-8 on every system: the 8-bit code page of Windows lacks letters of
    // the Slovak texts.
    const QString stdOut = QString::fromUtf8(program.readAllStandardOutput());
    const QString stdErr = QString::fromUtf8(program.readAllStandardError());
    // startsWith() accepts an empty text against anything, so "no output" needs a comparison of
    // its own.
    if (out.isEmpty())
        QCOMPARE(stdOut, QString());
    else
        QVERIFY2(stdOut.startsWith(out), qPrintable(stdOut));
    QCOMPARE(stdErr, err);
    QCOMPARE(program.exitCode(), exitCode);
    // Nothing was made in the home folder.
    QCOMPARE(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList());
}

// Runs under a QCoreApplication, so the test itself needs no display either.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
