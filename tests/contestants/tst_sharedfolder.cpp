#include "contestants/listfile.h"
#include "contestants/listfilename.h"
#include "contestants/sessionjournal.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

// A working folder shared with other users: whatever another user (or a
// mistake) puts under a name the station writes, the station never writes
// through it, never blocks on it, never takes it for its own, and says so.
namespace {

const QByteArray Rows = "No.;Body;\xc4\x8c"
                        "as;\"Meno a priezvisko\";Trieda;\xc5\xa0kola;eMail\r\n"
                        "1;3;1234;\"Eva Malá\";2B;Gymnázium;eva\r\n";
const QByteArray Teacher = "the teacher's own file\n";
const QByteArray Foreign = "another user's file\n";
constexpr uid_t OtherUser = 4242;
constexpr uid_t Nobody = 65534;
// A session file left at 10:30 on 17 May 2024 becomes this list.
const QDateTime LeftAt(QDate(2024, 5, 17), QTime(10, 30));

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

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

bool setModified(const QString &path, const QDateTime &local)
{
    const timespec times[2] = {{local.toSecsSinceEpoch(), 0}, {local.toSecsSinceEpoch(), 0}};
    return ::utimensat(AT_FDCWD, native(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// What an entry is and holds, to tell that nobody touched it.
QString describeEntry(const QString &path)
{
    struct stat st
    {
    };
    if (::lstat(native(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    if (S_ISLNK(st.st_mode)) {
        char target[4096];
        const ssize_t n = ::readlink(native(path).constData(), target, sizeof target);
        return QStringLiteral("link to ") +
               QString::fromLocal8Bit(target, int(qMax<ssize_t>(n, 0)));
    }
    QString kind = S_ISFIFO(st.st_mode)  ? QStringLiteral("fifo")
                   : S_ISCHR(st.st_mode) ? QStringLiteral("device")
                   : S_ISDIR(st.st_mode) ? QStringLiteral("folder")
                                         : QStringLiteral("file ") + readAll(path);
    return kind + QStringLiteral(" of ") + QString::number(st.st_uid);
}

} // namespace

class tst_SharedFolder : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    QString m_work;    // the working folder
    QString m_outside; // what links point to, outside the working folder

    static bool isRoot() { return ::geteuid() == 0; }

    // Puts an entry of kind at path. Returns an empty string or why not.
    QString plant(const QString &path, const QString &kind)
    {
        const QByteArray name = native(path);
        if (kind == "dangling link")
            return ::symlink(native(m_outside + "/made-by-the-station.csv").constData(),
                             name.constData()) == 0
                       ? QString()
                       : QString::fromLocal8Bit(std::strerror(errno));
        if (kind == "link to a file")
            return ::symlink(native(m_outside + "/teacher.txt").constData(), name.constData()) == 0
                       ? QString()
                       : QString::fromLocal8Bit(std::strerror(errno));
        if (kind == "link to a folder")
            return ::symlink(native(m_outside + "/folder").constData(), name.constData()) == 0
                       ? QString()
                       : QString::fromLocal8Bit(std::strerror(errno));
        if (kind == "fifo")
            return ::mkfifo(name.constData(), 0666) == 0
                       ? QString()
                       : QString::fromLocal8Bit(std::strerror(errno));
        if (kind == "device") {
            if (!isRoot())
                return QStringLiteral("making a device node needs root");
            return ::mknod(name.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0
                       ? QString()
                       : QString::fromLocal8Bit(std::strerror(errno));
        }
        if (kind == "foreign file") {
            if (!isRoot())
                return QStringLiteral("giving a file to another user needs root");
            if (!writeFile(path, Foreign) || ::chmod(name.constData(), 0666) != 0 ||
                ::chown(name.constData(), OtherUser, OtherUser) != 0)
                return QString::fromLocal8Bit(std::strerror(errno));
            return QString();
        }
        return QStringLiteral("unknown kind ") + kind;
    }

    // Nothing outside the working folder changed.
    void verifyOutsideUntouched()
    {
        QCOMPARE(readAll(m_outside + "/teacher.txt"), Teacher);
        QVERIFY(!QFileInfo::exists(m_outside + "/made-by-the-station.csv"));
        QCOMPARE(QDir(m_outside + "/folder").entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{});
    }

    // The planted entry's name for a slot-1 role.
    static QString nameFor(const QString &role)
    {
        if (role == "session file")
            return SessionJournal::sessionFileName(1);
        if (role == "lock file")
            return SessionJournal::lockFileName(1);
        if (role == "temporary file")
            return SessionJournal::sessionFileName(1) + ".abc123";
        return ListFileName::generated(LeftAt); // where a left session file goes
    }

    static void entryTable()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("kind");
        for (const char *role : {"session file", "lock file", "temporary file", "recovered list"})
            for (const char *kind : {"dangling link", "link to a file", "link to a folder", "fifo",
                                     "device", "foreign file"})
                QTest::addRow("%s: %s", role, kind) << QString(role) << QString(kind);
    }

    // Plants the entry, and for the recovered list a session file of the
    // station's user that was left at LeftAt.
    void prepare(const QString &role, const QString &kind, uid_t station)
    {
        const QString planted = QDir(m_work).filePath(nameFor(role));
        const QString problem = plant(planted, kind);
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        if (role == "recovered list") {
            const QString left = QDir(m_work).filePath(SessionJournal::sessionFileName(1));
            QVERIFY(writeFile(left, Rows));
            QCOMPARE(::chown(native(left).constData(), station, station), 0);
            QVERIFY(setModified(left, LeftAt));
        }
    }

    // What the station must have done: its data where it belongs, the entry
    // and everything outside as they were, and a line about the entry.
    void verifyOutcome(const QString &role, const QString &entryBefore, const QString &sessionFile,
                       const QString &error, const QStringList &lines)
    {
        QCOMPARE(error, QString());
        const QString planted = QDir(m_work).filePath(nameFor(role));
        QCOMPARE(describeEntry(planted), entryBefore);
        verifyOutsideUntouched();
        if (role == "recovered list") {
            // The left session file went to the next free name; the slot
            // is free again for the new session.
            const QString next = QString(nameFor(role)).replace(".csv", "_2.csv");
            QCOMPARE(readAll(QDir(m_work).filePath(next)), Rows);
            QVERIFY(lines.contains("Zoznam súťažiacich z behu, ktorý nebol riadne ukončený, je "
                                   "uložený v súbore " +
                                   next + "."));
            QCOMPARE(sessionFile, SessionJournal::sessionFileName(1));
        } else if (role == "temporary file") {
            // Not the station's: not taken as a left game, not removed.
            QCOMPARE(sessionFile, SessionJournal::sessionFileName(1));
            QVERIFY2(lines.filter("Súbor " + nameFor(role) + " ").size() == 1,
                     qPrintable(lines.join('\n')));
        } else {
            QCOMPARE(sessionFile, SessionJournal::sessionFileName(2));
            QVERIFY2(lines.filter("Súbor " + nameFor(role) + " ").size() == 1,
                     qPrintable(lines.join('\n')));
            QVERIFY2(lines.filter("stanica ho nechá tak").size() == 1,
                     qPrintable(lines.join('\n')));
        }
        QCOMPARE(readAll(QDir(m_work).filePath(sessionFile)), Rows + "2;0;0;x;;;\r\n");
    }

private slots:
    void init()
    {
        QVERIFY(m_root.isValid());
        const QString base = m_root.filePath(QString::fromLatin1(QTest::currentTestFunction()) +
                                             QString::fromLatin1(QTest::currentDataTag())
                                                 .replace(QRegularExpression("[^A-Za-z]"), "_"));
        m_work = base + "/work";
        m_outside = base + "/outside";
        QVERIFY(QDir().mkpath(m_work));
        QVERIFY(QDir().mkpath(m_outside + "/folder"));
        QVERIFY(writeFile(m_outside + "/teacher.txt", Teacher));
        // Another user may look around (and, in the sticky folder, write).
        for (const QString &folder : {m_root.path(), base, m_outside, m_outside + "/folder"})
            QCOMPARE(::chmod(native(folder).constData(), 0777), 0);
        QCOMPARE(::chmod(native(m_work).constData(), 01777), 0);
    }

    // The station as this process's user, the entries another user's or
    // its own mistakes.
    void entryUnderAStationName_data() { entryTable(); }
    void entryUnderAStationName()
    {
        QFETCH(QString, role);
        QFETCH(QString, kind);
        prepare(role, kind, ::geteuid());
        const QString before = describeEntry(QDir(m_work).filePath(nameFor(role)));

        SessionJournal journal;
        journal.begin(QDir(m_work));
        QString error = journal.write(Rows);
        if (error.isEmpty())
            error = journal.write(Rows + "2;0;0;x;;;\r\n");
        verifyOutcome(role, before, QFileInfo(journal.filePath()).fileName(), error,
                      journal.takeLines());
        QCOMPARE(journal.problem(), QString());

        // A normal end removes the station's own files only.
        const QString own = journal.filePath();
        QCOMPARE(journal.finish(), QString());
        QVERIFY(!QFileInfo::exists(own));
        QCOMPARE(describeEntry(QDir(m_work).filePath(nameFor(role))), before);
    }

    // The same in a sticky folder, with the station run by a second user:
    // there it may neither rename nor remove the first user's entries. The
    // station runs in a child process that drops root's rights.
    void entryOfAnotherUserInAStickyFolder_data() { entryTable(); }
    void entryOfAnotherUserInAStickyFolder()
    {
        QFETCH(QString, role);
        QFETCH(QString, kind);
        if (!isRoot())
            QSKIP("switching to a second user needs root");
        prepare(role, kind, Nobody);
        const QString before = describeEntry(QDir(m_work).filePath(nameFor(role)));

        int channel[2];
        QCOMPARE(::pipe(channel), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(channel[0]);
            QByteArray report;
            if (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) {
                report = "cannot become nobody";
            } else {
                SessionJournal journal;
                journal.begin(QDir(m_work));
                QString error = journal.write(Rows);
                if (error.isEmpty())
                    error = journal.write(Rows + "2;0;0;x;;;\r\n");
                report = (QFileInfo(journal.filePath()).fileName() + '\n' + error + '\n' +
                          journal.takeLines().join('\n'))
                             .toUtf8();
                // Ends as if killed: the session file stays to be looked at.
            }
            const ssize_t ignored = ::write(channel[1], report.constData(), size_t(report.size()));
            Q_UNUSED(ignored);
            ::_exit(0);
        }
        ::close(channel[1]);
        QByteArray report;
        // A station that blocks in open() would never answer.
        for (;;) {
            pollfd ready{channel[0], POLLIN, 0};
            if (::poll(&ready, 1, 20000) <= 0) {
                ::kill(child, SIGKILL);
                ::waitpid(child, nullptr, 0);
                ::close(channel[0]);
                QFAIL("the station did not finish within 20 s");
            }
            char buffer[4096];
            const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            report.append(buffer, int(n));
        }
        ::close(channel[0]);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));

        const QStringList parts = QString::fromUtf8(report).split('\n');
        QVERIFY2(parts.size() >= 2, report.constData());
        verifyOutcome(role, before, parts.at(0), parts.at(1), parts.mid(2));
        struct stat st
        {
        };
        QCOMPARE(::lstat(native(QDir(m_work).filePath(parts.at(0))).constData(), &st), 0);
        QCOMPARE(st.st_uid, Nobody);
    }

    // A lock taken on another computer is not stolen: its session file stays
    // as it is, the operator learns whose it is, and this station takes the
    // next slot.
    void lockOfAnotherComputer()
    {
        const QString session = QDir(m_work).filePath(SessionJournal::sessionFileName(1));
        const QString lock = QDir(m_work).filePath(SessionJournal::lockFileName(1));
        QVERIFY(writeFile(session, Rows));
        QVERIFY(writeFile(lock, "4321\nbzukii\nucebna-3-pc7\n"));

        SessionJournal journal;
        const QList<SessionJournal::Recovered> found = journal.begin(QDir(m_work));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().outcome, SessionJournal::Recovered::OtherHost);
        QCOMPARE(found.first().host, QString("ucebna-3-pc7"));
        QCOMPARE(journal.takeLines(),
                 QStringList{"Priebežný zoznam súťažiacich ZoznamZiakov_priebezny.csv patrí "
                             "stanici na počítači ucebna-3-pc7 (zámok "
                             "ZoznamZiakov_priebezny.lock). Ak tá stanica už nebeží, zatvorte "
                             "túto stanicu, odstráňte súbor ZoznamZiakov_priebezny.lock a "
                             "spustite ju znova; zoznam sa potom uloží."});
        QCOMPARE(QFileInfo(journal.filePath()).fileName(), SessionJournal::sessionFileName(2));
        QCOMPARE(journal.write("mine\r\n"), QString());
        // Said once: the games after it do not repeat it.
        QCOMPARE(journal.takeLines(), QStringList{});
        QCOMPARE(readAll(session), Rows);
        QCOMPARE(readAll(lock), QByteArray("4321\nbzukii\nucebna-3-pc7\n"));
        journal.finish();

        // The operator removes the lock: the next start keeps the list.
        QVERIFY(QFile::remove(lock));
        SessionJournal next;
        const QList<SessionJournal::Recovered> kept = next.begin(QDir(m_work));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().outcome, SessionJournal::Recovered::Kept);
        QCOMPARE(readAll(QDir(m_work).filePath(kept.first().listFile)), Rows);
        // A day to go on with: its session file waits for the answer.
        QVERIFY(kept.first().continuable);
        QCOMPARE(readAll(session), Rows);
        next.settle();
        QVERIFY(!QFileInfo::exists(session));
    }

    // The close's list never goes through a link or over anything at its
    // name; it takes the next free one.
    void closeListTakesAFreeName_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind :
             {"dangling link", "link to a file", "link to a folder", "fifo", "foreign file"})
            QTest::newRow(kind) << QString(kind);
    }
    void closeListTakesAFreeName()
    {
        QFETCH(QString, kind);
        const QString wanted = QDir(m_work).filePath("ZoznamZiakov_1.csv");
        const QString problem = plant(wanted, kind);
        if (!problem.isEmpty())
            QSKIP(qPrintable(problem));
        const QString before = describeEntry(wanted);
        QString name = wanted;
        QCOMPARE(ListFile::writeNew(name, Rows), QString());
        QCOMPARE(name, QDir(m_work).filePath("ZoznamZiakov_1_2.csv"));
        QCOMPARE(readAll(name), Rows);
        QCOMPARE(describeEntry(wanted), before);
        verifyOutsideUntouched();
    }

    // A save through the dialog onto a link or a special file is refused
    // with the reason; nothing is written anywhere.
    void dialogSaveOntoALinkIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("dangling link") << "dangling link"
                                       << "je symbolický odkaz";
        QTest::newRow("link to a file") << "link to a file"
                                        << "je symbolický odkaz";
        QTest::newRow("fifo") << "fifo"
                              << "je špeciálny súbor";
    }
    void dialogSaveOntoALinkIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        const QString target = QDir(m_work).filePath("export.csv");
        QCOMPARE(plant(target, kind), QString());
        const QString before = describeEntry(target);
        const QString error = ListFile::write(target, Rows);
        QVERIFY2(error.startsWith("Súbor „" + QDir::toNativeSeparators(target) +
                                  "“ sa nepodarilo vytvoriť: " + reason),
                 qPrintable(error));
        QCOMPARE(describeEntry(target), before);
        QCOMPARE(QDir(m_work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{"export.csv"});
        verifyOutsideUntouched();
    }
};

QTEST_GUILESS_MAIN(tst_SharedFolder)
#include "tst_sharedfolder.moc"
