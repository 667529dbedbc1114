/*
 * These tests fix the exact bytes of the CSV output, from a single field through a record to a
 * whole document. Cells are joined by a separator, quoted where their bytes call for it, and each
 * record of a document ends in a carriage return and line feed. A shared example table supplies
 * the header, single-row and whole-document cases. The last test writes that table, with harder
 * rows added, to a temporary file and has Python's csv module read it back, so the format is also
 * judged by an independent reader.
 */
#include "contestants/csvwriter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class tst_CsvWriter : public QObject
{
    Q_OBJECT

private:
    // Row 0 holds the titles and rows 1 to 3 the contestants. Other tests pick rows by index and
    // count four records, so adding or reordering rows here changes their expected results.
    static QList<QStringList> exampleTable()
    {
        return {
            {"No.", "Body", "Čas", "Meno a priezvisko", "Trieda", "Škola", "eMail"},
            {"1", "7", "1234", "Eva Malá", "2B", "Gymnázium", "eva"},
            {"2", "3", "987", "Peter \"Pe\" Kováč", "3A", "A;B", ""},
            {"3", "0", "0", "", "", "", ""},
        };
    }

private slots:
    // Text a spreadsheet would run as a formula is made plain text for
    // exports; the list file's own fields stay as typed.
    void spreadsheetText_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("safe");
        QTest::addColumn<QByteArray>("field"); // the safe text as a field of the file
        QTest::newRow("formula") << "=1+1"
                                 << "'=1+1" << QByteArray("'=1+1");
        // The apostrophe alone would not cause quoting; the blanks in the text do.
        QTest::newRow("command through a formula")
            << "=cmd|' /C calc'!A0"
            << "'=cmd|' /C calc'!A0" << QByteArray("\"'=cmd|' /C calc'!A0\"");
        // Both steps show here: the apostrophe goes in front of the text, then the field is
        // wrapped in quotes and each quote inside it is doubled.
        QTest::newRow("link") << "=HYPERLINK(\"http://x\";\"Eva\")"
                              << "'=HYPERLINK(\"http://x\";\"Eva\")"
                              << QByteArray("\"'=HYPERLINK(\"\"http://x\"\";\"\"Eva\"\")\"");
        QTest::newRow("plus") << "+421 900 123"
                              << "'+421 900 123" << QByteArray("\"'+421 900 123\"");
        QTest::newRow("minus") << "-2+3"
                               << "'-2+3" << QByteArray("'-2+3");
        QTest::newRow("at") << "@SUM(A1)"
                            << "'@SUM(A1)" << QByteArray("'@SUM(A1)");
        QTest::newRow("tab first") << "\t=1"
                                   << "'\t=1" << QByteArray("\"'\t=1\"");
        QTest::newRow("carriage return first") << "\r=1"
                                               << "'\r=1" << QByteArray("\"'\r=1\"");
        QTest::newRow("plain name") << "Eva Malá"
                                    << "Eva Malá" << QByteArray("\"Eva Malá\"");
        QTest::newRow("sign inside") << "a=b-c"
                                     << "a=b-c" << QByteArray("a=b-c");
        // Only the first character is looked at. Here it is a blank, so the text stays unchanged,
        // and the blank merely gets the field quoted.
        QTest::newRow("blank first") << " =1"
                                     << " =1" << QByteArray("\" =1\"");
        QTest::newRow("empty") << ""
                               << "" << QByteArray();
        // Text that already starts with an apostrophe gets no second one, so applying the
        // conversion twice gives the same result as once.
        QTest::newRow("apostrophe already") << "'=1"
                                            << "'=1" << QByteArray("'=1");
        QTest::newRow("e-mail") << "eva@skola.sk"
                                << "eva@skola.sk" << QByteArray("eva@skola.sk");
    }
    void spreadsheetText()
    {
        QFETCH(QString, cell);
        QFETCH(QString, safe);
        QFETCH(QByteArray, field);
        QCOMPARE(CsvWriter::spreadsheetText(cell), safe);
        // The order matters: the apostrophe is added before quoting, so it lands inside the quotes
        // and is read back as part of the cell.
        QCOMPARE(CsvWriter::field(CsvWriter::spreadsheetText(cell).toUtf8()), field);
        // The list file itself keeps the text as typed.
        QCOMPARE(CsvWriter::document(QList<QStringList>{{cell}}),
                 cell.isEmpty() ? QByteArray("\r\n") : CsvWriter::field(cell.toUtf8()) + "\r\n");
    }

    void field_data()
    {
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("plain") << QByteArray("eva") << QByteArray("eva");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("accented letters") << QByteArray("Gymnázium") << QByteArray("Gymnázium");
        QTest::newRow("blank") << QByteArray("Eva Malá") << QByteArray("\"Eva Malá\"");
        QTest::newRow("only a blank") << QByteArray(" ") << QByteArray("\" \"");
        QTest::newRow("quote") << QByteArray("a\"b") << QByteArray("\"a\"\"b\"");
        QTest::newRow("separator") << QByteArray("A;B") << QByteArray("\"A;B\"");
        QTest::newRow("tab") << QByteArray("a\tb") << QByteArray("\"a\tb\"");
        QTest::newRow("line feed") << QByteArray("a\nb") << QByteArray("\"a\nb\"");
        // The lengths are given because a QByteArray made from a plain literal stops at the first
        // nul byte. Three bytes go in and five come out, the two quotes being added.
        QTest::newRow("nul byte") << QByteArray("a\0b", 3) << QByteArray("\"a\0b\"", 5);
        QTest::newRow("comma") << QByteArray("a,b") << QByteArray("a,b");
        // The boundary case: 0x21 stays bare, while the blank just below it, 0x20, is quoted.
        QTest::newRow("byte 0x21") << QByteArray("!") << QByteArray("!");
        QTest::newRow("byte 0x7f") << QByteArray("\x7f") << QByteArray("\x7f");
        // These two bytes are one letter, Š, in UTF-8. The second is a no-break space in Latin-1
        // and negative where char is signed, so a careless test for blanks would quote the field.
        QTest::newRow("byte 0xa0") << QByteArray("\xc5\xa0") << QByteArray("\xc5\xa0");
    }
    void field()
    {
        QFETCH(QByteArray, cell);
        QFETCH(QByteArray, written);
        QCOMPARE(CsvWriter::field(cell), written);
    }

    void header()
    {
        const QByteArray bytes = CsvWriter::document(QList<QStringList>{exampleTable().first()});
        // The literal is split after \x8c because a hex escape takes in every hex digit that
        // follows, and the a of "as" is one.
        QCOMPARE(bytes, QByteArray("No.;Body;\xc4\x8c"
                                   "as;\"Meno a priezvisko\";Trieda;\xc5\xa0kola;eMail\r\n"));
        // The size is in bytes, not letters: Č and Š take two each, and the count includes the
        // quotes and the line end.
        QCOMPARE(bytes.size(), 55);
    }

    void exampleRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("accents and a blank")
            << 1 << QByteArray("1;7;1234;\"Eva Malá\";2B;Gymnázium;eva\r\n");
        // The last cell is empty, so the line ends with a separator; dropping it would lose a
        // column.
        QTest::newRow("quotes and separator")
            << 2 << QByteArray("2;3;987;\"Peter \"\"Pe\"\" Kováč\";3A;\"A;B\";\r\n");
        // Seven cells always give six separators, so the four empty ones at the end leave a run of
        // four.
        QTest::newRow("empty inputs") << 3 << QByteArray("3;0;0;;;;\r\n");
    }
    void exampleRows()
    {
        QFETCH(int, row);
        QFETCH(QByteArray, line);
        QCOMPARE(CsvWriter::document(QList<QStringList>{exampleTable().at(row)}), line);
    }

    void wholeDocument()
    {
        const QByteArray bytes = CsvWriter::document(exampleTable());
        // The first byte is the N of "No.", so no byte order mark comes before the text.
        QVERIFY(bytes.startsWith('N'));
        QVERIFY(bytes.endsWith("\r\n"));
        QCOMPARE(bytes.count("\r\n"), 4);
        // The same count as for the pairs above, which proves that no line feed stands without its
        // carriage return.
        QCOMPARE(bytes.count('\n'), 4);
        // No records means no bytes at all, unlike a record with one empty cell, which still
        // writes a line end.
        QCOMPARE(CsvWriter::document(QList<QStringList>{}), QByteArray());
    }

    void otherSeparator()
    {
        // Quoting follows the separator in use: with a comma, "a,b" needs quotes and "c;d" does
        // not. A single record also comes without a line end, which the document adds.
        QCOMPARE(CsvWriter::record({"a,b", "c;d"}, ','), QByteArray("\"a,b\",c;d"));
    }

    // A real CSV reader gives back every cell.
    void pythonRoundTrip()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        QList<QStringList> table = exampleTable();
        // The cells here hold a tab, a line break, nothing but quotes, and a separator between
        // blanks. The two quotes are written as six: each is doubled, then the pair that encloses
        // the field is added.
        table.append({"4", "1", "5", "tab\there", "line\r\nbreak", "\"\"", " ; "});
        table.append({"5", "2", "6", "x", "Ľ", "ô", "\"quoted\""});

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("list.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(CsvWriter::document(table));
        // Closing flushes the buffered bytes, so the other process finds the complete file.
        file.close();

        // With newline='' Python leaves line ends alone, so the break inside a quoted cell comes
        // back as \r\n. json.dumps writes letters beyond ASCII as escapes, so the output does not
        // depend on the console's encoding.
        const QString script =
            QStringLiteral("import csv, json, sys\n"
                           "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                           "    rows = list(csv.reader(f, delimiter=';'))\n"
                           "sys.stdout.write(json.dumps(rows))\n");
        QProcess process;
        process.start(python, {QStringLiteral("-c"), script, path});
        // This also fails if Python could not be started, or is still running after 30 seconds.
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        const QJsonDocument json = QJsonDocument::fromJson(process.readAllStandardOutput());
        QVERIFY(json.isArray());
        QList<QStringList> readBack;
        for (const QJsonValue &row : json.array()) {
            QStringList cells;
            for (const QJsonValue &cell : row.toArray())
                cells.append(cell.toString());
            readBack.append(cells);
        }
        // Compares the number of rows, the number of cells in each and every text, so a lost empty
        // cell at the end of a row would show.
        QCOMPARE(readBack, table);
    }
};

QTEST_GUILESS_MAIN(tst_CsvWriter)
#include "tst_csvwriter.moc"
