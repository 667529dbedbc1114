#include "contestants/listfile.h"
#include "contestants/listfilename.h"
#include "contestants/sessionjournal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <sys/uio.h>
#include <unistd.h>

// The saves of a day under injected faults: a station killed at every step
// of its session writes, its close and its recovery, and every such step
// failing with an error. The faults are real system calls failing or the
// process dying at their entry, injected by strace into a run of this very
// program (its --play and --recover modes below). After each run a clean
// start must find every finished game in exactly one list file, and nothing
// half-done left behind; a failure must have been reported, never passed
// for success.
namespace {

const QByteArray Header = "No.;Body;\xc4\x8c"
                          "as;\"Meno a priezvisko\";Trieda;\xc5\xa0kola;eMail\r\n";
const QByteArray T1 = Header + "1;3;1234;\"Eva Malá\";2B;Gymnázium;eva\r\n";
const QByteArray T2 = T1 + "2;1;987;Peter;3A;ZŠ;\r\n";
const QByteArray T3 = T2 + "3;4;555;Ján;1A;ZŠ;jan\r\n";
const QString Session = QStringLiteral("ZoznamZiakov_priebezny.csv");
// The close's list in the --play mode.
const QString CloseList = ListFileName::generated(QDateTime(QDate(2024, 5, 17), QTime(10, 30)));

// One line to the parent in one writev(): the faults go into write(), which
// is what the saves use.
void say(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    iovec part{const_cast<char *>(bytes.constData()), size_t(bytes.size())};
    const ssize_t ignored = ::writev(STDOUT_FILENO, &part, 1);
    Q_UNUSED(ignored);
}

// The close: the list file with the last table, then the session file ends.
// Without the list the session file stays for the next start.
void closeDay(SessionJournal &journal, const QString &folder)
{
    QString list = QDir(folder).filePath(CloseList);
    const QString error = ListFile::writeNew(list, T3);
    if (!error.isEmpty()) {
        say(QStringLiteral("close failed: ") + error);
        return;
    }
    say(QStringLiteral("saved ") + QFileInfo(list).fileName());
    const QString left = journal.finish();
    say(left.isEmpty() ? QStringLiteral("finished") : QStringLiteral("finish failed: ") + left);
}

// A day at the station: three games, the close's list, the end.
int play(const QString &folder)
{
    SessionJournal journal;
    journal.begin(QDir(folder));
    int game = 0;
    for (const QByteArray &table : {T1, T2, T3}) {
        ++game;
        const QString error = journal.write(table);
        say(error.isEmpty() ? QStringLiteral("written %1").arg(game)
                            : QStringLiteral("failed %1: %2").arg(game).arg(error));
    }
    closeDay(journal, folder);
    return 0;
}

QByteArray readAll(const QString &path);

// A start after a crash that takes the day up: what was left is kept, the
// operator says yes (the day's rows come into the table, which is written
// at once), one more game, the close's list, the end.
int continueDay(const QString &folder)
{
    SessionJournal journal;
    QString list;
    for (const SessionJournal::Recovered &r : journal.begin(QDir(folder)))
        if (r.continuable)
            list = QDir(folder).filePath(r.listFile);
    say(QStringLiteral("offered ") + (list.isEmpty() ? QStringLiteral("none") : list));
    if (list.isEmpty())
        return 0;
    journal.settle(list);
    const QString yes = journal.write(readAll(list));
    say(yes.isEmpty() ? QStringLiteral("written 2") : QStringLiteral("failed 2: ") + yes);
    const QString game = journal.write(T3);
    say(game.isEmpty() ? QStringLiteral("written 3") : QStringLiteral("failed 3: ") + game);
    closeDay(journal, folder);
    return 0;
}

// A start in folder: what was left is kept.
int recover(const QString &folder)
{
    SessionJournal journal;
    for (const SessionJournal::Recovered &r : journal.begin(QDir(folder)))
        say(QString::number(int(r.outcome)) + QLatin1Char(' ') + r.line());
    return 0;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// AddressSanitizer's runtime checks memory by writing to a pipe of its own,
// so a failing write() would hit it rather than the saves.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool SanitizerWrites = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool SanitizerWrites = true;
#else
constexpr bool SanitizerWrites = false;
#endif
#else
constexpr bool SanitizerWrites = false;
#endif

struct Run
{
    bool killed = false; // by the injected signal
    bool failed = false; // ended with an error of its own
    QString errors;      // what it said on stderr
    QStringList lines;
};

} // namespace

class tst_SaveFaults : public QObject
{
    Q_OBJECT

private:
    QString m_strace;

    // This program in mode on folder under strace with the injections.
    Run traced(const QStringList &injections, const QString &mode, const QString &folder)
    {
        QStringList args{"-f", "-qq", "-o", "/dev/null"};
        for (const QString &injection : injections)
            args << "-e"
                 << "inject=" + injection;
        args << "--" << QCoreApplication::applicationFilePath() << mode << folder;
        QProcess process;
        // A leak check traces the process itself, which it cannot under strace.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ASAN_OPTIONS",
                           environment.value("ASAN_OPTIONS") + QStringLiteral(":detect_leaks=0"));
        process.setProcessEnvironment(environment);
        process.start(m_strace, args);
        Run run;
        if (!process.waitForFinished(30000)) {
            process.kill();
            process.waitForFinished();
            run.killed = true;
            run.lines << "<hung>";
            return run;
        }
        // strace ends as its program did: killed by the signal it injected.
        run.killed = process.exitStatus() == QProcess::CrashExit;
        run.failed = !run.killed && process.exitCode() != 0;
        run.errors = QString::fromLocal8Bit(process.readAllStandardError());
        run.lines =
            QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        return run;
    }

    // A clean start on folder, then the day's invariant: every finished game
    // in exactly one list file, no session file or temporary session file.
    // A day that its close ended is not offered to go on with. Returns the
    // kept list's bytes.
    QByteArray verifyCleanStart(const QString &folder, bool closed = false)
    {
        SessionJournal journal;
        const QList<SessionJournal::Recovered> found = journal.begin(QDir(folder));
        for (const SessionJournal::Recovered &r : found) {
            if (r.outcome != SessionJournal::Recovered::Kept &&
                r.outcome != SessionJournal::Recovered::AlreadyKept)
                qWarning("%s", qPrintable(r.line()));
            if (closed && r.continuable)
                return "<a closed day offered: " + r.line().toUtf8() + ">";
        }
        journal.settle();
        journal.finish();
        const QStringList left = QDir(folder).entryList(
            {"ZoznamZiakov_priebezny*"}, QDir::AllEntries | QDir::Hidden | QDir::System);
        if (!left.isEmpty())
            return "<left: " + left.join(' ').toUtf8() + ">";
        const QStringList lists =
            QDir(folder).entryList({"ZoznamZiakov_*.csv"}, QDir::Files | QDir::Hidden);
        if (lists.size() > 1)
            return "<lists: " + lists.join(' ').toUtf8() + ">";
        return lists.isEmpty() ? QByteArray() : readAll(QDir(folder).filePath(lists.first()));
    }

    static QString freshFolder(const QTemporaryDir &root, int run)
    {
        const QString folder = root.filePath(QString::number(run));
        QDir().mkpath(folder);
        return folder;
    }

    // Rows: a fault in one system call, at its first, second ... call, until
    // a run no longer reaches it.
    static void faultTable(bool kill)
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("fault");   // strace's error=... and signal=...
        QTest::addColumn<QString>("setting"); // also injected at every call
        const QString fault =
            kill ? QStringLiteral("error=EIO:signal=SIGKILL") : QStringLiteral("error=EIO");
        for (const char *call : {"write", "fsync", "rename", "renameat2", "linkat", "unlink"})
            QTest::addRow("%s", call) << QString(call) << fault << QString();
        if (!kill)
            QTest::addRow("write, disk full")
                << "write" << QStringLiteral("error=ENOSPC") << QString();
        // Where the file system has no hard links, a copy is made.
        for (const char *call : {"write", "fsync", "renameat2"})
            QTest::addRow("%s, no hard links", call)
                << QString(call) << fault << QStringLiteral("linkat:error=EPERM");
    }

    static QStringList injections(const QString &call, const QString &fault, const QString &setting,
                                  int when)
    {
        QStringList list{call + ':' + fault + ":when=" + QString::number(when)};
        if (!setting.isEmpty())
            list << setting;
        return list;
    }

private slots:
    void initTestCase()
    {
        m_strace = QStandardPaths::findExecutable("strace");
        if (m_strace.isEmpty())
            QSKIP("strace is not installed; the faults are injected with it");
        QProcess probe;
        probe.start(m_strace, {"-qq", "-o", "/dev/null", "--", "true"});
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
            QSKIP(qPrintable("strace cannot trace here: " +
                             QString::fromLocal8Bit(probe.readAllStandardError())));
    }

    // A day killed at any step loses no finished game: a clean start finds
    // every game whose save had returned, in one list.
    void killedDuringTheDay_data() { faultTable(true); }
    void killedDuringTheDay()
    {
        QFETCH(QString, call);
        QFETCH(QString, fault);
        QFETCH(QString, setting);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        for (int when = 1;; ++when) {
            QVERIFY2(when < 60, "the day never ends without the fault");
            const QString folder = freshFolder(root, when);
            const Run run = traced(injections(call, fault, setting, when), "--play", folder);
            QVERIFY2(!run.failed, qPrintable(run.errors));
            int written = 0;
            for (const QString &line : run.lines)
                if (line.startsWith("written "))
                    written = line.mid(8).toInt();
            const bool saved = !run.lines.filter(QRegularExpression("^saved ")).isEmpty();
            const bool closed = !run.lines.filter(QRegularExpression("^finish")).isEmpty();
            const QByteArray kept = verifyCleanStart(folder, closed);
            const QByteArrayList tables{QByteArray(), T1, T2, T3};
            const QString where = QStringLiteral("killed at %1 #%2 after %3")
                                      .arg(call)
                                      .arg(when)
                                      .arg(run.lines.join(" | "));
            QVERIFY2(tables.indexOf(kept) >= (saved ? 3 : written), qPrintable(where));
            if (!run.killed)
                break;
        }
    }

    // A step that fails is reported, and loses no game either.
    void failingDuringTheDay_data() { faultTable(false); }
    void failingDuringTheDay()
    {
        QFETCH(QString, call);
        QFETCH(QString, fault);
        QFETCH(QString, setting);
        if (SanitizerWrites && call == "write")
            QSKIP("AddressSanitizer's runtime makes write() calls of its own");
        const QString reason =
            fault.contains("ENOSPC") ? "No space left on device" : "Input/output error";
        QTemporaryDir root;
        QVERIFY(root.isValid());
        for (int when = 1;; ++when) {
            QVERIFY2(when < 60, "the day never ends without the fault");
            const QString folder = freshFolder(root, when);
            const Run run = traced(injections(call, fault, setting, when), "--play", folder);
            QVERIFY2(!run.failed, qPrintable(run.errors));
            QVERIFY2(!run.killed, qPrintable(run.lines.join(" | ")));
            const QString where =
                QStringLiteral("%1 #%2 failed: %3").arg(call).arg(when).arg(run.lines.join(" | "));
            int written = 0;
            for (const QString &line : run.lines)
                if (line.startsWith("written "))
                    written = line.mid(8).toInt();
            const bool saved = !run.lines.filter(QRegularExpression("^saved ")).isEmpty();
            const QStringList failures = run.lines.filter("failed");
            for (const QString &failure : failures)
                QVERIFY2(failure.contains(reason), qPrintable(where));
            const bool closed = !run.lines.filter(QRegularExpression("^finish")).isEmpty();
            const QByteArray kept = verifyCleanStart(folder, closed);
            QVERIFY2(QByteArrayList({QByteArray(), T1, T2, T3}).indexOf(kept) >=
                         (saved ? 3 : written),
                     qPrintable(where));
            if (failures.isEmpty()) {
                // Nothing failed: the fault came after the day, or was
                // never reached, and the day went as it should.
                QVERIFY2(saved && run.lines.contains("finished"), qPrintable(where));
                QCOMPARE(kept, T3);
                break;
            }
        }
    }

    // Keeping what a killed run left: a kill at any step of it leaves the
    // session file or a complete list (or both, the same bytes), never an
    // empty or cut one in its place; the next start finishes the job.
    void killedWhileKeeping_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("newerTemp"); // the newest game only in a temporary file
        for (const bool temp : {false, true})
            for (const char *call : {"fsync", "linkat", "unlink", "write", "renameat2"})
                QTest::addRow("%s%s", call, temp ? ", newest game in a temporary file" : "")
                    << QString(call) << QString() << temp;
        for (const char *call : {"fsync", "write", "renameat2", "unlink"})
            QTest::addRow("%s, no hard links", call)
                << QString(call) << QStringLiteral("linkat:error=EPERM") << false;
    }
    void killedWhileKeeping()
    {
        QFETCH(QString, call);
        QFETCH(QString, setting);
        QFETCH(bool, newerTemp);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        for (int when = 1;; ++when) {
            QVERIFY2(when < 30, "the start never ends without the fault");
            const QString folder = freshFolder(root, when);
            QVERIFY(writeFile(QDir(folder).filePath(Session), T2));
            if (newerTemp)
                QVERIFY(writeFile(QDir(folder).filePath(Session + ".a1B2c3"), T3));
            const Run run = traced(injections(call, "error=EIO:signal=SIGKILL", setting, when),
                                   "--recover", folder);
            QVERIFY2(!run.failed, qPrintable(run.errors));
            // Whatever stands under a list's name holds a whole table.
            for (const QString &name :
                 QDir(folder).entryList({"ZoznamZiakov_*.csv"}, QDir::Files | QDir::Hidden))
                if (name != Session)
                    QVERIFY2(
                        QByteArrayList({T2, T3}).contains(readAll(QDir(folder).filePath(name))),
                        qPrintable(name));
            QCOMPARE(verifyCleanStart(folder), newerTemp ? T3 : T2);
            if (!run.killed)
                break;
        }
    }

    // The day taken up after a crash, killed at any step of the start that
    // keeps it, of the yes and of the first save after it: the next start
    // offers that day again with every game whose save had returned, or the
    // close's list holds them all.
    void killedWhileTakingTheDayUp_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("setting");
        for (const char *call : {"write", "fsync", "rename", "renameat2", "linkat", "unlink"})
            QTest::addRow("%s", call) << QString(call) << QString();
        for (const char *call : {"write", "fsync", "renameat2"})
            QTest::addRow("%s, no hard links", call)
                << QString(call) << QStringLiteral("linkat:error=EPERM");
    }
    void killedWhileTakingTheDayUp()
    {
        QFETCH(QString, call);
        QFETCH(QString, setting);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        for (int when = 1;; ++when) {
            QVERIFY2(when < 60, "the day never ends without the fault");
            const QString folder = freshFolder(root, when);
            QVERIFY(writeFile(QDir(folder).filePath(Session), T2));
            const Run run = traced(injections(call, "error=EIO:signal=SIGKILL", setting, when),
                                   "--continue", folder);
            QVERIFY2(!run.failed, qPrintable(run.errors));
            const QString where = QStringLiteral("killed at %1 #%2 after %3")
                                      .arg(call)
                                      .arg(when)
                                      .arg(run.lines.join(" | "));
            const bool game = run.lines.contains("written 3");
            const bool saved = !run.lines.filter(QRegularExpression("^saved ")).isEmpty();

            SessionJournal next;
            QByteArrayList offered;
            QStringList lists;
            for (const SessionJournal::Recovered &r : next.begin(QDir(folder)))
                if (r.continuable && !lists.contains(r.listFile)) {
                    lists << r.listFile;
                    offered << readAll(QDir(folder).filePath(r.listFile));
                }
            if (offered.isEmpty()) {
                // Only a day that its close ended, with every game.
                QVERIFY2(saved, qPrintable(where));
                QCOMPARE(readAll(QDir(folder).filePath(CloseList)), T3);
            } else {
                QVERIFY2(offered.size() == 1, qPrintable(where));
                QVERIFY2(offered.first() == T3 || (!game && offered.first() == T2),
                         qPrintable(where + ": " + offered.first()));
            }
            // Whatever stands under a list's name holds a whole table.
            for (const QString &name :
                 QDir(folder).entryList({"ZoznamZiakov_*.csv"}, QDir::Files | QDir::Hidden))
                QVERIFY2(QByteArrayList({T2, T3}).contains(readAll(QDir(folder).filePath(name))),
                         qPrintable(where + ": " + name));
            next.settle();
            next.finish();
            if (!run.killed) {
                QVERIFY2(run.lines.contains("finished"), qPrintable(where));
                break;
            }
        }
    }

    // Keeping what a killed run left, with a step failing: the session file
    // stays whole with a line that names it and the reason, or the list is
    // whole; the next start finishes the job.
    void failingWhileKeeping_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("setting");
        for (const char *call : {"fsync", "linkat", "unlink"})
            QTest::newRow(call) << QString(call) << QString();
        for (const char *call : {"fsync", "write", "renameat2"})
            QTest::addRow("%s, no hard links", call)
                << QString(call) << QStringLiteral("linkat:error=EPERM");
    }
    void failingWhileKeeping()
    {
        QFETCH(QString, call);
        QFETCH(QString, setting);
        if (SanitizerWrites && call == "write")
            QSKIP("AddressSanitizer's runtime makes write() calls of its own");
        QTemporaryDir root;
        QVERIFY(root.isValid());
        for (int when = 1;; ++when) {
            QVERIFY2(when < 30, "the start never ends without the fault");
            const QString folder = freshFolder(root, when);
            QVERIFY(writeFile(QDir(folder).filePath(Session), T2));
            const Run run =
                traced(injections(call, "error=EIO", setting, when), "--recover", folder);
            QVERIFY2(!run.failed, qPrintable(run.errors));
            QVERIFY2(!run.killed && run.lines.size() == 1, qPrintable(run.lines.join(" | ")));
            const QString line = run.lines.first();
            const int outcome = line.section(' ', 0, 0).toInt();
            const bool sessionLeft = QFileInfo::exists(QDir(folder).filePath(Session));
            if (outcome == SessionJournal::Recovered::Failed) {
                QVERIFY2(line.contains(Session) && line.contains("Input/output error"),
                         qPrintable(line));
                QCOMPARE(readAll(QDir(folder).filePath(Session)), T2);
            } else {
                // Kept; the session file stays for the operator's answer.
                QCOMPARE(outcome, int(SessionJournal::Recovered::Kept));
                QVERIFY(sessionLeft);
                QCOMPARE(readAll(QDir(folder).filePath(Session)), T2);
            }
            QCOMPARE(verifyCleanStart(folder), T2);
            if (outcome == SessionJournal::Recovered::Kept && !line.contains("Input/output error"))
                break;
        }
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && std::strcmp(argv[1], "--play") == 0)
        return play(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--recover") == 0)
        return recover(QString::fromLocal8Bit(argv[2]));
    if (argc == 3 && std::strcmp(argv[1], "--continue") == 0)
        return continueDay(QString::fromLocal8Bit(argv[2]));
    QCoreApplication app(argc, argv);
    tst_SaveFaults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savefaults.moc"
