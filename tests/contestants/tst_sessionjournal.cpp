#include "contestants/listfilename.h"
#include "contestants/sessionjournal.h"
#include "tests/contestants/scratchfs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

const QString Session = QStringLiteral("ZoznamZiakov_priebezny.csv");
const QByteArray Rows = "No.;Body;\xc4\x8c"
                        "as;\"Meno a priezvisko\";Trieda;\xc5\xa0kola;eMail\r\n"
                        "1;3;1234;\"Eva Malá\";2B;Gymnázium;eva\r\n"
                        "2;1;987;Peter;3A;ZŠ;\r\n";

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

bool put(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The tables of the days a start offers to go on with, each once.
QByteArrayList offeredDays(const QString &folder, const QList<SessionJournal::Recovered> &found)
{
    QByteArrayList tables;
    QStringList lists;
    for (const SessionJournal::Recovered &r : found)
        if (r.continuable && !lists.contains(r.listFile)) {
            lists << r.listFile;
            tables << readAll(QDir(folder).filePath(r.listFile));
        }
    return tables;
}

} // namespace

// The running list of a session, with other runs of the station as separate
// processes: one that is killed, one that goes on running.
class tst_SessionJournal : public QObject
{
    Q_OBJECT

private:
    // Another station: this program, which takes a session in folder,
    // writes bytes into it and waits to be killed.
    struct OtherRun
    {
        QProcess process;
        bool start(const QString &folder, const QByteArray &bytes)
        {
            process.start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--run-session"), folder, QString::fromUtf8(bytes)});
            return process.waitForStarted() && process.waitForReadyRead(30000) &&
                   process.readAll().startsWith("written");
        }
        void kill()
        {
            process.kill();
            process.waitForFinished();
        }
        ~OtherRun()
        {
            if (process.state() != QProcess::NotRunning)
                kill();
        }
    };

private slots:
    void writeAndFinish()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        SessionJournal journal;
        QVERIFY(journal.begin(QDir(dir.path())).isEmpty());
        QCOMPARE(journal.filePath(), QDir(dir.path()).filePath(Session));
        QCOMPARE(journal.write("first\r\n"), QString());
        QCOMPARE(journal.write(Rows), QString());
        QCOMPARE(readAll(journal.filePath()), Rows);

        journal.finish();
        QCOMPARE(filesIn(dir.path()), QStringList{});
        // Nothing is written after the close's list.
        QCOMPARE(journal.write(Rows), QString());
        QCOMPARE(filesIn(dir.path()), QStringList{});
    }

    // A run that is killed leaves its session file; the next one keeps it as
    // a list file, named as the close would have named it when the file was
    // last written, never over an existing list.
    void keepsWhatAKilledRunLeft_data()
    {
        QTest::addColumn<bool>("nameTaken");
        QTest::newRow("free name") << false;
        QTest::newRow("name taken by an earlier list") << true;
    }
    void keepsWhatAKilledRunLeft()
    {
        QFETCH(bool, nameTaken);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        OtherRun killed;
        QVERIFY(killed.start(dir.path(), Rows));
        killed.kill();
        const QString left = QDir(dir.path()).filePath(Session);
        QCOMPARE(readAll(left), Rows);
        const QString name = ListFileName::generated(QFileInfo(left).lastModified().toLocalTime());
        const QString expected = nameTaken ? QString(name).replace(".csv", "_2.csv") : name;
        if (nameTaken) {
            QFile earlier(QDir(dir.path()).filePath(name));
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier list\r\n");
        }

        SessionJournal journal;
        const QList<SessionJournal::Recovered> recovered = journal.begin(QDir(dir.path()));
        QCOMPARE(recovered.size(), 1);
        QCOMPARE(recovered.first().sessionFile, Session);
        QCOMPARE(recovered.first().listFile, expected);
        QCOMPARE(readAll(QDir(dir.path()).filePath(expected)), Rows);
        if (nameTaken)
            QCOMPARE(readAll(QDir(dir.path()).filePath(name)), QByteArray("earlier list\r\n"));
        // The session file waits for the operator's answer; with a no the
        // new session starts empty in the slot the killed run had.
        QVERIFY(recovered.first().continuable);
        QCOMPARE(readAll(left), Rows);
        QCOMPARE(journal.filePath(), QString());
        journal.settle();
        QCOMPARE(journal.filePath(), left);
        QVERIFY(!QFile::exists(left));
        QCOMPARE(journal.write("new\r\n"), QString());
        QCOMPARE(readAll(left), QByteArray("new\r\n"));
    }

    // Two stations in one folder keep to their own session files; a running
    // one's file is never taken.
    void runningStationKeepsItsFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        OtherRun running;
        QVERIFY(running.start(dir.path(), "theirs\r\n"));

        SessionJournal mine;
        QVERIFY(mine.begin(QDir(dir.path())).isEmpty());
        QCOMPARE(QFileInfo(mine.filePath()).fileName(), "ZoznamZiakov_priebezny_2.csv");
        QCOMPARE(mine.write("mine\r\n"), QString());
        QCOMPARE(readAll(QDir(dir.path()).filePath(Session)), QByteArray("theirs\r\n"));

        // Once it is gone, the next station keeps its file; this one's,
        // still running, stays.
        running.kill();
        SessionJournal next;
        const QList<SessionJournal::Recovered> recovered = next.begin(QDir(dir.path()));
        QCOMPARE(recovered.size(), 1);
        QCOMPARE(recovered.first().sessionFile, Session);
        QCOMPARE(readAll(QDir(dir.path()).filePath(recovered.first().listFile)),
                 QByteArray("theirs\r\n"));
        QCOMPARE(readAll(mine.filePath()), QByteArray("mine\r\n"));
        next.settle();
        QCOMPARE(QFileInfo(next.filePath()).fileName(), Session);
    }

    // A kill between a session write's synced temporary file and its
    // rename leaves the newest game only there; one cut while it was being
    // written holds nothing that the session file lacks.
    void temporaryFilesOfAKilledWrite_data()
    {
        const QByteArray header = Rows.left(Rows.indexOf("\r\n") + 2);
        const QByteArray t1 = header + "1;3;1234;\"Eva Malá\";2B;Gymnázium;eva\r\n";
        const QByteArray t2 = t1 + "2;1;987;Peter;3A;ZŠ;\r\n";
        const QByteArray t3 = t2 + "3;4;555;Ján;1A;ZŠ;jan\r\n";
        const QByteArray otherDay = header + "1;9;99;Iná;4C;SOŠ;\r\n";

        QTest::addColumn<QByteArray>("session"); // empty: none
        QTest::addColumn<QByteArray>("temp");
        QTest::addColumn<QByteArrayList>("lists"); // the lists after, in any order
        QTest::newRow("newest game only in the temporary file") << t2 << t3 << QByteArrayList{t3};
        QTest::newRow("cut within the new row")
            << t2 << t3.left(t3.size() - 5) << QByteArrayList{t2};
        QTest::newRow("cut within an older row")
            << t2 << t2.left(t1.size() + 3) << QByteArrayList{t2};
        QTest::newRow("empty temporary file") << t2 << QByteArray() << QByteArrayList{t2};
        QTest::newRow("no session file, first game whole")
            << QByteArray() << t1 << QByteArrayList{t1};
        QTest::newRow("no session file, first game cut")
            << QByteArray() << t1.left(header.size() + 4) << QByteArrayList{};
        QTest::newRow("temporary file of another run")
            << t2 << otherDay << QByteArrayList{t2, otherDay};
    }
    void temporaryFilesOfAKilledWrite()
    {
        QFETCH(QByteArray, session);
        QFETCH(QByteArray, temp);
        QFETCH(QByteArrayList, lists);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (!session.isEmpty())
            QVERIFY(put(QDir(dir.path()).filePath(Session), session));
        QVERIFY(put(QDir(dir.path()).filePath(Session + ".Xy12Zq"), temp));

        SessionJournal journal;
        const QList<SessionJournal::Recovered> found = journal.begin(QDir(dir.path()));
        journal.settle();
        QByteArrayList kept;
        for (const QString &name :
             QDir(dir.path()).entryList({"ZoznamZiakov_*.csv*"}, QDir::Files | QDir::Hidden))
            kept.append(readAll(QDir(dir.path()).filePath(name)));
        std::sort(kept.begin(), kept.end());
        std::sort(lists.begin(), lists.end());
        QCOMPARE(kept, lists);
        QCOMPARE(journal.problem(), QString());
        // A temporary file that was kept is named in the log.
        const bool tempKept = lists.contains(temp);
        QCOMPARE(journal.takeLines().filter("dočasnom súbore " + Session + ".Xy12Zq").size(),
                 tempKept ? 1 : 0);
        for (const SessionJournal::Recovered &r : found)
            QVERIFY2(r.outcome == SessionJournal::Recovered::Kept ||
                         r.outcome == SessionJournal::Recovered::AlreadyKept,
                     qPrintable(r.line()));
        QCOMPARE(journal.filePath(), QDir(dir.path()).filePath(Session));
    }

    // A left session file that cannot be kept now (here: a folder that takes
    // no file) stays, is shown as a lasting problem, and is kept after the
    // first game once the folder can be written again.
    void keptOnceTheFolderCanBeWritten()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ScratchFs fs(dir.filePath("day"), 1 << 20);
        if (!fs.problem().isEmpty())
            QSKIP(qPrintable(fs.problem()));
        {
            QFile left(QDir(fs.path()).filePath(Session));
            QVERIFY(left.open(QIODevice::WriteOnly));
            left.write(Rows);
        }
        QVERIFY(fs.makeReadOnly());

        SessionJournal journal;
        const QList<SessionJournal::Recovered> found = journal.begin(QDir(fs.path()));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().outcome, SessionJournal::Recovered::Failed);
        QVERIFY2(found.first().error.contains("Read-only"), qPrintable(found.first().error));
        QCOMPARE(journal.takeLines(), QStringList{found.first().line()});
        QVERIFY(found.first().line().startsWith(
            "Priebežný zoznam súťažiacich ZoznamZiakov_priebezny.csv z behu, ktorý nebol riadne "
            "ukončený, sa nepodarilo uložiť ako zoznam: "));
        QVERIFY(journal.problem().contains(found.first().line()));

        QVERIFY(!journal.write("game 1\r\n").isEmpty());
        QStringList problem = journal.problem().split('\n');
        QCOMPARE(problem.size(), 2);
        QVERIFY2(problem.first().startsWith("Priebežný zoznam súťažiacich sa nepodarilo uložiť: "
                                            "Súbor „"),
                 qPrintable(problem.first()));
        // The same fault after the next game: no new line.
        QCOMPARE(journal.takeLines(), QStringList{});
        QCOMPARE(readAll(QDir(fs.path()).filePath(Session)), Rows);

        QVERIFY(fs.makeWritable());
        QCOMPARE(journal.write("game 2\r\n"), QString());
        QCOMPARE(journal.problem(), QString());
        const QStringList lines = journal.takeLines();
        QCOMPARE(lines.size(), 1);
        const QString list = lines.first().section("súbore ", 1).chopped(1);
        QCOMPARE(readAll(QDir(fs.path()).filePath(list)), Rows);
        QCOMPARE(readAll(journal.filePath()), QByteArray("game 2\r\n"));
    }

    // A day taken up after a crash is offered again after the next one,
    // wherever it stops: before the answer, right after a yes, after its
    // table is written again, after a further game. A no ends it.
    void aContinuedDaySurvivesTheNextStop_data()
    {
        const QByteArray more = Rows + "3;4;555;Ján;1A;ZŠ;jan\r\n";
        QTest::addColumn<QString>("step");
        QTest::addColumn<QByteArrayList>("offered"); // by the start after the stop
        QTest::newRow("before the answer") << "ask" << QByteArrayList{Rows};
        QTest::newRow("after yes") << "yes" << QByteArrayList{Rows};
        QTest::newRow("after yes and its table") << "yes, write" << QByteArrayList{Rows};
        QTest::newRow("after a game") << "yes, write, game" << QByteArrayList{more};
        QTest::newRow("after no") << "no" << QByteArrayList{};
        QTest::newRow("after no and a game") << "no, game" << QByteArrayList{more};
    }
    void aContinuedDaySurvivesTheNextStop()
    {
        QFETCH(QString, step);
        QFETCH(QByteArrayList, offered);
        const QByteArray more = Rows + "3;4;555;Ján;1A;ZŠ;jan\r\n";
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(put(QDir(dir.path()).filePath(Session), Rows));
        {
            SessionJournal again;
            const QList<SessionJournal::Recovered> found = again.begin(QDir(dir.path()));
            QCOMPARE(offeredDays(dir.path(), found), QByteArrayList{Rows});
            QString list;
            for (const SessionJournal::Recovered &r : found)
                if (r.continuable)
                    list = QDir(dir.path()).filePath(r.listFile);
            if (step.startsWith("yes")) {
                again.settle(list);
                // The day goes on in the session file it had.
                QCOMPARE(again.filePath(), QDir(dir.path()).filePath(Session));
            } else if (step.startsWith("no")) {
                again.settle();
                QVERIFY(!QFile::exists(QDir(dir.path()).filePath(Session)));
            }
            if (step.contains("write"))
                QCOMPARE(again.write(Rows), QString());
            if (step.contains("game"))
                QCOMPARE(again.write(more), QString());
            // Stopped here, without a close.
        }
        SessionJournal next;
        const QList<SessionJournal::Recovered> found = next.begin(QDir(dir.path()));
        QCOMPARE(offeredDays(dir.path(), found), offered);
        // Its close ends every day: no session file stays.
        next.settle();
        QCOMPARE(next.finish(), QString());
        QCOMPARE(QDir(dir.path()).entryList({"ZoznamZiakov_priebezny*"}, QDir::Files), {});
    }

    // A start that only keeps the left session files once: a second start
    // right after it (a station that stopped before the question) finds
    // the same day and the same list, and makes no second copy.
    void keptOnceWhateverTheStarts()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(put(QDir(dir.path()).filePath(Session), Rows));
        for (int start = 0; start < 3; ++start) {
            SessionJournal journal;
            const QList<SessionJournal::Recovered> found = journal.begin(QDir(dir.path()));
            QCOMPARE(offeredDays(dir.path(), found), QByteArrayList{Rows});
        }
        QCOMPARE(QDir(dir.path()).entryList({"ZoznamZiakov_*.csv"}, QDir::Files).size(), 2);
    }

#ifdef Q_OS_WIN
    // A session file that another program holds open (a spreadsheet, a
    // backup, a virus scan): one that lets others delete it is replaced at
    // once; one that does not holds up the write, which waits complete in a
    // temporary file, is said in the problem, survives a stop, and lands as
    // soon as the other program lets go.
    void heldByAnotherProgram_data()
    {
        QTest::addColumn<bool>("sharesDelete");
        QTest::addColumn<bool>("stops"); // the station stops while it is held
        QTest::newRow("reader that shares deletion") << true << false;
        QTest::newRow("reader that does not") << false << false;
        QTest::newRow("reader that does not, station stops") << false << true;
    }
    void heldByAnotherProgram()
    {
        QFETCH(bool, sharesDelete);
        QFETCH(bool, stops);
        const QByteArray more = Rows + "3;4;555;Ján;1A;ZŠ;jan\r\n";
        const QByteArray most = more + "4;0;111;Ida;1A;ZŠ;\r\n";
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto journal = std::make_unique<SessionJournal>();
        QVERIFY(journal->begin(QDir(dir.path())).isEmpty());
        QCOMPARE(journal->write(Rows), QString());
        const QString session = journal->filePath();
        HANDLE reader = ::CreateFileW(
            reinterpret_cast<const wchar_t *>(QDir::toNativeSeparators(session).utf16()),
            GENERIC_READ,
            FILE_SHARE_READ | FILE_SHARE_WRITE | (sharesDelete ? FILE_SHARE_DELETE : 0), nullptr,
            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        QVERIFY(reader != INVALID_HANDLE_VALUE);
        auto release = qScopeGuard([&] {
            if (reader != INVALID_HANDLE_VALUE)
                ::CloseHandle(reader);
        });
        // Besides the session file and its lock, nothing of a replace stays
        // in the folder: Wine's own replace left an empty file each time.
        const QStringList own = filesIn(dir.path());
        const QString error = journal->write(more);
        if (sharesDelete) {
            QCOMPARE(error, QString());
            QCOMPARE(readAll(session), more);
            // The old file stays the reader's until it lets go.
            ::CloseHandle(reader);
            reader = INVALID_HANDLE_VALUE;
            QCOMPARE(filesIn(dir.path()), own);
            return;
        }
        QVERIFY2(error.contains("otvorený iný program"), qPrintable(error));
        QVERIFY(journal->isHeld());
        QVERIFY2(journal->problem().contains("zatvorte v ňom tento súbor"),
                 qPrintable(journal->problem()));
        QCOMPARE(readAll(session), Rows);
        // The next game while it is held: its table waits, the older one goes.
        QVERIFY(!journal->write(most).isEmpty());
        const QStringList temps = QDir(dir.path()).entryList({Session + ".*"}, QDir::Files);
        QCOMPARE(temps.size(), 1);
        QCOMPARE(readAll(QDir(dir.path()).filePath(temps.first())), most);
        QStringList ownAndTemp = own + temps;
        ownAndTemp.sort();
        QCOMPARE(filesIn(dir.path()), ownAndTemp);

        if (stops) {
            journal.reset();
            ::CloseHandle(reader);
            reader = INVALID_HANDLE_VALUE;
            SessionJournal next;
            QCOMPARE(offeredDays(dir.path(), next.begin(QDir(dir.path()))), QByteArrayList{most});
            return;
        }
        QSignalSpy retried(journal.get(), &SessionJournal::retried);
        ::CloseHandle(reader);
        reader = INVALID_HANDLE_VALUE;
        QVERIFY(retried.wait(5000));
        QCOMPARE(retried.last().value(0).toString(), QString());
        QVERIFY(!journal->isHeld());
        QCOMPARE(journal->problem(), QString());
        QCOMPARE(readAll(session), most);
        QCOMPARE(filesIn(dir.path()), own);
    }
#endif

    // What a kill between a save's temporary file and its rename left is
    // removed at the next start: only the station's own names, only files
    // old enough not to be written by a second station now.
    void leftoverTemporaryFiles()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        auto leave = [&](const QString &name, int minutesAgo) {
            const QString path = QDir(dir.path()).filePath(name);
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(Rows) != Rows.size() || !f.flush())
                return false;
            return f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                                 QFileDevice::FileModificationTime);
        };
        const QStringList stale = {
            "question_priroda.csv.aB3dE9", "ZoznamZiakov_9278029447066288128.csv.Zz0000",
            "Poradie_2024-05-17.csv.q1W2e3", "Poradie_2024-05-17.pdf.Q1w2E3"};
        const QStringList kept = {"question_priroda.csv.young1", "notes.csv.aB3dE9",
                                  "question_priroda.csv.aB3dE", "question_priroda.txt.aB3dE9",
                                  "question_priroda.csv"};
        for (const QString &name : stale)
            QVERIFY(leave(name, 60));
        for (const QString &name : kept)
            QVERIFY(leave(name, name.contains("young") ? 1 : 60));

        SessionJournal journal;
        QVERIFY(journal.begin(QDir(dir.path())).isEmpty());
        QStringList expected = kept;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(filesIn(dir.path()).filter(QRegularExpression("^(?!ZoznamZiakov_priebezny)")),
                 expected);
        const QStringList lines = journal.takeLines();
        for (const QString &name : stale)
            QVERIFY2(lines.contains("Odstránil sa dočasný súbor " + name +
                                    ", ktorý zostal po prerušenom ukladaní."),
                     qPrintable(lines.join('\n')));
        QCOMPARE(lines.size(), stale.size());
    }

    // A folder that takes no files: every write says so, with the file.
    void folderThatCannotBeWritten()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        ScratchFs fs(dir.filePath("ro"), 1 << 20);
        if (!fs.problem().isEmpty())
            QSKIP(qPrintable(fs.problem()));
        QVERIFY(fs.makeReadOnly());
        SessionJournal journal;
        QVERIFY(journal.begin(QDir(fs.path())).isEmpty());
        const QString error = journal.write(Rows);
        QVERIFY2(error.startsWith("Súbor „" +
                                  QDir::toNativeSeparators(fs.path() + "/ZoznamZiakov_priebezny")),
                 qPrintable(error));
        QVERIFY2(error.contains("Read-only"), qPrintable(error));
        QCOMPARE(filesIn(fs.path()), QStringList{});
    }
};

int main(int argc, char *argv[])
{
    if (argc == 4 && std::strcmp(argv[1], "--run-session") == 0) {
        QCoreApplication app(argc, argv);
        // The arguments as the system gave them: argv has the ANSI code
        // page's letters only on Windows.
        const QStringList arguments = QCoreApplication::arguments();
        SessionJournal journal;
        journal.begin(QDir(arguments.at(2)));
        const QString error = journal.write(arguments.at(3).toUtf8());
        std::printf("%s\n", error.isEmpty() ? "written" : qPrintable(error));
        std::fflush(stdout);
        QThread::sleep(600);
        return 0;
    }
    QCoreApplication app(argc, argv);
    tst_SessionJournal test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sessionjournal.moc"
