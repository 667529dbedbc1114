/*
 * Tests ListReader against the program's own writer and against damaged input. Rows go through
 * ContestantsModel::listBytes() into bytes, ListReader::parse() turns them back into rows, and
 * both the rows and a second writing must match. The damaged files are spelled out byte by byte,
 * and each fixes the rows kept before the fault, the line and the message. ListReader::read() is
 * tried on files on disk, where opening and size can fail as well.
 */
#include "contestants/contestantsmodel.h"
#include "contestants/csvwriter.h"
#include "contestants/listreader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The arguments follow the column order of the list. Texts left out are null strings, which
// QString compares as equal to the empty ones.
ContestantRow row(qint64 number, qint64 points, qint64 tenths, const QString &name,
                  const QString &className = QString(), const QString &school = QString(),
                  const QString &contact = QString())
{
    ContestantRow r;
    r.number = number;
    r.points = points;
    r.tenths = tenths;
    r.name = name;
    r.className = className;
    r.school = school;
    r.contact = contact;
    return r;
}

// Goes through the real model rather than a copy of the format, so a change on the writing side
// alone breaks the round trip.
QByteArray listOf(const QList<ContestantRow> &rows)
{
    ContestantsModel model;
    model.appendRows(rows);
    return model.listBytes();
}

// The non-ASCII letters are given as UTF-8 bytes. The literal is split after \x8C because the "a"
// that follows is a hexadecimal digit and would be taken into the escape.
const QByteArray Header = "No.;Body;\xC4\x8C"
                          "as;\"Meno a priezvisko\";Trieda;\xC5\xA0kola;eMail\r\n";

} // namespace

// Lets QTest store lists of rows as test data and QFETCH take them out again; it has to stand
// before the first such use.
Q_DECLARE_METATYPE(QList<ContestantRow>)

// A contestants list file read back: what the writer writes comes back as
// the same rows, whatever the registration texts hold; a file that is not
// such a list, or is cut short, stops the reading with its line and reason.
class TestListReader : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QList<ContestantRow>>("rows");
        QTest::newRow("no contestant") << QList<ContestantRow>{};
        QTest::newRow("plain") << QList<ContestantRow>{
            row(1, 7, 1234, "Eva Malá", "2B", "Gymnázium", "eva"), row(2, 0, 0, "", "", "", "")};
        // Every byte the writer quotes for, in every text column.
        const QString hostile[] = {
            "Peter \"Pe\" Kováč",
            "A;B",
            "riadok\r\nďalší",
            "len\nLF",
            "len\rCR",
            " ",
            "\"",
            "\"\"",
            ";",
            "\"a\";\"b\"\r\n",
            QString(QChar(0)) + "nula",
            "\ttab",
            "=1+1",
            QString(QChar(0xFEFF)) + "znak poradia bajtov",
            "Ľudovít Štúr 😀",
            QString(20000, QChar(u'x')) + ";\"",
        };
        int n = 0;
        // The text fills all four text columns of the first row, then the school of a second one.
        // That second row shows that the reader finds the right place to go on after a difficult
        // row, even where a quoted line end spreads it over two lines.
        for (const QString &text : hostile) {
            QTest::addRow("hostile %d", n++) << QList<ContestantRow>{
                row(1, 1, 10, text, text, text, text), row(2, 3, 57, "Eva", "2B", text, "eva@x")};
        }
        // 18 digits are accepted, and so are negative values. Numbers that jump or run backwards
        // (1, 17, 3) stay in file order.
        QTest::newRow("numbers") << QList<ContestantRow>{row(1, 100, 999999999999999999LL, "a"),
                                                         row(17, 0, 5, "b"), row(3, -2, -7, "c")};
    }

    void roundTrip()
    {
        QFETCH(QList<ContestantRow>, rows);
        const QByteArray bytes = listOf(rows);
        const ListReader::Result read = ListReader::parse(bytes);
        QVERIFY2(read.complete(), qPrintable(read.error));
        // Checked first so that the index below is in range for both lists.
        QCOMPARE(read.rows.size(), rows.size());
        for (int i = 0; i < rows.size(); ++i)
            QVERIFY2(read.rows.at(i) == rows.at(i), qPrintable(QString::number(i)));
        // Written again, the same bytes.
        QCOMPARE(listOf(read.rows), bytes);
    }

    // A file cut short or not written by the station: the rows before the
    // fault, and the line it is on.
    void faults_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("line");
        QTest::addColumn<QString>("error");

        // Every case that expects rows starts with this one, which is what faults() relies on when
        // it checks the first row.
        const QByteArray one = "1;7;1234;\"Eva Malá\";2B;Gymnázium;eva\r\n";
        QTest::newRow("empty") << QByteArray() << 0 << 1 << "súbor je prázdny";
        // The mark is not skipped: its three bytes come before "No.", so the first line no longer
        // equals the header.
        QTest::newRow("byte-order mark") << "\xEF\xBB\xBF" + Header + one << 0 << 1
                                         << "prvý riadok nie je hlavička zoznamu súťažiacich";
        QTest::newRow("another table") << QByteArray("Meno;Body\r\nEva;3\r\n") << 0 << 1
                                       << "prvý riadok nie je hlavička zoznamu súťažiacich";
        QTest::newRow("a question set")
            << QByteArray("Príroda\r\nKoľko nôh má pavúk?;6;8;10;12;2\r\n") << 0 << 1
            << "prvý riadok nie je hlavička zoznamu súťažiacich";
        // 20 bytes end inside the quoted title. A cut line is reported as incomplete, not as a
        // wrong header.
        QTest::newRow("header cut") << Header.left(20) << 0 << 1 << "riadok 1 je neúplný";
        QTest::newRow("last line cut")
            << Header + one + one.left(15) << 1 << 3 << "riadok 3 je neúplný";
        // Without its LF the final CR counts as a cut line, not as a wrong line end.
        QTest::newRow("last CR without LF")
            << Header + one + one.chopped(1) << 1 << 3 << "riadok 3 je neúplný";
        // The open quote swallows the rest of the file, so the line reported is the one where the
        // row began, not the last one reached.
        QTest::newRow("quote never closed") << Header + "2;1;1;\"Eva;2B;x;y\r\n3;1;1;a;b;c;d\r\n"
                                            << 0 << 2 << "riadok 2 je neúplný";
        QTest::newRow("six fields") << Header + one + "2;1;1;a;b;c\r\n"
                                    << 1 << 3 << "riadok 3 nemá 7 polí";
        QTest::newRow("eight fields") << Header + "2;1;1;a;b;c;d;e\r\n"
                                      << 0 << 2 << "riadok 2 nemá 7 polí";
        // 1000003 fields get the same answer as eight.
        QTest::newRow("a million separators")
            << Header + "1;1;1" + QByteArray(1000000, ';') + "\r\n"
            << 0 << 2 << "riadok 2 nemá 7 polí";
        QTest::newRow("points not a number") << Header + "1;sedem;1;a;b;c;d\r\n"
                                             << 0 << 2 << "riadok 2: Body nie je číslo";
        // An empty field is refused rather than read as 0.
        QTest::newRow("empty number") << Header + one + ";1;1;a;b;c;d\r\n"
                                      << 1 << 3 << "riadok 3: No. nie je číslo";
        // These 19 digits would fit in a qint64, yet they are refused, while the round trip
        // accepts 18.
        QTest::newRow("number too long") << Header + "1;1;1234567890123456789;a;b;c;d\r\n"
                                         << 0 << 2 << "riadok 2: Čas nie je číslo";
        // The quotes are valid, but the blank inside them is not trimmed away.
        QTest::newRow("number with blank") << Header + "1;\" 1\";1;a;b;c;d\r\n"
                                           << 0 << 2 << "riadok 2: Body nie je číslo";
        // 0xC5 opens a two-byte character and the separator after it cannot continue one.
        QTest::newRow("not UTF-8") << Header + one + "2;1;1;\xC5;b;c;d\r\n"
                                   << 1 << 3 << "riadok 3 nie je v kódovaní UTF-8";
        QTest::newRow("quote inside a plain field") << Header + "1;1;1;ab\"c;b;c;d\r\n"
                                                    << 0 << 2 << "riadok 2 má chybné úvodzovky";
        QTest::newRow("text after a closing quote") << Header + "1;1;1;\"ab\"c;b;c;d\r\n"
                                                    << 0 << 2 << "riadok 2 má chybné úvodzovky";
        QTest::newRow("LF line ends") << Header + "1;1;1;a;b;c;d\n2;1;1;a;b;c;d\n"
                                      << 0 << 2 << "riadok 2 má chybný koniec riadka";
        // A quoted line end counts as a line of the file.
        QTest::newRow("fault after a quoted line end")
            << Header + one + "2;1;1;\"a\r\nb\";b;c;d\r\n3;x;1;a;b;c;d\r\n"
            << 2 << 5 << "riadok 5: Body nie je číslo";
    }

    void faults()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, rows);
        QFETCH(int, line);
        QFETCH(QString, error);
        const ListReader::Result read = ListReader::parse(bytes);
        QVERIFY(!read.complete());
        QCOMPARE(read.error, error);
        QCOMPARE(read.errorLine, line);
        QCOMPARE(read.rows.size(), rows);
        if (rows > 0)
            QCOMPARE(read.rows.first(), row(1, 7, 1234, "Eva Malá", "2B", "Gymnázium", "eva"));
    }

    // No day has this many contestants: the file is no list.
    void tooManyRows()
    {
        QByteArray bytes = Header;
        // Only an estimate to spare repeated copying; the array grows past it where rows are
        // longer.
        bytes.reserve(Header.size() + (ListReader::MaxRows + 1) * 16);
        for (int i = 1; i <= ListReader::MaxRows + 1; ++i)
            bytes += QByteArray::number(i) + ";1;1;a;b;c;d\r\n";
        const ListReader::Result read = ListReader::parse(bytes);
        // The rows up to the limit are kept, and only the first one beyond it is the fault.
        QCOMPARE(read.rows.size(), ListReader::MaxRows);
        QCOMPARE(read.error,
                 QStringLiteral("zoznam má viac ako %1 súťažiacich").arg(ListReader::MaxRows));
        QCOMPARE(read.errorLine, ListReader::MaxRows + 2);
    }

    // From the disk: the file as it is, a missing one and one too large to
    // be a list, each with the reason.
    void fromFile()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QList<ContestantRow> rows{row(1, 2, 30, "Ján \"Janko\" Kráľ", "1.A", "ZŠ", "j@k")};
        const QString name = dir.filePath("ZoznamZiakov_1.csv");
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(listOf(rows)), listOf(rows).size());
        // Closing flushes QFile's buffer; before that the reader could find the file still empty.
        file.close();
        const ListReader::Result read = ListReader::read(name);
        QVERIFY2(read.complete(), qPrintable(read.error));
        QCOMPARE(read.rows, rows);

        // The wording comes from outside this test, so only its presence is checked.
        QVERIFY(!ListReader::read(dir.filePath("nie.csv")).error.isEmpty());

        const QString big = dir.filePath("big.csv");
        QFile huge(big);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // One byte over the limit, set without writing any content. The content is no list either,
        // so the message about the size shows that the size is judged first.
        QVERIFY(huge.resize(ListReader::MaxBytes + 1));
        huge.close();
        const ListReader::Result tooBig = ListReader::read(big);
        QCOMPARE(tooBig.error,
                 QStringLiteral("súbor je väčší ako %1 bajtov").arg(ListReader::MaxBytes));
        QVERIFY(tooBig.rows.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestListReader)
#include "tst_listreader.moc"
