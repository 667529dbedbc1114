#include "contestants/contestantsmodel.h"
#include "ranking/rankingexport.h"
#include "ranking/rankingmodel.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

ContestantRow person(const QString &name, qint64 points, qint64 tenths, const QString &school,
                     const QString &className)
{
    ContestantRow r;
    r.name = name;
    r.points = points;
    r.tenths = tenths;
    r.school = school;
    r.className = className;
    r.contact = QStringLiteral("tajne@skola.sk");
    return r;
}

const QByteArray Bom = "\xEF\xBB\xBF";

} // namespace

// The ranking for spreadsheets: what a Slovak Windows spreadsheet opens as
// it is, read back here byte by byte and by Python's csv module.
class TestRankingExport : public QObject
{
    Q_OBJECT

private:
    ContestantsModel m_table;
    RankingModel m_ranking;

private Q_SLOTS:
    void init()
    {
        m_table.removeRows(0, m_table.rowCount());
        m_ranking.setSourceModel(&m_table);
        m_ranking.setSchoolFilter(std::nullopt);
        m_ranking.setClassFilter(std::nullopt);
    }

    // The bytes: a byte-order mark, the heading, one line per place, the
    // time with a decimal comma, CR LF everywhere.
    void bytes()
    {
        m_table.appendRow(person("Ján Novák", 3, 421, "Gymnázium, Bratislava", "2.B"));
        m_table.appendRow(person("Eva", 4, 1662, "ZŠ", "3A"));
        m_table.appendRow(person("Ida", 3, 421, "ZŠ", "3A"));
        const QByteArray csv = RankingExport::csv(m_ranking);
        QCOMPARE(csv,
                 Bom +
                     "Poradie;\"Meno a priezvisko\";\xC5\xA0kola;Trieda;Body;\"\xC4\x8C"
                     "as (s)\"\r\n"
                     "1;Eva;Z\xC5\xA0;3A;4;166,2\r\n"
                     "2;\"J\xC3\xA1n Nov\xC3\xA1k\";\"Gymn\xC3\xA1zium, Bratislava\";2.B;3;42,1\r\n"
                     "2;Ida;Z\xC5\xA0;3A;3;42,1\r\n");
        QVERIFY(!csv.contains("tajne"));
    }

    // What the filters leave, ranked among themselves.
    void filtered()
    {
        m_table.appendRow(person("Eva", 4, 10, "ZŠ", "3A"));
        m_table.appendRow(person("Ida", 3, 10, "ZŠ", "2B"));
        m_ranking.setClassFilter(QStringLiteral("2B"));
        QCOMPARE(RankingExport::csv(m_ranking).split('\n').mid(1),
                 (QList<QByteArray>{"1;Ida;Z\xC5\xA0;2B;3;1,0\r", ""}));
    }

    // An empty ranking: the heading alone.
    void empty()
    {
        const QByteArray csv = RankingExport::csv(m_ranking);
        QVERIFY(csv.startsWith(Bom + "Poradie;"));
        QCOMPARE(csv.count("\r\n"), 1);
    }

    // Read back as a spreadsheet would, by Python's csv module with the
    // byte-order mark: every cell comes back as typed, a formula as text
    // that no spreadsheet evaluates.
    void readBackByPython()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            QSKIP("python3 is not installed (a Windows build's tests under Wine have none)");
        const QStringList names = {"Ján Novák",       "=HYPERLINK(\"http://x\";\"klik\")",
                                   "+420 123",        "-1",
                                   "@SUM(A1)",        "Eva \"Evka\" Malá; 2.B",
                                   "Riadok\r\nďalší", "  medzery  ",
                                   "<b>tučné</b>",    ""};
        for (int i = 0; i < names.size(); ++i)
            m_table.appendRow(person(names.at(i), 10 - i, 100 + i, "=cmd|' /C calc'!A0", "2B"));
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("poradie.csv"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(RankingExport::csv(m_ranking));
        file.close();

        QProcess reader;
        reader.start(python, {QStringLiteral("-c"),
                              QStringLiteral(
                                  "import csv, json, sys\n"
                                  "raw = open(sys.argv[1], 'rb').read()\n"
                                  "assert raw.startswith(b'\\xef\\xbb\\xbf')\n"
                                  "with open(sys.argv[1], encoding='utf-8-sig', newline='') as f:\n"
                                  "    rows = list(csv.reader(f, delimiter=';'))\n"
                                  "sys.stdout.write(json.dumps(rows))\n"),
                              path});
        QVERIFY(reader.waitForFinished(30000));
        QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
        const QJsonArray rows = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
        QCOMPARE(rows.size(), names.size() + 1);
        QCOMPARE(
            rows.at(0).toVariant().toStringList(),
            (QStringList{"Poradie", "Meno a priezvisko", "Škola", "Trieda", "Body", "Čas (s)"}));
        for (int i = 0; i < names.size(); ++i) {
            const QStringList cells = rows.at(i + 1).toVariant().toStringList();
            QCOMPARE(cells.size(), 6);
            QCOMPARE(cells.at(0), QString::number(i + 1));
            QString name = names.at(i);
            // Text a spreadsheet would take for a formula gets an
            // apostrophe in front; the rest is as typed.
            if (!name.isEmpty() && QStringLiteral("=+-@").contains(name.at(0)))
                name.prepend(QLatin1Char('\''));
            QCOMPARE(cells.at(1), name);
            QCOMPARE(cells.at(2), QString("'=cmd|' /C calc'!A0"));
            QCOMPARE(cells.at(3), QString("2B"));
            QCOMPARE(cells.at(4), QString::number(10 - i));
            QCOMPARE(cells.at(5), QStringLiteral("10,%1").arg(i));
        }
    }
};

QTEST_GUILESS_MAIN(TestRankingExport)
#include "tst_rankingexport.moc"
