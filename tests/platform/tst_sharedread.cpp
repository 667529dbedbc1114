/*
 * Runs one whole-file read against real files in a temporary folder and checks the status, bytes,
 * size and reason it gives back. The folder is filled once, before the data function builds its
 * rows from paths inside it. Each row then drives one call, and its limit decides between a full
 * read and a refusal. On Linux, two more rows read the process's own command line, whose length is
 * only known by reading it first.
 */
#include "platform/sharedread.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

// Reading a whole file under a limit: question sets and imports come from
// folders that anyone can put anything into.
class tst_SharedRead : public QObject
{
    Q_OBJECT

private:
    // Removed with its contents when the test object is destroyed, so the paths in the rows stay
    // valid for the whole run.
    QTemporaryDir m_dir;

    QString at(const QString &name) const { return QDir(m_dir.path()).filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QFile file(at("ten.csv"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("0123456789"), qint64(10));
        // Writes out the buffered ten bytes, so later reads find the full size on disk.
        file.close();
        // Opening for writing creates the file, and the temporary closes it at once with nothing
        // in it.
        QFile(at("empty.csv")).open(QIODevice::WriteOnly);
        QVERIFY(QDir(m_dir.path()).mkdir("folder"));
#ifndef Q_OS_WIN
        // This only makes the name; no test opens the pipe for writing.
        QCOMPARE(::mkfifo(QFile::encodeName(at("pipe.csv")).constData(), 0600), 0);
#endif
    }

    void readAll_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("error");

        using S = SharedRead::Status;
        const QString notAFile = QStringLiteral("nie je obyčajný súbor");
        QTest::newRow("under the limit") << at("ten.csv") << qint64(100) << int(S::Read)
                                         << QByteArray("0123456789") << qint64(10) << QString();
        QTest::newRow("at the limit") << at("ten.csv") << qint64(10) << int(S::Read)
                                      << QByteArray("0123456789") << qint64(10) << QString();
        // Ten bytes against a limit of 9: the size is still reported as 10, but no bytes are
        // handed over.
        QTest::newRow("one byte over") << at("ten.csv") << qint64(9) << int(S::TooBig)
                                       << QByteArray() << qint64(10) << QString();
        QTest::newRow("empty") << at("empty.csv") << qint64(10) << int(S::Read) << QByteArray()
                               << qint64(0) << QString();
        QTest::newRow("folder") << at("folder") << qint64(10) << int(S::Failed) << QByteArray()
                                << qint64(-1) << notAFile;
        // An empty error accepts any reason that is not empty, as the system words this one.
        QTest::newRow("missing") << at("none.csv") << qint64(10) << int(S::Failed) << QByteArray()
                                 << qint64(-1) << QString();
#ifndef Q_OS_WIN
        // Opening a pipe for reading would wait for a writer forever.
        QTest::newRow("pipe") << at("pipe.csv") << qint64(10) << int(S::Failed) << QByteArray()
                              << qint64(-1) << notAFile;
#endif
#ifdef Q_OS_LINUX
        // A file that says it is empty and is not, as one that grows between
        // the look at its size and the read: the buffer grows with it, up to
        // one byte past the limit.
        QFile cmdline(QStringLiteral("/proc/self/cmdline"));
        QVERIFY(cmdline.open(QIODevice::ReadOnly));
        const QByteArray args = cmdline.readAll();
        // Keeps the limit of args.size() - 1 below at 4 or more.
        QVERIFY(args.size() > 4);
        QTest::newRow("grows, fits") << cmdline.fileName() << qint64(4096) << int(S::Read) << args
                                     << qint64(args.size()) << QString();
        QTest::newRow("grows past the limit")
            << cmdline.fileName() << qint64(args.size() - 1) << int(S::TooBig) << QByteArray()
            << qint64(args.size()) << QString();
#endif
    }
    void readAll()
    {
        QFETCH(QString, path);
        QFETCH(qint64, limit);
        QFETCH(int, status);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, size);
        QFETCH(QString, error);

        // Starts filled, so rows expecting no bytes prove that the call empties the buffer, also
        // when it fails.
        QByteArray read("stale");
        qint64 found = -1;
        QString reason;
        QCOMPARE(int(SharedRead::readAll(path, limit, read, found, reason)), status);
        QCOMPARE(read, bytes);
        // After a failure the size is not compared, so the -1 in those rows is never checked.
        if (status == int(SharedRead::Status::Failed)) {
            QVERIFY(!reason.isEmpty());
            if (!error.isEmpty())
                QCOMPARE(reason, error);
        } else {
            QCOMPARE(found, size);
        }
    }
};

QTEST_GUILESS_MAIN(tst_SharedRead)
#include "tst_sharedread.moc"
