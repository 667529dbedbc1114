#include "questions/questionfile.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <sys/types.h>
#endif

namespace {

using Lines = QList<QByteArray>;

const Lines setLines{"Zvieratá; okruh 1", "Koľko nôh má pavúk?;6;8;10;12;2",
                     "Ktorý vták nelieta?;Vrabec;Tučniak;Sokol;Orol;2", "",
                     "Čo je \"ťava\"?;a;b;c;d;4"};

QByteArray joined(const Lines &lines, const QByteArray &lineEnd, bool finalBreak)
{
    QByteArray out = lines.join(lineEnd);
    if (finalBreak)
        out += lineEnd;
    return out;
}

QByteArray encoded(const QByteArray &utf8, const QString &encoding)
{
    const QString text = QString::fromUtf8(utf8);
    if (encoding == "utf8")
        return utf8;
    if (encoding == "utf8bom")
        return QByteArray("\xEF\xBB\xBF") + utf8;
    QStringEncoder encoder(encoding == "utf16le" ? QStringConverter::Utf16LE
                                                 : QStringConverter::Utf16BE);
    const QByteArray mark = encoding == "utf16le" ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    return mark + QByteArray(encoder(text));
}

} // namespace

class TestQuestionFile : public QObject
{
    Q_OBJECT

private slots:
    void sameLinesInEveryForm_data();
    void sameLinesInEveryForm();
    void split_data();
    void split();
    void text_data();
    void text();
    void readsFile_data();
    void readsFile();
    void readFailures();
    void bigInput_data();
    void bigInput();

private:
    QString write(const QString &name, const QByteArray &bytes);
    QTemporaryDir m_dir;
};

QString TestQuestionFile::write(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

void TestQuestionFile::sameLinesInEveryForm_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::addColumn<bool>("finalBreak");

    const QList<QPair<const char *, QByteArray>> ends{{"CRLF", "\r\n"}, {"LF", "\n"}, {"CR", "\r"}};
    for (const char *enc : {"utf8", "utf8bom", "utf16le", "utf16be"}) {
        for (const auto &end : ends) {
            for (bool finalBreak : {false, true})
                QTest::addRow("%s %s %s", enc, end.first, finalBreak ? "final break" : "no break")
                    << QString::fromLatin1(enc) << end.second << finalBreak;
        }
    }
}

void TestQuestionFile::sameLinesInEveryForm()
{
    QFETCH(QString, encoding);
    QFETCH(QByteArray, lineEnd);
    QFETCH(bool, finalBreak);

    const QByteArray bytes = encoded(joined(setLines, lineEnd, finalBreak), encoding);
    QCOMPARE(QuestionFile::splitLines(QuestionFile::textFromBytes(bytes)), setLines);

    Lines lines;
    QString error;
    QVERIFY(QuestionFile::read(write("set.csv", bytes), lines, error));
    QCOMPARE(lines, setLines);
    QVERIFY(error.isEmpty());
}

void TestQuestionFile::split_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Lines>("lines");

    QTest::newRow("empty") << QByteArray() << Lines{};
    QTest::newRow("one LF") << QByteArray("\n") << Lines{""};
    QTest::newRow("one CR") << QByteArray("\r") << Lines{""};
    QTest::newRow("one CRLF") << QByteArray("\r\n") << Lines{""};
    QTest::newRow("LF CR is two breaks") << QByteArray("\n\r") << Lines{"", ""};
    QTest::newRow("a LF CR b") << QByteArray("a\n\rb") << Lines{"a", "", "b"};
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << Lines{"a", "", "b"};
    QTest::newRow("no final break") << QByteArray("a\nb") << Lines{"a", "b"};
    QTest::newRow("final CRLF") << QByteArray("a\r\nb\r\n") << Lines{"a", "b"};
    QTest::newRow("two final breaks") << QByteArray("a\n\n") << Lines{"a", ""};
    QTest::newRow("empty lines kept")
        << QByteArray("\n\na\n\n\nb") << Lines{"", "", "a", "", "", "b"};
    QTest::newRow("mixed ends") << QByteArray("a\rb\nc\r\nd") << Lines{"a", "b", "c", "d"};
    QTest::newRow("nothing trimmed") << QByteArray("  a \t\n\tb ") << Lines{"  a \t", "\tb "};
    QTest::newRow("no line break") << QByteArray("title") << Lines{"title"};
    QTest::newRow("NUL kept") << QByteArray("a\0b\nc", 5) << Lines{QByteArray("a\0b", 3), "c"};
}

void TestQuestionFile::split()
{
    QFETCH(QByteArray, text);
    QFETCH(Lines, lines);
    QCOMPARE(QuestionFile::splitLines(text), lines);
}

void TestQuestionFile::text_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("utf8");

    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("plain bytes unchanged") << QByteArray("a\xFF\xC3z") << QByteArray("a\xFF\xC3z");
    QTest::newRow("UTF-8 mark dropped") << QByteArray("\xEF\xBB\xBFok") << QByteArray("ok");
    QTest::newRow("UTF-8 mark only") << QByteArray("\xEF\xBB\xBF") << QByteArray();
    QTest::newRow("second UTF-8 mark is text")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << QByteArray("\xEF\xBB\xBFx");
    QTest::newRow("broken UTF-8 mark unchanged")
        << QByteArray("\xEF\xBB") << QByteArray("\xEF\xBB");
    QTest::newRow("invalid UTF-8 after mark unchanged")
        << QByteArray("\xEF\xBB\xBF\xC3(\xFF") << QByteArray("\xC3(\xFF");
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE\x61\x00\x3E\x01", 6) << QByteArray("aľ");
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\x00\x61\x01\x3E", 6) << QByteArray("aľ");
    QTest::newRow("UTF-16 LE mark only") << QByteArray("\xFF\xFE") << QByteArray();
    QTest::newRow("second UTF-16 mark is text") << QByteArray("\xFF\xFE\xFF\xFE\x61\x00", 6)
                                                << QByteArray("\xEF\xBB\xBF"
                                                              "a");
    QTest::newRow("UTF-16 odd byte count")
        << QByteArray("\xFF\xFE\x61\x00\x62", 5) << QByteArray("a\xEF\xBF\xBD");
    QTest::newRow("UTF-16 lone surrogate") << QByteArray("\xFF\xFE\x00\xD8\x61\x00", 6)
                                           << QByteArray("\xEF\xBF\xBD"
                                                         "a");
    QTest::newRow("UTF-16 lone low surrogate at end")
        << QByteArray("\xFF\xFE\x61\x00\x00\xDC", 6) << QByteArray("a\xEF\xBF\xBD");
    QTest::newRow("UTF-16 BE reversed pair")
        << QByteArray("\xFE\xFF\xDE\x00\xD8\x3D", 6) << QByteArray("\xEF\xBF\xBD\xEF\xBF\xBD");
    QTest::newRow("UTF-16 surrogate pair")
        << QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6) << QByteArray("\xF0\x9F\x98\x80");
    QTest::newRow("FF FE wins over UTF-8") << QByteArray("\xFF\xFE\x0A\x00", 4) << QByteArray("\n");
}

void TestQuestionFile::text()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, utf8);
    QCOMPARE(QuestionFile::textFromBytes(bytes), utf8);
}

void TestQuestionFile::readsFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Lines>("lines");

    QTest::newRow("empty file") << QByteArray() << Lines{};
    QTest::newRow("one break") << QByteArray("\r\n") << Lines{""};
    QTest::newRow("title only") << QByteArray("Názov;x\r\n") << Lines{"Názov;x"};
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 37 + 11) % 256));
    QTest::newRow("binary") << binary << QuestionFile::splitLines(binary);
    QTest::newRow("invalid UTF-8 unchanged")
        << QByteArray("N\xE1zov\n\xC3\x28;\xF8\x88\x80\x80\x80;b\n")
        << Lines{"N\xE1zov", "\xC3\x28;\xF8\x88\x80\x80\x80;b"};
}

void TestQuestionFile::readsFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Lines, lines);
    Lines read{"stale"};
    QString error;
    QVERIFY(QuestionFile::read(write("file.csv", bytes), read, error));
    QCOMPARE(read, lines);
}

void TestQuestionFile::readFailures()
{
    Lines lines{"stale"};
    QString error;

    QVERIFY(!QuestionFile::read(m_dir.filePath("missing.csv"), lines, error));
    QVERIFY(lines.isEmpty());
    QVERIFY(!error.isEmpty());

    QVERIFY(QDir(m_dir.path()).mkpath("question_dir.csv"));
    lines = {"stale"};
    error.clear();
    QVERIFY(!QuestionFile::read(m_dir.filePath("question_dir.csv"), lines, error));
    QVERIFY(lines.isEmpty());
    QVERIFY(!error.isEmpty());

#ifdef Q_OS_UNIX
    // Reading a pipe whole would wait for a writer for ever.
    const QByteArray fifo = QFile::encodeName(m_dir.filePath("question_fifo.csv"));
    QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
    error.clear();
    QVERIFY(!QuestionFile::read(QString::fromLocal8Bit(fifo), lines, error));
    QVERIFY(!error.isEmpty());
#endif
}

void TestQuestionFile::bigInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("longestLine");

    QTest::newRow("1 MB line") << QByteArray("Názov\n") + QByteArray(1 << 20, 'x') << 2
                               << (1 << 20);
    QTest::newRow("a million empty lines") << QByteArray(1000000, '\n') << 1000000 << 0;
    QByteArray many;
    for (int i = 0; i < 1000000; ++i)
        many += "Otázka;a;b;c;d;1\r\n";
    QTest::newRow("a million question lines")
        << many << 1000000 << int(QByteArray("Otázka;a;b;c;d;1").size());
}

void TestQuestionFile::bigInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, lineCount);
    QFETCH(int, longestLine);

    Lines lines;
    QString error;
    QVERIFY(QuestionFile::read(write("big.csv", bytes), lines, error));
    QCOMPARE(lines.size(), lineCount);
    qsizetype longest = 0;
    for (const QByteArray &line : lines)
        longest = qMax(longest, line.size());
    QCOMPARE(longest, qsizetype(longestLine));
}

QTEST_APPLESS_MAIN(TestQuestionFile)
#include "tst_questionfile.moc"
