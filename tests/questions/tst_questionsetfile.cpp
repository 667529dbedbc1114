/*
 * Follows questions from QuestionEntry values to a file and back: QuestionSetFile builds the bytes
 * and writes them, QuestionFile::read loads them, and LoadCSV and fromLines take the lines apart
 * again. Around that path it checks file names, the refusal of sets that are too large, and that
 * writing leaves other files and links alone. The last tests drive QuestionSetModel purely in
 * memory. The file tests share one temporary directory and keep apart by using different names in
 * it. Functions that write or check sizes answer with a message, where an empty string means
 * success.
 */
#include "questions/pcsv.h"
#include "questions/questioncheck.h"
#include "questions/questionfile.h"
#include "questions/questionsetfile.h"
#include "questions/questionsetmodel.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Missing answers become empty strings, because value() accepts an index past the end. The correct
// answer counts from 1, and 0 means that none is chosen.
QuestionEntry entry(const QString &text, const QStringList &answers, int correct)
{
    QuestionEntry q;
    q.text = text;
    for (int k = 0; k < 4; ++k)
        q.answers[k] = answers.value(k);
    q.correct = correct;
    return q;
}

// An unreadable file gives a text of its own rather than empty bytes, so a file that is gone
// cannot pass for one that is empty.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

} // namespace

// Question sets as the editor and the import write them: what is written
// reads back through the station's own reader to the same questions, for
// any text; files are written whole, never over one that was not meant.
class TestQuestionSetFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before the other slots; if it fails, QTest runs none of them, and no test works with a
    // directory that was never made.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void readBackEqual_data();
    void readBackEqual();
    void fieldText_data();
    void fieldText();
    void baseNames_data();
    void baseNames();
    void freeNames();
    void sizeRefusal_data();
    void sizeRefusal();
    void writeNewNeverReplaces();
    void replaceReplacesOnlyOwnFiles();
    void editorReadsWindows1250();
    void model();
    void modelMoves_data();
    void modelMoves();

private:
    QTemporaryDir m_dir;
};

void TestQuestionSetFile::readBackEqual_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("answers");

    QTest::newRow("diacritics") << QStringLiteral("Príroda a ľudia")
                                << QStringLiteral("Koľko nôh má pavúk? Čo ťa ľaká?")
                                << QStringList{"šesť", "ÔSEM", "Ďaleko", "ŕ ĺ ä ô"};
    // The separator itself appears in every field. If one were written as it stands, the line
    // would split into more than six fields and the answers would shift.
    QTest::newRow("semicolons") << QStringLiteral("A;B") << QStringLiteral(";;;začiatok; koniec;")
                                << QStringList{";", "a;b", ";;;;;", "x;1"};
    QTest::newRow("quotes") << QStringLiteral("\"Okruh\"")
                            << QStringLiteral("Ako sa volá pes \"\"Maroško\"\"?")
                            << QStringList{"\"", "\"\"", "\"a;b\"", "„úvodzovky“"};
    QTest::newRow("blanks kept") << QStringLiteral("  N  ") << QStringLiteral("\tq ")
                                 << QStringList{" a", "b ", " c ", "\td"};
    QTest::newRow("looks like a number or a header")
        << QStringLiteral("Otázka") << QStringLiteral("1")
        << QStringList{"2", "3", "4", "Správna odpoveď"};
    // Characters outside the 16-bit range, a combining accent that must not be merged with its
    // letter, and U+037E, the very character that ';' is turned into, which has to stay as it is.
    QTest::newRow("astral and marks")
        << QStringLiteral("\U0001F41D včely") << QStringLiteral("Čo je \U0001F600?")
        << QStringList{"e\u0301", "\U0001D11E", "\u200B", "\u037E"};
    // The mark is tried at the start of the name, where a reader could take it for the file's own,
    // and inside other fields, where it is dropped as well.
    QTest::newRow("byte-order mark in text")
        << QStringLiteral("\uFEFFNázov") << QStringLiteral("\uFEFF?")
        << QStringList{"a\uFEFF", "b", "c", "d"};
    QTest::newRow("backslashes and GIFT marks")
        << QStringLiteral("C:\\okruh") << QStringLiteral("1 + 1 \\= {2} ~ #")
        << QStringList{"\\", "::", "{=a}", "~b"};
    // U+0085 and U+2028 count as line ends in Unicode but not here: only CR and LF may end a line,
    // or the file would read back as more than three.
    QTest::newRow("control characters")
        << QStringLiteral("N") << QString(QChar(0)) + QStringLiteral("q\x01\x1F")
        << QStringList{"\x7F", "\u0085", "\u2028", "d"};
}

void TestQuestionSetFile::readBackEqual()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QStringList, answers);

    // The second question is plain, so any damage the first one's text does to the following line
    // shows up in it.
    const QList<QuestionEntry> questions{entry(text, answers, 3),
                                         entry(QStringLiteral("druhá"), {"a", "b", "c", "d"}, 1)};
    // Each row gets a file of its own, for example question_blanks_kept.csv for "blanks kept".
    const QString path = m_dir.filePath(
        QStringLiteral("question_%1.csv").arg(QTest::currentDataTag()).replace(' ', '_'));
    // writeNew refuses a name that is taken, so a leftover has to go first. The result is ignored,
    // as there is normally nothing to remove.
    QFile::remove(path);
    QCOMPARE(QuestionSetFile::writeNew(path, QuestionSetFile::bytes(name, questions)), QString());

    QuestionLines lines;
    QString error;
    QCOMPARE(QuestionFile::read(path, lines, error), QuestionFile::ReadResult::Read);
    // The title and two questions; a further line would mean that some character of the texts
    // ended a line early.
    QCOMPARE(lines.size(), 3);
    pCsv title;
    LoadCSV(title, lines.at(0));
    // The whole name must arrive in the first field. The comparison is with fieldText(name) and
    // not name, because what fieldText replaces or drops cannot come back.
    QCOMPARE(QString::fromUtf8(title.p1), QuestionSetFile::fieldText(name));
    pCsv q;
    LoadCSV(q, lines.at(1));
    // The text, four answers and the number of the correct one.
    QCOMPARE(q.Count, 6);
    QCOMPARE(QString::fromUtf8(q.p1), QuestionSetFile::fieldText(text));
    const QByteArray fields[4] = {q.p2, q.p3, q.p4, q.p5};
    for (int k = 0; k < 4; ++k)
        QCOMPARE(QString::fromUtf8(fields[k]), QuestionSetFile::fieldText(answers.at(k)));
    QCOMPARE(q.i6, quint16(3));
    // What the station shows is the text itself: ';' as its canonical equal,
    // without the invisible U+FEFF.
    QCOMPARE(QString::fromUtf8(q.p1).normalized(QString::NormalizationForm_C),
             QString(text).remove(QChar(0xFEFF)).normalized(QString::NormalizationForm_C));
    // The check finds every question playable; blank texts aside, the set is
    // ticked.
    const QuestionCheck::Report report = QuestionCheck::checkSet(lines);
    QCOMPARE(report.playable, report.questions);

    // The editor reads the file back to the questions it wrote.
    QString readName;
    QList<QuestionEntry> readBack;
    QuestionSetFile::fromLines(lines, readName, readBack);
    QCOMPARE(readName, QuestionSetFile::fieldText(name));
    QCOMPARE(readBack.size(), 2);
    QCOMPARE(readBack.at(0).text, QuestionSetFile::fieldText(text));
    QCOMPARE(readBack.at(0).correct, 3);
    // Compared as a whole, since fieldText changes nothing in these plain texts.
    QCOMPARE(readBack.at(1), questions.at(1));
}

void TestQuestionSetFile::fieldText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");

    QTest::newRow("plain") << QStringLiteral("Ľad") << QStringLiteral("Ľad");
    // U+037E looks like ';' and is its canonical equivalent, so NFC turns it back into ';', while
    // the byte-wise split at ';' does not see it.
    QTest::newRow("semicolon") << QStringLiteral("a;b") << QStringLiteral("a\u037Eb");
    // Follows the rule for splitting lines: CR LF becomes one space, but LF CR counts as two
    // breaks and leaves two spaces between d and e.
    QTest::newRow("line breaks") << QStringLiteral("a\r\nb\nc\rd\n\re")
                                 << QStringLiteral("a b c d  e");
    // A surrogate without its partner has no UTF-8 form. It is replaced here already, so the text
    // in memory and the text read back agree.
    QTest::newRow("lone surrogates") << QString(QChar(0xD800)) + QStringLiteral("x") + QChar(0xDC00)
                                     << QStringLiteral("\uFFFDx\uFFFD");
    QTest::newRow("pair kept") << QStringLiteral("\U0001F41D") << QStringLiteral("\U0001F41D");
    QTest::newRow("byte-order marks") << QStringLiteral("\uFEFFa\uFEFFb") << QStringLiteral("ab");
}

void TestQuestionSetFile::fieldText()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(QuestionSetFile::fieldText(text), field);
}

void TestQuestionSetFile::baseNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("base");

    // Accents are stripped and letters lowered, and a run such as space, dash, space shrinks to a
    // single underscore.
    QTest::newRow("diacritics") << QStringLiteral("Zemepis Slovenska – Ľudia a Ťava")
                                << QStringLiteral("zemepis_slovenska_ludia_a_tava");
    // Dots and slashes at the start leave nothing behind, not even an underscore, and the slash
    // inside becomes one. The result is thus a single name and not a path.
    QTest::newRow("path") << QStringLiteral("../../etc/passwd") << QStringLiteral("etc_passwd");
    QTest::newRow("windows path") << QStringLiteral("C:\\Windows\\x")
                                  << QStringLiteral("c_windows_x");
    // A name without any usable character falls back to the same word as an empty one, so the base
    // is never empty.
    QTest::newRow("nothing left") << QStringLiteral("¿?!") << QStringLiteral("okruh");
    QTest::newRow("empty") << QString() << QStringLiteral("okruh");
    // The base is cut at 40 characters, which leaves 40 of the 80 here.
    QTest::newRow("long") << QString(80, QLatin1Char('a')) << QString(40, QLatin1Char('a'));
}

void TestQuestionSetFile::baseNames()
{
    QFETCH(QString, name);
    QFETCH(QString, base);
    QCOMPARE(QuestionSetFile::baseName(name), base);
}

void TestQuestionSetFile::freeNames()
{
    // A subdirectory of its own, because the names handed out depend on what the directory already
    // holds.
    QDir dir(m_dir.filePath(QStringLiteral("free")));
    QVERIFY(dir.mkpath(QStringLiteral(".")));
    QCOMPARE(QuestionSetFile::freeFileName(dir, QStringLiteral("a")),
             QStringLiteral("question_a.csv"));
    // Opening for writing is enough to create the file; the unnamed QFile closes it at the end of
    // the statement.
    QVERIFY(QFile(dir.filePath("question_a.csv")).open(QIODevice::WriteOnly));
    // A directory occupies a name just as a file does. With the plain name and _2 both taken, and
    // numbering starting at 2, the next free one is _3.
    QVERIFY(dir.mkdir("question_a_2.csv"));
    QCOMPARE(QuestionSetFile::freeFileName(dir, QStringLiteral("a")),
             QStringLiteral("question_a_3.csv"));
}

// What the editor and the import refuse to save is exactly what the
// station's reader would refuse to load.
void TestQuestionSetFile::sizeRefusal_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // How many copies of the same question the set gets. In the last row each takes 16000 + 10 + 2
    // = 16012 bytes, so 300 of them make 4803600 and pass MaxBytes, though each single line fits.
    QTest::addColumn<int>("questions");
    QTest::addColumn<QString>("refusal");

    // A question's line holds its text, four one-letter answers, five ';'
    // and the digit: 10 bytes besides the text.
    const int longest = int(QuestionFile::MaxLineBytes);
    const QString limit = QString::number(longest);
    // 16374 letters and the 10 other bytes make 16384, exactly the limit; the next row has one
    // letter more and must be refused with 16385.
    QTest::newRow("longest line") << "Okruh" << QString(longest - 10, 'x') << 1 << QString();
    QTest::newRow("question a byte over")
        << "Okruh" << QString(longest - 9, 'x') << 1
        << "Otázka 1 by v súbore mala " + QString::number(longest + 1) +
               " bajtov, stanica načíta riadok najviac s " + limit + " bajtmi. Skráťte jej texty.";
    // Two bytes a letter in UTF-8.
    QTest::newRow("name over in UTF-8")
        << QString(longest / 2 + 1, QChar(0x00E1)) << "q" << 1
        << "Názov okruhu by v súbore mal " + QString::number(longest + 2) +
               " bajtov, stanica načíta riadok najviac s " + limit + " bajtmi. Skráťte ho.";
    // 300 lines of 16000 bytes and more: every line fits, the file does not.
    QTest::newRow("file over")
        << "Okruh" << QString(16000, 'x') << 300
        << QStringLiteral("Okruh by mal %1 bajtov, stanica načíta okruh najviac s %2 bajtmi. "
                          "Rozdeľte otázky do viacerých súborov.")
               .arg(3 + 5 + 2 + 300 * (16000 + 10 + 2))
               .arg(QuestionFile::MaxBytes);
}

// The same bytes go to sizeRefusal and, through a file, to the reader, and both must reach the
// same verdict. If a limit or the way of counting changes on one side only, a row here fails.
void TestQuestionSetFile::sizeRefusal()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(int, questions);
    QFETCH(QString, refusal);

    const QList<QuestionEntry> entries(questions, entry(text, {"a", "b", "c", "d"}, 1));
    const QByteArray bytes = QuestionSetFile::bytes(name, entries);
    QCOMPARE(QuestionSetFile::sizeRefusal(bytes), refusal);

    const QString path = m_dir.filePath(QStringLiteral("question_size.csv"));
    QFile::remove(path);
    // Succeeds for the refused rows too: writeNew does not apply the limits, so whoever saves a
    // set has to ask sizeRefusal first.
    QCOMPARE(QuestionSetFile::writeNew(path, bytes), QString());
    QuestionLines lines;
    QString error;
    QCOMPARE(QuestionFile::read(path, lines, error), refusal.isEmpty()
                                                         ? QuestionFile::ReadResult::Read
                                                         : QuestionFile::ReadResult::Refused);
    // Frees the name for the next row; the removal further up covers a row that failed before it
    // got here.
    QVERIFY(QFile::remove(path));
}

void TestQuestionSetFile::writeNewNeverReplaces()
{
    const QString path = m_dir.filePath(QStringLiteral("question_taken.csv"));
    {
        // The inner block closes the file, so its content is on disk before writeNew meets it.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Pôvodný\nq;a;b;c;d;1\n");
    }
    const QString error =
        QuestionSetFile::writeNew(path, QuestionSetFile::bytes(QStringLiteral("Nový"), {}));
    // Only the start and the reason are compared, not the part of the message between them.
    QVERIFY2(error.startsWith(QStringLiteral("Súbor ")) && error.contains("už existuje"),
             qPrintable(error));
    QCOMPARE(fileBytes(path), QByteArray("Pôvodný\nq;a;b;c;d;1\n"));
    // No temporary file is left behind.
    QCOMPARE(QDir(m_dir.path()).entryList({"question_taken.csv*"}, QDir::Files).size(), 1);
}

void TestQuestionSetFile::replaceReplacesOnlyOwnFiles()
{
    const QString path = m_dir.filePath(QStringLiteral("question_replace.csv"));
    // Puts an ordinary file in place, whose content replace must then exchange completely.
    QCOMPARE(QuestionSetFile::writeNew(path, "first\r\n"), QString());
    QCOMPARE(QuestionSetFile::replace(path, "second\r\n"), QString());
    QCOMPARE(fileBytes(path), QByteArray("second\r\n"));
#ifdef Q_OS_UNIX
    // A link at the name is neither followed nor replaced.
    const QString target = m_dir.filePath(QStringLiteral("target.txt"));
    QVERIFY(QFile(target).open(QIODevice::WriteOnly));
    const QString link = m_dir.filePath(QStringLiteral("question_link.csv"));
    QCOMPARE(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()),
             0);
    // Both ways of writing must answer with an error for a link, even though its target is an
    // ordinary file that could be written.
    QVERIFY(!QuestionSetFile::replace(link, "x").isEmpty());
    QVERIFY(!QuestionSetFile::writeNew(link, "x").isEmpty());
    // Empty bytes prove two things: nothing was written through the link, and the target still
    // exists, since a missing file would read as "(unreadable)".
    QCOMPARE(fileBytes(target), QByteArray());
    QVERIFY(QFileInfo(link).isSymLink());
#endif
}

// The bytes are not valid UTF-8; \xED, for one, is followed by a plain r. The literal is broken
// after \x9A and \x9D where needed, because a following e or d would be read as part of the hex
// escape.
void TestQuestionSetFile::editorReadsWindows1250()
{
    // "Príroda" / "Koľko nôh?;šesť;osem;desať;dvanásť;2" from a Slovak Windows
    // program; blank lines are left out, a wrong correct answer is none.
    const QuestionLines lines(QByteArray("Pr\xEDroda\nKo\xBEko n\xF4h?;\x9A"
                                         "es\x9D;osem;desa\x9D;"
                                         "dvan\xE1s\x9D;2\n;;;;;\n\nq;a;b;c;d;7\n"));
    QString name;
    QList<QuestionEntry> questions;
    QuestionSetFile::fromLines(lines, name, questions);
    QCOMPARE(name, QStringLiteral("Príroda"));
    // Five lines give two questions: the first is the name, and both the line of bare semicolons
    // and the empty one are skipped.
    QCOMPARE(questions.size(), 2);
    QCOMPARE(questions.at(0),
             entry(QStringLiteral("Koľko nôh?"), {"šesť", "osem", "desať", "dvanásť"}, 2));
    // The 7 lies outside 1 to 4 and becomes 0, but the question and its answers are kept.
    QCOMPARE(questions.at(1), entry(QStringLiteral("q"), {"a", "b", "c", "d"}, 0));
}

void TestQuestionSetFile::model()
{
    QuestionSetModel model;
    // Checks the model's rules at each change it signals and reports a breach as a test failure.
    // Declared after the model, so it is destroyed first and never watches a dead one.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setQuestions({entry("q1", {"a", "b", "c", "d"}, 1)});
    // Loading questions is not an edit: the flag stays clear until a value or a row changes.
    QVERIFY(!model.isModified());
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.columnCount(), 6);
    // The cell shows a label, though setData takes the bare number.
    QCOMPARE(model.index(0, QuestionSetModel::CorrectColumn).data().toString(),
             QStringLiteral("Odpoveď 1"));
    QVERIFY(model.gaps(0).isEmpty());

    // The correct answer takes 0 to 4 only.
    const QModelIndex correct = model.index(0, QuestionSetModel::CorrectColumn);
    // A number out of range and a text that is no number are both turned down, and a refused edit
    // must not mark the set as modified.
    QVERIFY(!model.setData(correct, 5));
    QVERIFY(!model.setData(correct, QStringLiteral("B")));
    QVERIFY(!model.isModified());
    QVERIFY(model.setData(correct, 4));
    QCOMPARE(model.questions().first().correct, 4);
    QVERIFY(model.isModified());

    // Row 1 equals the row count here, so this appends; the new question is blank with no correct
    // answer, which gives all six gaps below.
    QVERIFY(model.insertRows(1, 1));
    QCOMPARE(model.questions().at(1), QuestionEntry());
    QCOMPARE(model.gaps(1),
             (QStringList{"chýba text otázky", "chýba odpoveď 1", "chýba odpoveď 2",
                          "chýba odpoveď 3", "chýba odpoveď 4", "nie je vybraná správna odpoveď"}));
    // The third answer column, which is answers[2] as the array counts from 0.
    QVERIFY(model.setData(model.index(1, QuestionSetModel::FirstAnswerColumn + 2), "tretia"));
    QCOMPARE(model.questions().at(1).answers[2], QStringLiteral("tretia"));
    QVERIFY(model.removeRows(0, 1));
    // Row 0 is gone and the edited question has moved up, so its text is now found in the first
    // one.
    QCOMPARE(model.questions().first().answers[2], QStringLiteral("tretia"));
    // One row is left. A request that reaches past the end is refused entirely and not cut down to
    // the rows that exist.
    QVERIFY(!model.removeRows(0, 2));
    model.setUnmodified();
    QVERIFY(!model.isModified());
}

void TestQuestionSetFile::modelMoves_data()
{
    QTest::addColumn<int>("from");
    // Counted in the numbering before the move: the row lands in front of this one. From 0 to 2
    // puts a before c and gives bacd, while 4, the row count, means after the last.
    QTest::addColumn<int>("to"); // destination child, as moveRows takes it
    QTest::addColumn<QString>("order");

    QTest::newRow("down one") << 0 << 2 << "bacd";
    QTest::newRow("up one") << 2 << 1 << "acbd";
    QTest::newRow("to the end") << 0 << 4 << "bcda";
    QTest::newRow("to the top") << 3 << 0 << "dabc";
    // beginMoveRows does not accept a destination equal to the moved row, so the model has to get
    // by without a move here.
    QTest::newRow("onto itself") << 1 << 1 << "abcd";
}

void TestQuestionSetFile::modelMoves()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, order);
    QuestionSetModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<QuestionEntry> questions;
    for (QChar c : QStringLiteral("abcd"))
        questions.append(entry(c, {"1", "2", "3", "4"}, 1));
    model.setQuestions(questions);
    // The return value is not looked at; the order and the modified flag below show what happened.
    model.moveRows(QModelIndex(), from, 1, QModelIndex(), to);
    QString got;
    for (const QuestionEntry &q : model.questions())
        got += q.text;
    QCOMPARE(got, order);
    // Only a move that changes the order counts as an edit, so the row "onto itself" must leave
    // the flag clear.
    QCOMPARE(model.isModified(), order != QLatin1String("abcd"));
}

// Creates a QCoreApplication but no GUI, which is enough here because the model is tested without
// any view.
QTEST_GUILESS_MAIN(TestQuestionSetFile)
#include "tst_questionsetfile.moc"
