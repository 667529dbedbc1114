#include "platform/filesync.h"
#include "platform/sharedread.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The Windows halves of the file code: a question file read while others
// may read it but not write it, and written bytes synced to the disk.
class TestPlatformWin : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // While the station reads a question file, others may read it too, but
    // an editor cannot write it half-way through the read.
    void sharedReadLetsOthersReadOnly()
    {
        const QString path = write(QStringLiteral("question_a.csv"), "A\nq;1;2;3;4;1\n");
        QVERIFY(!path.isEmpty());
        QFile file;
        QString error;
        QVERIFY2(SharedRead::open(file, path, error), qPrintable(error));
        QFile reader(path);
        QVERIFY(reader.open(QIODevice::ReadOnly));
        QCOMPARE(reader.readAll(), QByteArray("A\nq;1;2;3;4;1\n"));
        QFile writer(path);
        QVERIFY(!writer.open(QIODevice::WriteOnly | QIODevice::Append));
        QCOMPARE(file.readAll(), QByteArray("A\nq;1;2;3;4;1\n"));
        file.close();
        QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Append));
    }

    // A file that another program is writing is not read half-written: the
    // open fails with the system's reason.
    void sharedReadRefusesAFileBeingWritten()
    {
        const QString path = write(QStringLiteral("question_b.csv"), "B\n");
        QVERIFY(!path.isEmpty());
        QFile writer(path);
        QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Append));
        QFile file;
        QString error;
        QVERIFY(!SharedRead::open(file, path, error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!file.isOpen());
    }

    void sharedReadNamesTheReasonForAMissingFile()
    {
        QFile file;
        QString error;
        QVERIFY(!SharedRead::open(file, m_dir.filePath(QStringLiteral("none.csv")), error));
        QVERIFY(!error.isEmpty());
    }

    // Letters outside the ANSI code page reach the system whole.
    void sharedReadOpensAnyName()
    {
        const QString path = write(QStringLiteral("question_Ťažké Ω 文.csv"), "T\n");
        QVERIFY(!path.isEmpty());
        QFile file;
        QString error;
        QVERIFY2(SharedRead::open(file, path, error), qPrintable(error));
        QCOMPARE(file.readAll(), QByteArray("T\n"));
    }

    void syncOfAWrittenFile()
    {
        QFile file(m_dir.filePath(QStringLiteral("list.csv")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("1;2;3\r\n"), qint64(7));
        QVERIFY(file.flush());
        QString error;
        QVERIFY2(FileSync::file(file, error), qPrintable(error));
        QVERIFY(error.isEmpty());
        // The folder has nothing to sync on Windows, and says nothing.
        FileSync::folder(m_dir.path());
    }

    // A file that is not open cannot be synced, and the reason says why.
    void syncOfAClosedFileFails()
    {
        QFile file(m_dir.filePath(QStringLiteral("closed.csv")));
        QString error;
        QVERIFY(!FileSync::file(file, error));
        QVERIFY(!error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPlatformWin)
#include "tst_platform_win.moc"
