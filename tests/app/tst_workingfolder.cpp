/*
 * Calls WorkingFolder::enter with folders in various states and checks three things: which folder
 * is current afterwards, what it contains, and which problems are reported. The samples are
 * written once into a scratch folder, and the tests that need a folder make their own below the
 * same scratch folder. Since enter changes the current folder of the whole process, the old one is
 * restored before and after each test. The last test goes further and starts a real window in a
 * freshly filled folder.
 */
#include "app/workingfolder.h"

#include "app/pages/boardpanel.h"
#include "app/pages/questionsetspanel.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "tests/contestants/scratchfs.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

// The working folder: the choice on the command line is made current, a new
// folder gets the samples once, and nothing there is ever overwritten.
class TestWorkingFolder : public QObject
{
    Q_OBJECT

private:
    // The samples of these tests: two question sets, a sound, and a file
    // that is no sample.
    static const QMap<QString, QByteArray> &samples()
    {
        // Doubles as the expected content of a filled folder, so tests compare whole maps and
        // notice missing, changed and extra files at once. The sound has 3000 bytes so that it
        // does not fit into the room the full disk case leaves.
        static const QMap<QString, QByteArray> files = {
            {QStringLiteral("question_a.csv"), "A\nOtázka?;1;2;3;4;1\n"},
            {QStringLiteral("question_b.csv"), "B\nInáotázka?;1;2;3;4;2\n"},
            {QStringLiteral("click.wav"), QByteArray(3000, 'w')},
        };
        return files;
    }

    // Replaces whatever the file held. A short write counts as failure too.
    static bool write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    // A file that cannot be opened gives a text no sample has, so it is not mistaken for an empty
    // file.
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    // Every entry of folder, hidden ones too, with the content of files.
    static QMap<QString, QByteArray> contents(const QString &folder)
    {
        QMap<QString, QByteArray> all;
        // System is needed for links to nowhere: on Unix, Qt lists them only with that flag.
        // isFile() follows links, so a link to a file shows the target's content, while a dangling
        // one counts as not a file.
        const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries)
            all.insert(entry.fileName(),
                       entry.isFile() ? read(entry.filePath()) : QByteArray("<not a file>"));
        return all;
    }
    // The entries of folder but the marker, which must be there.
    static QMap<QString, QByteArray> marked(const QString &folder)
    {
        // The marker is taken out so that the rest can be compared with samples() directly. When
        // it is missing, an entry is put in that no expected map has, and the comparison fails
        // with a name that tells why.
        QMap<QString, QByteArray> all = contents(folder);
        if (!all.remove(WorkingFolder::markerName()))
            all.insert(QStringLiteral("<no marker>"), QByteArray());
        return all;
    }

    // Holds everything the tests write and is deleted with the test object.
    QTemporaryDir m_scratch;
    QString m_samples;
    QString m_oldCurrent;

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartCopiesTheSamples_data();
    void firstStartCopiesTheSamples();
    void nothingIsOverwritten_data();
    void nothingIsOverwritten();
    void laterStartsCopyNothing();
    void anUnfinishedCopyIsCompleted();
    void withoutAFolderTheCurrentOneStays();
    void failuresAreReportedAndTheStationGoesOn_data();
    void failuresAreReportedAndTheStationGoesOn();
    void userFolderIsBzukInTheDocuments_data();
    void userFolderIsBzukInTheDocuments();
    void aNewFolderStartsWithTheSampleSetsLoaded();
};

// Writes the samples and, beside them, a text file that samples() does not list. If it were copied
// along, the comparisons with samples() would find one entry too many.
void TestWorkingFolder::initTestCase()
{
    QVERIFY(m_scratch.isValid());
    m_samples = m_scratch.filePath(QStringLiteral("samples"));
    QVERIFY(QDir().mkpath(m_samples));
    for (auto it = samples().cbegin(); it != samples().cend(); ++it)
        QVERIFY(write(QDir(m_samples).filePath(it.key()), it.value()));
    QVERIFY(write(QDir(m_samples).filePath(QStringLiteral("readme.txt")), "no sample"));
    m_oldCurrent = QDir::currentPath();
}

// Every test starts in the same current folder, whatever the one before it entered.
void TestWorkingFolder::init()
{
    QVERIFY(QDir::setCurrent(m_oldCurrent));
}

// Runs after a failed test too, so the process does not stay in a scratch folder that is to be
// deleted.
void TestWorkingFolder::cleanup()
{
    QDir::setCurrent(m_oldCurrent);
}

void TestWorkingFolder::firstStartCopiesTheSamples_data()
{
    QTest::addColumn<QString>("path");
    // Two levels are missing, as the documents folder of a new user can be.
    QTest::newRow("two levels missing") << "first/Documents/Bzuk";
    // Letters that no ANSI code page of Windows holds all of: a teacher's
    // name, and the documents folder of another language.
    QTest::newRow("letters of every script")
        << QStringLiteral("Učiteľ Ťažký/Документы Ω 文書/Bzuk");
}

// Enters a folder that does not exist yet and expects it to be made with all its missing parents,
// filled, marked and made current.
void TestWorkingFolder::firstStartCopiesTheSamples()
{
    QFETCH(QString, path);
    const QString folder = m_scratch.filePath(path);
    const WorkingFolder::Outcome outcome = WorkingFolder::enter(folder, m_samples);

    QCOMPARE(outcome.problems, QStringList());
    // canonicalPath() resolves links, which matters where the temporary folder is itself reached
    // through one. It is empty for a folder that does not exist, so it can only be asked for after
    // the call.
    QCOMPARE(outcome.folder, QDir(folder).canonicalPath());
    QCOMPARE(QDir::currentPath(), outcome.folder);
    QCOMPARE(marked(folder), samples());
    // Readable by the others of a shared folder, like any document.
    QVERIFY(QFile::permissions(QDir(folder).filePath(QStringLiteral("question_a.csv"))) &
            QFileDevice::ReadOther);
}

// A folder that has entries of the samples' names before the first start:
// the teacher's own file, an edited sample, a link, a folder.
void TestWorkingFolder::nothingIsOverwritten_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::newRow("the teacher's question set") << "question_a.csv"
                                                << "file";
    QTest::newRow("a sound of their own") << "click.wav"
                                          << "file";
    QTest::newRow("an empty file") << "question_b.csv"
                                   << "empty";
    QTest::newRow("a read-only file") << "question_b.csv"
                                      << "read-only";
    QTest::newRow("a link to nowhere") << "question_a.csv"
                                       << "dangling link";
    QTest::newRow("a link to a file elsewhere") << "click.wav"
                                                << "link";
    QTest::newRow("a folder") << "question_b.csv"
                              << "folder";
}

// Puts one entry under a sample's name, enters the folder for the first time, and expects that
// entry unchanged with the other samples added around it and no problem reported.
void TestWorkingFolder::nothingIsOverwritten()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    // The row's tag is part of the path, so the rows do not see each other's files.
    const QString folder = m_scratch.filePath(QStringLiteral("kept/") + QTest::currentDataTag());
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(name);
    const QString elsewhere = m_scratch.filePath(QStringLiteral("elsewhere-") + name);
    const QByteArray own = "the teacher's own\n";
    if (kind == "file" || kind == "read-only") {
        QVERIFY(write(path, own));
        if (kind == "read-only")
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    } else if (kind == "empty") {
        QVERIFY(write(path, QByteArray()));
    } else if (kind == "dangling link") {
        QVERIFY(QFile::link(m_scratch.filePath(QStringLiteral("nowhere")), path));
    } else if (kind == "link") {
        QVERIFY(write(elsewhere, own));
        QVERIFY(QFile::link(elsewhere, path));
    } else {
        QVERIFY(QDir().mkpath(path));
    }
    QMap<QString, QByteArray> expected = samples();
    // Read before the folder is entered, so it is the untouched state. For a folder or a dangling
    // link this is the "<not a file>" text, which means such an entry must not have become a file.
    expected.insert(name, contents(folder).value(name));

    const WorkingFolder::Outcome outcome = WorkingFolder::enter(folder, m_samples);

    QCOMPARE(outcome.problems, QStringList());
    QCOMPARE(marked(folder), expected);
    // A copy written through the link would have created its target, which the folder's own
    // entries might not show.
    if (kind == "dangling link")
        QVERIFY(!QFileInfo::exists(m_scratch.filePath(QStringLiteral("nowhere"))));
    // The same for a link with a target: the file outside the folder must keep its bytes.
    if (kind == "link")
        QCOMPARE(read(elsewhere), own);
}

// Once the marker is there, a missing sample was deleted on purpose and must not come back, and an
// edited one stays edited.
void TestWorkingFolder::laterStartsCopyNothing()
{
    const QString folder = m_scratch.filePath(QStringLiteral("later"));
    QCOMPARE(WorkingFolder::enter(folder, m_samples).problems, QStringList());
    // The teacher deletes a sample set and edits another.
    QVERIFY(QFile::remove(QDir(folder).filePath(QStringLiteral("question_a.csv"))));
    QVERIFY(write(QDir(folder).filePath(QStringLiteral("question_b.csv")), "edited"));
    // Taken with contents(), not marked(), so the marker itself must also stay as it was.
    const QMap<QString, QByteArray> before = contents(folder);

    // Leaves the folder first, so the second call starts from elsewhere, as a new run of the
    // program can.
    QVERIFY(QDir::setCurrent(m_oldCurrent));
    const WorkingFolder::Outcome outcome = WorkingFolder::enter(folder, m_samples);
    QCOMPARE(outcome.problems, QStringList());
    QCOMPARE(outcome.folder, QDir(folder).canonicalPath());
    QCOMPARE(contents(folder), before);
}

// A first start that failed halfway (a full disk) left some samples and no
// marker; the next start adds the missing ones.
void TestWorkingFolder::anUnfinishedCopyIsCompleted()
{
    const QString folder = m_scratch.filePath(QStringLiteral("unfinished"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(write(QDir(folder).filePath(QStringLiteral("question_a.csv")), "edited"));

    QCOMPARE(WorkingFolder::enter(folder, m_samples).problems, QStringList());
    QMap<QString, QByteArray> expected = samples();
    expected.insert(QStringLiteral("question_a.csv"), "edited");
    QCOMPARE(marked(folder), expected);
}

void TestWorkingFolder::withoutAFolderTheCurrentOneStays()
{
    const QString current = m_scratch.filePath(QStringLiteral("current"));
    QVERIFY(QDir().mkpath(current));
    QVERIFY(QDir::setCurrent(current));

    // An empty path means no folder was chosen. The current folder is kept and reported, and
    // nothing is written into it, neither samples nor marker.
    const WorkingFolder::Outcome outcome = WorkingFolder::enter(QString(), m_samples);
    QCOMPARE(outcome.problems, QStringList());
    QCOMPARE(outcome.folder, QDir(current).canonicalPath());
    QCOMPARE(QDir::currentPath(), outcome.folder);
    QVERIFY(contents(current).isEmpty());
}

void TestWorkingFolder::failuresAreReportedAndTheStationGoesOn_data()
{
    QTest::addColumn<QString>("fault");
    // The first problem line starts with this, <folder> being the folder
    // asked for and <samples> the samples' folder.
    QTest::addColumn<QString>("problem");
    // Whether the folder becomes the current one in spite of the problem. It does when only the
    // copying fails; it does not when the folder cannot be made or entered.
    QTest::addColumn<bool>("entered");
    QTest::newRow("read-only home") << "read-only home"
                                    << "Priečinok <folder> sa nepodarilo vytvoriť: " << false;
    QTest::newRow("a file in the way") << "file in the way"
                                       << "Priečinok <folder> sa nepodarilo vytvoriť: " << false;
#ifdef Q_OS_UNIX // Windows enters a folder whatever its read-only flag says
    QTest::newRow("a folder that cannot be entered")
        << "no entry"
        << "Do priečinka <folder> sa nedá prejsť." << false;
#endif
    // Three samples would fail here, but only the first problem is compared, and click.wav is
    // first by name. The text ends at the colon because what follows it is not compared.
    QTest::newRow("read-only folder")
        << "read-only folder"
        << "Súbor click.wav sa nepodarilo skopírovať do priečinka <folder>: " << true;
    QTest::newRow("full disk") << "full disk"
                               << "Súbor click.wav sa nepodarilo skopírovať do priečinka <folder>: "
                               << true;
    QTest::newRow("no samples")
        << "no samples"
        << "Ukážkové okruhy otázok a zvuky sa nenašli v priečinku <samples>." << true;
}

// Sets up one fault, enters the folder from a known place, and checks the report, the folder the
// station ends up in, and what was left behind.
void TestWorkingFolder::failuresAreReportedAndTheStationGoesOn()
{
    QFETCH(QString, fault);
    QFETCH(QString, problem);
    QFETCH(bool, entered);
    const QString home = m_scratch.filePath(QStringLiteral("home-") + QTest::currentDataTag());
    QVERIFY(QDir().mkpath(home));
    QString folder = QDir(home).filePath(QStringLiteral("Bzuk"));
    QString samplesFolder = m_samples;
    std::unique_ptr<ScratchFs> fs;
    if (fault == "read-only home" || fault == "read-only folder" || fault == "full disk") {
        // Only three of the faults need a file system of their own, laid over home. Where it
        // cannot be had, the row is skipped with the reason instead of failing.
        fs = std::make_unique<ScratchFs>(home, 1 << 20);
        if (!fs->problem().isEmpty())
            QSKIP(qPrintable(fs->problem()));
    }
    if (fault == "read-only home") {
        QVERIFY(fs->makeReadOnly());
    } else if (fault == "file in the way") {
        QVERIFY(write(folder, "a file"));
    } else if (fault == "no entry") {
#ifdef Q_OS_UNIX
        // Permissions do not stop root, so the folder could be entered and the expected failure
        // would not come.
        if (::geteuid() == 0)
            QSKIP("root enters every folder");
#endif
        QVERIFY(QDir().mkpath(folder));
        // Read and write but no execute permission: on Unix such a folder exists and can be
        // listed, but not made current.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    } else if (fault == "read-only folder") {
        // Made before the file system becomes read-only; the other way round this would be the
        // read-only home case again.
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(fs->makeReadOnly());
    } else if (fault == "full disk") {
        QVERIFY(QDir().mkpath(folder));
        // Less room than the first sample, the sound, needs.
        QVERIFY(fs->fillLeaving(1000));
    } else if (fault == "no samples") {
        samplesFolder = m_scratch.filePath(QStringLiteral("no-such-samples"));
    }
    // The place the station has to fall back to when the folder cannot be entered.
    const QString current = m_scratch.filePath(QStringLiteral("started-here"));
    QVERIFY(QDir().mkpath(current));
    QVERIFY(QDir::setCurrent(current));

    const WorkingFolder::Outcome outcome = WorkingFolder::enter(folder, samplesFolder);

    QVERIFY(!outcome.problems.isEmpty());
    // The messages show paths in the platform's own form, with backslashes on Windows, so the
    // placeholders are filled in the same way.
    problem.replace(QStringLiteral("<folder>"), QDir::toNativeSeparators(folder))
        .replace(QStringLiteral("<samples>"), QDir::toNativeSeparators(samplesFolder));
    // Compares the start of the first problem only, but prints them all when it differs.
    QVERIFY2(outcome.problems.first().startsWith(problem),
             qPrintable(outcome.problems.join(QLatin1Char('\n'))));
    // Holds whether or not the folder was entered: the outcome names the folder that is really
    // current.
    QCOMPARE(QDir::currentPath(), outcome.folder);
    if (entered) {
        QCOMPARE(outcome.folder, QDir(folder).canonicalPath());
    } else {
        QCOMPARE(outcome.folder, QDir(current).canonicalPath());
        // After a fallback the last line tells the operator which folder is in use instead.
        QCOMPARE(outcome.problems.last(), QStringLiteral("Stanica pracuje v priečinku %1.")
                                              .arg(QDir::toNativeSeparators(outcome.folder)));
    }
    if (QFileInfo(folder).isDir()) {
        // No marker, so the next start tries again; no cut-off copy and no
        // temporary file left behind.
        const QMap<QString, QByteArray> found = contents(folder);
        // Compares by content, so a sample that was only partly copied fails here: a click.wav of
        // 1000 bytes is not the one of 3000.
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            QCOMPARE(it.value(), samples().value(it.key()));
    }
}

void TestWorkingFolder::userFolderIsBzukInTheDocuments_data()
{
    QTest::addColumn<QByteArray>("userDirs"); // the desktop's user-dirs.dirs
    QTest::addColumn<QString>("documents");   // under the home folder
    QTest::newRow("no desktop settings") << QByteArray() << "Documents";
    QTest::newRow("a Slovak desktop")
        << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Dokumenty\"\n") << "Dokumenty";
}

// Points the environment to a made-up home, asks for the user's folder, and puts the environment
// back.
void TestWorkingFolder::userFolderIsBzukInTheDocuments()
{
#ifdef Q_OS_WIN
    QSKIP("the documents folder of Windows comes from the system");
#endif
    QFETCH(QByteArray, userDirs);
    QFETCH(QString, documents);
    const QString home = m_scratch.filePath(QStringLiteral("user-") + QTest::currentDataTag());
    // Set explicitly below along with the home, so that the desktop settings of whoever runs the
    // test do not come in.
    const QString config = QDir(home).filePath(QStringLiteral(".config"));
    QVERIFY(QDir().mkpath(config));
    if (!userDirs.isEmpty())
        QVERIFY(write(QDir(config).filePath(QStringLiteral("user-dirs.dirs")), userDirs));
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    const QString folder = WorkingFolder::userFolder();
    // Restored before the comparison: a failing QCOMPARE returns at once, and the tests after it
    // would run with the made-up home.
    qputenv("HOME", oldHome);
    // A null result means the variable was not set at all, so it is removed again rather than left
    // behind empty.
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);

    QCOMPARE(folder, QDir(home).filePath(documents + QStringLiteral("/Bzuk")));
}

// The station started in a new folder shows the sample sets that come with
// the program.
void TestWorkingFolder::aNewFolderStartsWithTheSampleSetsLoaded()
{
    const QString folder = m_scratch.filePath(QStringLiteral("station/Bzuk"));
    // Uses the program's own samples, whose folder the build passes in, not the small ones of the
    // other tests. This has to come before the window is made, so that the start-up finds the new
    // folder as the current one.
    QCOMPARE(WorkingFolder::enter(folder, QStringLiteral(BZUK_SAMPLES_BUILD_DIR)).problems,
             QStringList());

    TbForm form(1.0);
    // Set before any event is processed, so the start-up sequence finds only a port that does not
    // exist and touches no real device on this machine.
    form.toolsPage()->board()->PortCandidates = {m_scratch.filePath(QStringLiteral("no-port"))};
    // InitTimer is left running here because the start-up is what loads the sets. Its stopping is
    // taken as the sign that the sequence is over.
    QTRY_VERIFY(!form.InitTimer->isActive());
    QStringList sets;
    for (int i = 0; i < form.toolsPage()->questions()->QuestionCheckList->count(); ++i)
        sets.append(form.toolsPage()->questions()->QuestionCheckList->item(i)->text());
    // The order in the list is not part of this check, so both sides are compared sorted.
    sets.sort();
    QCOMPARE(sets, QStringList({QStringLiteral("História Slovenska"), QStringLiteral("Matematika"),
                                QStringLiteral("Príroda"), QStringLiteral("Zemepis Slovenska")}));
    // The size of a missing file is 0, so this also fails for a sound that was not copied, and the
    // message names it.
    for (const char *sound : {"click.wav", "error.wav", "good.wav", "start.wav", "winner.wav"})
        QVERIFY2(QFileInfo(QDir(folder).filePath(QLatin1String(sound))).size() > 44, sound);
}

// Provides the application object that the window in the last test needs.
QTEST_MAIN(TestWorkingFolder)
#include "tst_workingfolder.moc"
