#include "platform/filesync.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The file operations behind the station's own files, as each system does
// them: what stands at a name, making a file only where nothing stands,
// renames that never replace, second names, lock files, folder syncs.
class tst_SafeFile : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString at(const QString &name) const { return QDir(m_dir.path()).filePath(name); }
    static bool put(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        QDir(m_dir.path()).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.path()));
        QVERIFY(put(at("old.csv"), "old\r\n"));
        QVERIFY(QDir(m_dir.path()).mkdir("folder"));
    }

    void kindOf_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("missing") << "none.csv" << int(SafeFile::Kind::Missing);
        QTest::newRow("own file") << "old.csv" << int(SafeFile::Kind::OwnFile);
        QTest::newRow("folder") << "folder" << int(SafeFile::Kind::Folder);
    }
    void kindOf()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QCOMPARE(int(SafeFile::kindOf(at(name))), kind);
    }

    // A new file only where nothing stands; the one there stays as it was.
    void createNew_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("status");
        QTest::newRow("free name") << "new.csv" << int(SafeFile::Status::Ok);
        QTest::newRow("a file there") << "old.csv" << int(SafeFile::Status::Taken);
    }
    void createNew()
    {
        QFETCH(QString, name);
        QFETCH(int, status);
        QFile file;
        QString error;
        QCOMPARE(int(SafeFile::createNew(file, at(name), error)), status);
        if (status == int(SafeFile::Status::Ok)) {
            QCOMPARE(file.write("new\r\n"), 5);
            QString reason;
            QVERIFY2(FileSync::file(file, reason), qPrintable(reason));
            file.close();
            QCOMPARE(readAll(at(name)), QByteArray("new\r\n"));
        } else {
            QVERIFY(!error.isEmpty());
            QCOMPARE(readAll(at("old.csv")), QByteArray("old\r\n"));
        }
    }

    // A rename that never replaces, a second name, and the plain rename.
    void renamesAndLinks_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("atTo"); // what stands at to after
        QTest::addColumn<bool>("fromStays");
        QTest::newRow("rename to a free name")
            << "new"
            << "b.csv" << int(SafeFile::Status::Ok) << QByteArray("temp\r\n") << false;
        QTest::newRow("rename onto a file")
            << "new"
            << "old.csv" << int(SafeFile::Status::Taken) << QByteArray("old\r\n") << true;
        QTest::newRow("link to a free name")
            << "link"
            << "b.csv" << int(SafeFile::Status::Ok) << QByteArray("temp\r\n") << true;
        QTest::newRow("link onto a file")
            << "link"
            << "old.csv" << int(SafeFile::Status::Taken) << QByteArray("old\r\n") << true;
        QTest::newRow("rename over a file")
            << "over"
            << "old.csv" << int(SafeFile::Status::Ok) << QByteArray("temp\r\n") << false;
    }
    void renamesAndLinks()
    {
        QFETCH(QString, operation);
        QFETCH(QString, to);
        QFETCH(int, status);
        QFETCH(QByteArray, atTo);
        QFETCH(bool, fromStays);
        QVERIFY(put(at("temp.csv"), "temp\r\n"));
        QString error;
        const SafeFile::Status result =
            operation == "new"    ? SafeFile::renameNew(at("temp.csv"), at(to), error)
            : operation == "link" ? SafeFile::link(at("temp.csv"), at(to), error)
                                  : SafeFile::renameOver(at("temp.csv"), at(to), error);
        if (operation == "link" && result == SafeFile::Status::Unsupported)
            QSKIP(qPrintable("no hard links on this file system: " + error));
        QCOMPARE(int(result), status);
        QCOMPARE(readAll(at(to)), atTo);
        QCOMPARE(QFile::exists(at("temp.csv")), fromStays);
        QCOMPARE(error.isEmpty(), status == int(SafeFile::Status::Ok));
    }

    void remove()
    {
        QString error;
        QCOMPARE(SafeFile::remove(at("old.csv"), error), SafeFile::Status::Ok);
        QVERIFY(!QFile::exists(at("old.csv")));
        QVERIFY(SafeFile::remove(at("old.csv"), error) != SafeFile::Status::Ok);
        QVERIFY(!error.isEmpty());
        // The reason goes into sentences that end with their own full stop.
        QVERIFY2(!error.endsWith('.'), qPrintable(error));
    }

    // A file opened for reading alone can be synced as well: a list is made
    // from a file that a killed run left, whose bytes may not be on the disk.
    void openOwn()
    {
        QFile file;
        QString error;
        QCOMPARE(SafeFile::openOwn(file, at("old.csv"), QIODevice::ReadOnly, error),
                 SafeFile::Status::Ok);
        QCOMPARE(file.readAll(), QByteArray("old\r\n"));
        QVERIFY2(FileSync::file(file, error), qPrintable(error));
        QFile folder;
        QVERIFY(SafeFile::openOwn(folder, at("folder"), QIODevice::ReadOnly, error) !=
                SafeFile::Status::Ok);
        QVERIFY(!error.isEmpty());
    }

    // A lock is held until released: a second taker finds it busy, and
    // takes it once it is free; the file goes with a release that removes.
    void lockFile()
    {
        const QString path = at("station.lock");
        SafeFile::Lock first;
        QByteArray content;
        SafeFile::Kind kind;
        QString error;
        const SafeFile::LockStatus taken = SafeFile::lock(path, first, content, kind, error);
        if (taken == SafeFile::LockStatus::Unlocked)
            QSKIP("this file system keeps no locks");
        QCOMPARE(taken, SafeFile::LockStatus::Locked);
        QVERIFY(content.isEmpty());
        QVERIFY2(SafeFile::setLockContent(first, "1\nbzukii\nhere\n", error), qPrintable(error));

        SafeFile::Lock second;
        QCOMPARE(SafeFile::lock(path, second, content, kind, error), SafeFile::LockStatus::Busy);
        QVERIFY(!second.isValid());

        SafeFile::unlock(first, false);
        QVERIFY(!first.isValid());
        QCOMPARE(SafeFile::lock(path, second, content, kind, error), SafeFile::LockStatus::Locked);
        QCOMPARE(content, QByteArray("1\nbzukii\nhere\n"));
        SafeFile::unlock(second, true);
        QVERIFY(!QFile::exists(path));
    }

    void lockOnAFolder()
    {
        SafeFile::Lock lock;
        QByteArray content;
        SafeFile::Kind kind;
        QString error;
        QCOMPARE(SafeFile::lock(at("folder"), lock, content, kind, error),
                 SafeFile::LockStatus::NotAFile);
        QCOMPARE(kind, SafeFile::Kind::Folder);
        QVERIFY(!lock.isValid());
    }

    void folderSync()
    {
        QString error;
        QVERIFY2(FileSync::folder(m_dir.path(), &error), qPrintable(error));
#ifndef Q_OS_WIN
        // Windows writes its renames through and has nothing to sync here.
        QVERIFY(!FileSync::folder(at("no such folder"), &error));
        QVERIFY(!error.isEmpty());
#endif
    }
};

QTEST_GUILESS_MAIN(tst_SafeFile)
#include "tst_safefile.moc"
