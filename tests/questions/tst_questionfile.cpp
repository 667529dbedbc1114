/*
 * Checks how the bytes of a question file become lines, from decoding and splitting to the limits
 * of the reader and the cost of the loaded result. Most tests come in pairs: a _data slot fills a
 * table, and the slot of the same name runs once for each row. The byte-level tables go straight
 * to textFromBytes and splitLines, while the others write a file into one shared temporary
 * directory and read it back through QuestionFile::read. Tests of indexes, limits and memory keep
 * the QuestionLines object itself, the rest compare plain lists.
 */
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
#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's allocator, which replaces the system's heap; GCC ships
// no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using Lines = QList<QByteArray>;

// The empty fourth line shows whether breaks are merged, and the quotes must come through
// untouched. The last line must not be empty: without a final break an empty last line would
// vanish, and the expected list would then depend on finalBreak.
const Lines setLines{"Zvieratá; okruh 1", "Koľko nôh má pavúk?;6;8;10;12;2",
                     "Ktorý vták nelieta?;Vrabec;Tučniak;Sokol;Orol;2", "",
                     "Čo je \"ťava\"?;a;b;c;d;4"};

// For {"a", "b"} and CR LF this gives "a\r\nb", or "a\r\nb\r\n" with finalBreak. Both must split
// into the same two lines, since a break ends a line and does not begin another one.
QByteArray joined(const Lines &lines, const QByteArray &lineEnd, bool finalBreak)
{
    QByteArray out = lines.join(lineEnd);
    if (finalBreak)
        out += lineEnd;
    return out;
}

// Reads through the station's reader; lines as a plain list.
bool readLines(const QString &path, Lines &lines, QString &error)
{
    // The list is overwritten whatever the outcome, with what the reader left in this fresh
    // object. Every result other than Read becomes false, so a test that must tell Refused from
    // another failure calls QuestionFile::read itself.
    QuestionLines read;
    const QuestionFile::ReadResult result = QuestionFile::read(path, read, error);
    lines = read.toList();
    return result == QuestionFile::ReadResult::Read;
}

// Knows "utf8", "utf8bom" and "utf16le"; any other name gives big-endian UTF-16. For the UTF-16
// forms the input must be valid UTF-8, or fromUtf8 puts replacement characters into the sample
// before the tested code sees it.
QByteArray encoded(const QByteArray &utf8, const QString &encoding)
{
    const QString text = QString::fromUtf8(utf8);
    if (encoding == "utf8")
        return utf8;
    if (encoding == "utf8bom")
        return QByteArray("\xEF\xBB\xBF") + utf8;
    // With the byte order named, the encoder writes no byte-order mark by default, so the mark is
    // put in front by hand below.
    QStringEncoder encoder(encoding == "utf16le" ? QStringConverter::Utf16LE
                                                 : QStringConverter::Utf16BE);
    const QByteArray mark = encoding == "utf16le" ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    return mark + QByteArray(encoder(text));
}

// Bytes the heap has handed out and not got back, where that can be asked;
// -1 elsewhere.
qint64 heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
    // mallinfo2 came with glibc 2.33, hence the version check; the int fields of the older
    // mallinfo can overflow. Large blocks are mapped outside the arenas and counted in hblkhd
    // alone, so without that term a megabyte of text could go unnoticed.
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#else
    return -1;
#endif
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
    void lineByIndex_data();
    void lineByIndex();
    void sizeLimit_data();
    void sizeLimit();
    void memoryOfALoadedSet_data();
    void memoryOfALoadedSet();

private:
    QString write(const QString &name, const QByteArray &bytes);
    // Shared by all slots and removed with its contents when the test object is destroyed. Rows of
    // one table reuse the same file name in it.
    QTemporaryDir m_dir;
};

// WriteOnly truncates, so a reused name never keeps the tail of a longer earlier row. The file is
// closed, and its buffer written out, when f leaves scope; the path is therefore ready to read on
// return. A failure ends the whole run, because QVERIFY returns without a value and cannot be used
// in a function that returns a QString.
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

    // Four encodings, three line ends and two endings make 24 rows, all with the same expected
    // list.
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
    // Decoding and splitting are checked in memory first, so a failure further down points at the
    // file reading instead.
    QCOMPARE(QuestionFile::splitLines(QuestionFile::textFromBytes(bytes)), setLines);

    Lines lines;
    QString error;
    QVERIFY(readLines(write("set.csv", bytes), lines, error));
    QCOMPARE(lines, setLines);
    QVERIFY(error.isEmpty());
}

// The rule behind the rows: CR LF is one break, any other CR or LF is a break of its own, and text
// after the last break is a line only if there is some.
void TestQuestionFile::split_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<Lines>("lines");

    // No bytes give no lines at all, whereas a single break below gives one empty line.
    QTest::newRow("empty") << QByteArray() << Lines{};
    QTest::newRow("one LF") << QByteArray("\n") << Lines{""};
    QTest::newRow("one CR") << QByteArray("\r") << Lines{""};
    QTest::newRow("one CRLF") << QByteArray("\r\n") << Lines{""};
    QTest::newRow("LF CR is two breaks") << QByteArray("\n\r") << Lines{"", ""};
    QTest::newRow("a LF CR b") << QByteArray("a\n\rb") << Lines{"a", "", "b"};
    // The first CR is not followed by LF and ends "a"; the CR LF after it is one break and ends an
    // empty line.
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << Lines{"a", "", "b"};
    QTest::newRow("no final break") << QByteArray("a\nb") << Lines{"a", "b"};
    QTest::newRow("final CRLF") << QByteArray("a\r\nb\r\n") << Lines{"a", "b"};
    QTest::newRow("two final breaks") << QByteArray("a\n\n") << Lines{"a", ""};
    QTest::newRow("empty lines kept")
        << QByteArray("\n\na\n\n\nb") << Lines{"", "", "a", "", "", "b"};
    QTest::newRow("mixed ends") << QByteArray("a\rb\nc\r\nd") << Lines{"a", "b", "c", "d"};
    QTest::newRow("nothing trimmed") << QByteArray("  a \t\n\tb ") << Lines{"  a \t", "\tb "};
    QTest::newRow("no line break") << QByteArray("title") << Lines{"title"};
    // The length is passed because a QByteArray made from a plain literal stops at the first NUL;
    // a, NUL, b, LF and c are 5 bytes.
    QTest::newRow("NUL kept") << QByteArray("a\0b\nc", 5) << Lines{QByteArray("a\0b", 3), "c"};
}

void TestQuestionFile::split()
{
    QFETCH(QByteArray, text);
    QFETCH(Lines, lines);
    QCOMPARE(QuestionFile::splitLines(text), lines);
}

// Without a mark the bytes pass unchanged, valid UTF-8 or not. A UTF-8 mark is only cut off, while
// a UTF-16 mark starts a conversion in which units without a partner become U+FFFD, the bytes EF
// BF BD.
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
    // The pair 3E 01 read low byte first is U+013E, the letter ľ; the next row holds the same text
    // with each pair swapped.
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE\x61\x00\x3E\x01", 6) << QByteArray("aľ");
    QTest::newRow("UTF-16 BE") << QByteArray("\xFE\xFF\x00\x61\x01\x3E", 6) << QByteArray("aľ");
    QTest::newRow("UTF-16 LE mark only") << QByteArray("\xFF\xFE") << QByteArray();
    // Only the first mark is dropped; the second becomes U+FEFF, in UTF-8 EF BB BF. The expected
    // literal is split in two because an a right after \xBF would be read as another hex digit.
    QTest::newRow("second UTF-16 mark is text") << QByteArray("\xFF\xFE\xFF\xFE\x61\x00", 6)
                                                << QByteArray("\xEF\xBB\xBF"
                                                              "a");
    // The mark and "a" take four bytes; the fifth is half a unit and yields one U+FFFD instead of
    // being dropped.
    QTest::newRow("UTF-16 odd byte count")
        << QByteArray("\xFF\xFE\x61\x00\x62", 5) << QByteArray("a\xEF\xBF\xBD");
    QTest::newRow("UTF-16 lone surrogate") << QByteArray("\xFF\xFE\x00\xD8\x61\x00", 6)
                                           << QByteArray("\xEF\xBF\xBD"
                                                         "a");
    QTest::newRow("UTF-16 lone low surrogate at end")
        << QByteArray("\xFF\xFE\x61\x00\x00\xDC", 6) << QByteArray("a\xEF\xBF\xBD");
    // DE00 is a low surrogate and D83D a high one. In this order they form no pair, so each is
    // replaced separately.
    QTest::newRow("UTF-16 BE reversed pair")
        << QByteArray("\xFE\xFF\xDE\x00\xD8\x3D", 6) << QByteArray("\xEF\xBF\xBD\xEF\xBF\xBD");
    // D83D and DE00 combine to 0x10000 + (0x3D << 10) + 0x200 = U+1F600, four bytes in UTF-8.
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
    // As 37 is odd, i * 37 + 11 runs through all 256 byte values in every 256 steps, so NUL, CR
    // and LF each occur 16 times. The first byte is 11, which begins no mark, and the expected
    // lines can come from splitLines without decoding.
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
    QVERIFY(readLines(write("file.csv", bytes), read, error));
    QCOMPARE(read, lines);
}

// Each case must return false with an error text. The message is cleared between cases, so that
// one left from the case before cannot satisfy the check.
void TestQuestionFile::readFailures()
{
    Lines lines{"stale"};
    QString error;

    QVERIFY(!readLines(m_dir.filePath("missing.csv"), lines, error));
    QVERIFY(lines.isEmpty());
    QVERIFY(!error.isEmpty());

    // A directory whose name looks like a question file: the name exists, but reading it must
    // still be reported as a failure.
    QVERIFY(QDir(m_dir.path()).mkpath("question_dir.csv"));
    lines = {"stale"};
    error.clear();
    QVERIFY(!readLines(m_dir.filePath("question_dir.csv"), lines, error));
    QVERIFY(lines.isEmpty());
    QVERIFY(!error.isEmpty());

#ifdef Q_OS_UNIX
    // Reading a pipe whole would wait for a writer for ever.
    const QByteArray fifo = QFile::encodeName(m_dir.filePath("question_fifo.csv"));
    QCOMPARE(mkfifo(fifo.constData(), 0600), 0);
    error.clear();
    QVERIFY(!readLines(QString::fromLocal8Bit(fifo), lines, error));
    QVERIFY(!error.isEmpty());
#endif
}

void TestQuestionFile::bigInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("lineCount");
    QTest::addColumn<int>("longestLine");

    // A line of exactly MaxLineBytes is still read, here as the last line and without a break
    // after it.
    QTest::newRow("longest line taken")
        << QByteArray("Názov\n") + QByteArray(QuestionFile::MaxLineBytes, 'x') << 2
        << int(QuestionFile::MaxLineBytes);
    QTest::newRow("a million empty lines") << QByteArray(1000000, '\n') << 1000000 << 0;
    // 19 bytes a line: just under the size limit.
    const QByteArray many = QByteArray("Otázka;a;b;c;d;1\r\n").repeated(220000);
    // 220000 times 19 is 4180000 bytes, below the limit of 4194304. The longest line is 17 bytes,
    // because á takes two and the CR LF does not count.
    QTest::newRow("220,000 question lines")
        << many << 220000 << int(QByteArray("Otázka;a;b;c;d;1").size());
}

void TestQuestionFile::bigInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, lineCount);
    QFETCH(int, longestLine);

    QuestionLines lines;
    QString error;
    QCOMPARE(QuestionFile::read(write("big.csv", bytes), lines, error),
             QuestionFile::ReadResult::Read);
    QCOMPARE(lines.size(), lineCount);
    QCOMPARE(lines.longestBytes(), qsizetype(longestLine));
    // The index must lead to a line of the longest size; which one of several equally long lines
    // it names is left open.
    QCOMPARE(lines.at(lines.longestIndex()).size(), qsizetype(longestLine));
}

// Lines are found from a mark every so many lines, or from the line found
// last; every line, on both sides of the marks, with every kind of break and
// in any order of asking, must come out as the whole list has it.
void TestQuestionFile::lineByIndex_data()
{
    QTest::addColumn<QByteArray>("text");
    QByteArray mixed;
    const char *const breaks[] = {"\r\n", "\n", "\r", "\n\r"};
    for (int i = 0; i < 300; ++i)
        mixed += (i % 7 == 0 ? QByteArray() : "line " + QByteArray::number(i)) + breaks[i % 4];
    QTest::newRow("300 lines, mixed breaks") << mixed;
    QTest::newRow("empty lines only") << QByteArray(200, '\n');
    QTest::newRow("CR only, no final break") << QByteArray(129, '\r') + "last";
    QTest::newRow("one line") << QByteArray("title;x");
}

void TestQuestionFile::lineByIndex()
{
    QFETCH(QByteArray, text);
    const QuestionLines lines(text);
    const Lines all = lines.toList();
    // Equal sizes come first, as the loops below use the list's size to index both.
    QCOMPARE(lines.size(), all.size());
    for (qsizetype i = 0; i < all.size(); ++i)
        QCOMPARE(lines.at(i), all.at(i));
    // Backwards, and skipping about: no line may come from the one before.
    for (qsizetype i = all.size() - 1; i >= 0; --i)
        QCOMPARE(lines.at(i), all.at(i));
    for (qsizetype i = 0; i < all.size(); i += 37)
        QCOMPARE(lines.at((i * 7919) % all.size()), all.at((i * 7919) % all.size()));
    // Unlike QList::at, an index outside the lines is allowed and gives an empty array.
    QCOMPARE(lines.at(-1), QByteArray());
    QCOMPARE(lines.at(all.size()), QByteArray());
}

// Files above the size limit are refused before a byte is read: a 3 GiB
// file (sparse, so it costs no disk) would otherwise take the memory with it.
// A line too long to show is refused too; the limit counts UTF-8 bytes, after
// a UTF-16 file has been converted.
void TestQuestionFile::sizeLimit_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("sparseSize"); // grown to this without writing; 0: as written
    QTest::addColumn<QString>("refusal");   // empty: read

    // Gives exactly size bytes: one repeat more than the division yields, cut to size - 1, then a
    // closing LF. The cut can fall inside a question, so the last line may be a fragment.
    auto linesOf = [](qint64 size) {
        const QByteArray line = "Otázka;a;b;c;d;1\n";
        QByteArray text = "Okruh\n" + line.repeated(size / line.size() + 1);
        text.truncate(size - 1);
        return text + "\n";
    };
    const qint64 max = QuestionFile::MaxBytes;
    QTest::newRow("at the size limit") << linesOf(max) << qint64(0) << QString();
    QTest::newRow("one byte over") << linesOf(max + 1) << qint64(0)
                                   << "má 4194305 bajtov, okruh otázok môže mať najviac 4194304 "
                                      "bajtov";
    // The cast comes before the shift because 3 << 30 does not fit a 32-bit int.
    QTest::newRow("3 GiB") << QByteArray("Okruh\n") << (qint64(3) << 30)
                           << "má 3221225472 bajtov, okruh otázok môže mať najviac 4194304 bajtov";
    const QByteArray line(QuestionFile::MaxLineBytes, 'x');
    QTest::newRow("longest line") << "Okruh\n" + line + "\nq;a;b;c;d;1" << qint64(0) << QString();
    QTest::newRow("line one byte over")
        << "Okruh\nq;a;b;c;d;1\r\n" + line + "x\r\n"
        << qint64(0) << "riadok 3 má 16385 bajtov, riadok môže mať najviac 16384 bajtov";
    // 5462 characters of two UTF-16 bytes and three UTF-8 bytes.
    QByteArray utf16("\xFF\xFEO\x00\n\x00", 6);
    // Each pair is U+4E2D. 5462 of them are 10924 bytes in the file, under the line limit, but
    // 16386 once converted; 5461 would give 16383 and fit.
    for (int i = 0; i < 5462; ++i)
        utf16 += "\x2D\x4E";
    QTest::newRow("UTF-16 line over once converted")
        << utf16 << qint64(0) << "riadok 2 má 16386 bajtov, riadok môže mať najviac 16384 bajtov";
}

void TestQuestionFile::sizeLimit()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, sparseSize);
    QFETCH(QString, refusal);
    const QString path = write("limit.csv", bytes);
    if (sparseSize > 0) {
        QFile file(path);
        QVERIFY(file.resize(sparseSize));
    }
    // Starting with a line in it lets the refused rows show that read empties the object as well
    // as returning Refused.
    QuestionLines lines(QByteArray("stale"));
    QString error;
    const QuestionFile::ReadResult result = QuestionFile::read(path, lines, error);
    if (refusal.isEmpty()) {
        QCOMPARE(result, QuestionFile::ReadResult::Read);
        // Counting LF alone is enough, since the rows that are read have no CR; text after the
        // last LF adds one line.
        QCOMPARE(lines.size(), bytes.count('\n') + (bytes.endsWith('\n') ? 0 : 1));
        // 20000 bytes are enough to hold the title and a second line of 16384, which avoids
        // splitting the whole 4 MiB again.
        QCOMPARE(lines.at(1), QuestionFile::splitLines(bytes.left(20000)).at(1));
        QCOMPARE(error, QString());
    } else {
        QCOMPARE(result, QuestionFile::ReadResult::Refused);
        QCOMPARE(error, refusal);
        QVERIFY(lines.isEmpty());
    }
    QVERIFY(QFile::remove(path));
}

// A loaded set costs little more than its text, whatever its lines look like:
// empty lines too, which as separate strings cost some 30 bytes each.
void TestQuestionFile::memoryOfALoadedSet_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const int size = 1 << 20;
    const QByteArray question = "Koľko nôh má pavúk?;6;8;10;12;2\r\n";
    const QByteArray questions = "Okruh\r\n" + question.repeated(size / question.size());
    QTest::newRow("question lines") << questions;
    QTest::newRow("empty lines, LF") << "Okruh\n" + QByteArray(size, '\n');
    // The first CR LF ends the title, the other 524287 each make an empty line.
    QTest::newRow("empty lines, CR LF") << "Okruh" + QByteArray("\r\n").repeated(size / 2);
    QTest::newRow("longest lines")
        << "Okruh\n" + (QByteArray(QuestionFile::MaxLineBytes, 'x') + '\n').repeated(64);
    QTest::newRow("UTF-16, accented") << encoded(questions, "utf16le");
    // Three UTF-8 bytes for every two of UTF-16: the costliest conversion.
    const QByteArray cjkLine = QByteArray("\x2D\x4E").repeated(39) + QByteArray("\x0A\x00", 2);
    // A line is 39 * 2 + 2 = 80 bytes in the file and 39 * 3 + 1 = 118 in UTF-8, so the text alone
    // is nearly one and a half times the file.
    QTest::newRow("UTF-16, three bytes a character")
        << "\xFF\xFE" + cjkLine.repeated(size / cjkLine.size());
}

void TestQuestionFile::memoryOfALoadedSet()
{
    QFETCH(QByteArray, bytes);
    const QString path = write("shape.csv", bytes);
    if (heapInUse() < 0)
        QSKIP("this system's heap cannot be asked what it holds");
    // Taken after the file is written, so the buffers of writing do not count. The second reading
    // must come while lines is still alive, or there would be nothing left to measure.
    const qint64 before = heapInUse();
    QuestionLines lines;
    QString error;
    QCOMPARE(QuestionFile::read(path, lines, error), QuestionFile::ReadResult::Read);
    const qint64 held = heapInUse() - before;
    // Without this a set that loaded as nothing would pass the memory bound.
    QVERIFY(lines.size() >= 2);
    QVERIFY2(
        held <= 3 * bytes.size(),
        qPrintable(QStringLiteral("%1 bytes held for a file of %2").arg(held).arg(bytes.size())));
}

QTEST_APPLESS_MAIN(TestQuestionFile)
#include "tst_questionfile.moc"
