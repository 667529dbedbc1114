#include "contestants/listfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_ListFile : public QObject
{
    Q_OBJECT

private:
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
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
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        const QString path = dir.filePath(relative);
        const QString error = ListFile::write(path, "data");
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.contains(QDir::toNativeSeparators(path)), qPrintable(error));
        // The system's reason follows the name.
        QVERIFY2(!error.section(QStringLiteral("\": "), 1).isEmpty(), qPrintable(error));
        QVERIFY(QFileInfo(dir.filePath("folder")).isDir());
    }
};

QTEST_GUILESS_MAIN(tst_ListFile)
#include "tst_listfile.moc"
