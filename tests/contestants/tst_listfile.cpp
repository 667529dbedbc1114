/*
 * Runs ListFile::write against real files and reads the result back from disk. The plain tests
 * cover a new file, a replaced one, a relative name and two paths that cannot be written. The
 * table-driven test then breaks the file system or the process limits around one save. It relies
 * on one contract: an empty string means every byte is stored, anything else is the message for
 * the operator. Its steps keep an order: the earlier list is put in place, the fault is set up,
 * the save runs, and only then are message, content and folder checked.
 */
#include "contestants/listfile.h"
#include "tests/contestants/scratchfs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/resource.h>
#endif

class tst_ListFile : public QObject
{
    Q_OBJECT

private:
    // The marker keeps a file that cannot be opened apart from an empty one, so a comparison with
    // empty bytes cannot pass by mistake.
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    // A smaller payload is always the beginning of a larger one: payload(2000) extends
    // payload(1000), and payload(389) is its start. The rows about growing and shrinking lists
    // depend on this.
    static QByteArray payload(int size)
    {
        QByteArray bytes;
        for (int row = 1; bytes.size() < size; ++row)
            bytes += QByteArray::number(row) + ";3;1234;\"Eva Malá\";2B;Gymnázium;eva\r\n";
        // The cut may fall inside a row. The first row has 40 bytes, so payload(55) ends 15 bytes
        // into the second.
        bytes.truncate(size);
        return bytes;
    }

private slots:
    void writesNewFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("a.csv");
        QCOMPARE(ListFile::write(path, "x;y\r\n"), QString());
        QCOMPARE(readAll(path), QByteArray("x;y\r\n"));
    }

    void replacesExistingFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("a.csv");
        QCOMPARE(ListFile::write(path, "a much longer old content\r\n"), QString());
        // Shorter than the old content, so a tail left over from it would show in the comparison.
        QCOMPARE(ListFile::write(path, "new\r\n"), QString());
        QCOMPARE(readAll(path), QByteArray("new\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"a.csv"});
    }

    void relativeNameUsesCurrentFolder()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(dir.path()));
        const QString error = ListFile::write("rel.csv", "r\r\n");
        // Restored before the first check on the result, because a failing check returns at once
        // and would leave the process in a folder about to be removed.
        QDir::setCurrent(before);
        QCOMPARE(error, QString());
        QCOMPARE(readAll(dir.filePath("rel.csv")), QByteArray("r\r\n"));
    }

    void failureNamesFileAndReason_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("missing folder") << "no/such/folder/a.csv";
        QTest::newRow("name is a folder") << "folder";
    }
    void failureNamesFileAndReason()
    {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // Made for both rows: one uses it as the target, and the last check needs it in either
        // case.
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        const QString path = dir.filePath(relative);
        const QString error = ListFile::write(path, "data");
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        // The system's reason follows the name.
        QVERIFY2(!error.section(QStringLiteral("“ sa nepodarilo vytvoriť: "), 1).isEmpty(),
                 qPrintable(error));
        // A failed save must not have removed the folder or put a file in its place.
        QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
    }

    // A save either puts every byte on the disk and says so, or says it
    // failed and leaves an earlier list of that name as it was; never an
    // empty or cut file. Qt buffers 16 KiB, so sizes around that show whether
    // the last flush is checked.
    void wholeOrReported_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("room"); // bytes the fault leaves for the list
        QTest::addColumn<int>("size"); // negative: that many bytes of other content
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<bool>("saved");

        for (const bool earlier : {false, true}) {
            const char *e = earlier ? "over an earlier list" : "new";
            for (const int size : {55, 389, 16383, 16384, 16385, 200000})
                QTest::addRow("full disk, %d bytes, %s", size, e)
                    << "full disk" << 0 << size << earlier << false;
            // 16384 bytes fit into the 65536 left, so this row shows that the full-disk setup
            // alone does not make a save fail.
            QTest::addRow("disk with room, %s", e)
                << "full disk" << 65536 << 16384 << earlier << true;
            QTest::addRow("disk with too little room, %s", e)
                << "full disk" << 65536 << 200000 << earlier << false;
#ifdef Q_OS_UNIX // a limit of the process's own (RLIMIT_FSIZE)
            // 8192 bytes just reach the limit and are saved; 8193 are one too many.
            for (const int size : {55, 8192, 8193, 16384, 16385})
                QTest::addRow("file size limit 8192, %d bytes, %s", size, e)
                    << "file size limit" << 8192 << size << earlier << (size <= 8192);
#endif
            QTest::addRow("read-only folder, %s", e)
                << "read-only folder" << 0 << 389 << earlier << false;
        }
        // A folder that takes no new file but holds a writable list: a list
        // that the new one extends gets the new rows appended; anything else
        // would be a rewrite in place, which a power cut could leave half
        // old, half new, so the old list stays as it was.
        QTest::newRow("no new files, list grows")
            << "no new files" << 65536 << 2000 << true << true;
        // Equal to the earlier 1000 bytes, so there is nothing to append and the save counts as
        // done.
        QTest::newRow("no new files, same list") << "no new files" << 65536 << 1000 << true << true;
        QTest::newRow("no new files, list shrinks")
            << "no new files" << 65536 << 389 << true << false;
        QTest::newRow("no new files, other content")
            << "no new files" << 65536 << -2000 << true << false;
        // This list does extend the old one, but the room ends partway through the append; the old
        // 1000 bytes must still be all that is there.
        QTest::newRow("no new files, too little room")
            << "no new files" << 65536 << 200000 << true << false;
        QTest::newRow("no new files, no list") << "no new files" << 65536 << 389 << false << false;
    }
    void wholeOrReported()
    {
        QFETCH(QString, fault);
        QFETCH(int, room);
        QFETCH(int, size);
        QFETCH(bool, earlier);
        QFETCH(bool, saved);
        const QByteArray before = payload(1000);
        const QByteArray bytes = size >= 0 ? payload(size) : QByteArray(-size, 'x');

        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        // Locals are destroyed in reverse order: elsewhere first, then fs, and scratch with its
        // folder last.
        std::unique_ptr<ScratchFs> fs;
        std::unique_ptr<ScratchFs> elsewhere;
        QString folder = scratch.filePath("lists");
        QVERIFY(QDir().mkpath(folder));
        const QString path = QDir(folder).filePath("list.csv");
        if (fault != "file size limit") {
            fs = std::make_unique<ScratchFs>(folder, 1 << 20);
            if (!fs->problem().isEmpty())
                QSKIP(qPrintable(fs->problem()));
        }
        // Written before the fault is set up, since a full or read-only folder would refuse it.
        if (earlier && fault != "no new files")
            QVERIFY(writeFile(path, before));

        if (fault == "full disk") {
            QVERIFY(fs->fillLeaving(room));
        } else if (fault == "read-only folder") {
            QVERIFY(fs->makeReadOnly());
        } else if (fault == "no new files") {
            // The list lives on a file system of its own with the room given
            // and is bound into the read-only folder.
            elsewhere = std::make_unique<ScratchFs>(scratch.filePath("real"), 1 << 20);
            QVERIFY2(elsewhere->problem().isEmpty(), qPrintable(elsewhere->problem()));
            const QString real = QDir(elsewhere->path()).filePath("list.csv");
            if (earlier) {
                QVERIFY(writeFile(real, before));
                // An empty file as the place to bind onto; it has to be created while the folder
                // still takes new files.
                QVERIFY(writeFile(path, QByteArray()));
                QVERIFY(ScratchFs::bindFile(real, path));
            }
            // Filled after the earlier list is stored, so the room is what remains for new bytes.
            QVERIFY(elsewhere->fillLeaving(room));
            QVERIFY(fs->makeReadOnly());
        }

        QString error;
#ifdef Q_OS_UNIX
        if (fault == "file size limit") {
            rlimit old{};
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
            rlimit limited = old;
            // Only the soft limit is lowered; the hard one stays, so the process may raise it back
            // afterwards.
            limited.rlim_cur = rlim_t(room);
            // By default SIGXFSZ ends the process; when it is ignored, the write beyond the limit
            // fails with an error that the save can report.
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
            error = ListFile::write(path, bytes);
            // Limit and handler go back before any check, so that neither a failed check nor the
            // test's own output runs under them.
            setrlimit(RLIMIT_FSIZE, &old);
            std::signal(SIGXFSZ, oldHandler);
        } else
#endif
        {
            error = ListFile::write(path, bytes);
        }

        if (saved) {
            QCOMPARE(error, QString());
            QCOMPARE(readAll(path), bytes);
        } else {
            // Either wording is accepted, as a fault may strike while the file is created or while
            // it is written; both must name the full path.
            QVERIFY2(error.startsWith("Súbor „" + QDir::toNativeSeparators(path) +
                                      "“ sa nepodarilo vytvoriť: ") ||
                         error.startsWith("Do súboru „" + QDir::toNativeSeparators(path) +
                                          "“ sa nepodarilo zapísať: "),
                     qPrintable(error));
            if (earlier)
                QCOMPARE(readAll(path), before);
            else
                QVERIFY(!QFile::exists(path));
        }
        // No temporary file is left behind.
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.removeAll(".filler");
        // The list is expected if it was there before or was saved now; otherwise the folder must
        // be empty, hidden files included.
        QCOMPARE(left, (earlier || saved) ? QStringList{"list.csv"} : QStringList{});
    }
};

QTEST_GUILESS_MAIN(tst_ListFile)
#include "tst_listfile.moc"
