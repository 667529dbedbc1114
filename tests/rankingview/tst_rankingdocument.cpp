#include "ranking/rankingmodel.h"
#include "rankingview/rankingdocument.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

RankedRow ranked(int place, const QString &name, qint64 points, qint64 tenths,
                 const QString &school = QStringLiteral("Gymnázium"),
                 const QString &className = QStringLiteral("2B"))
{
    RankedRow r;
    r.place = place;
    r.row.name = name;
    r.row.points = points;
    r.row.tenths = tenths;
    r.row.school = school;
    r.row.className = className;
    r.row.contact = QStringLiteral("tajny.kontakt@skola.sk");
    return r;
}

const QDate Day(2024, 5, 17);

// The pages listed in a PDF file: its page objects, not the page tree.
int pdfPages(const QByteArray &pdf)
{
    return int(pdf.count("/Type /Page\n") + pdf.count("/Type /Page ") + pdf.count("/Type /Page/") +
               pdf.count("/Type/Page\n") + pdf.count("/Type/Page/") + pdf.count("/Type /Page>"));
}

} // namespace

// The ranking on paper: A4 pages whose text, read back from the PDF by
// pdftotext, comes in the order of the ranking under Slovak headings, with
// the date and never a contact.
class TestRankingDocument : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_pdftotext;

    // The text of a PDF page by page, as pdftotext lays it out.
    QStringList pagesOf(const QByteArray &pdf)
    {
        const QString path = m_dir.filePath(QStringLiteral("poradie.pdf"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size())
            return {};
        file.close();
        QProcess tool;
        tool.start(m_pdftotext, {"-layout", "-enc", "UTF-8", path, "-"});
        if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
            return {};
        QStringList pages =
            QString::fromUtf8(tool.readAllStandardOutput()).split(QLatin1Char('\f'));
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }
    // The lines that hold text.
    static QStringList linesOf(const QString &page)
    {
        QStringList lines;
        for (const QString &line : page.split(QLatin1Char('\n'))) {
            const QString simple = line.simplified();
            if (!simple.isEmpty())
                lines << simple;
        }
        return lines;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    }

    // One page: the heading with the date, what the filters left, the
    // columns' titles, then the places in order, the texts as typed.
    void onePage()
    {
        const RankingDocument document(
            {ranked(1, "Ján Novák", 7, 421), ranked(1, "Eva Malá", 7, 421, "ZŠ Hradná"),
             ranked(3, "<b>Tučný</b> & spol.", 6, 1662), ranked(4, "=1+1", 0, 9)},
            QStringLiteral("Trieda: 2B"), Day);
        const QByteArray pdf = document.pdf();
        QVERIFY(pdf.startsWith("%PDF-"));
        QCOMPARE(pdfPages(pdf), 1);
        QVERIFY(!pdf.contains("tajny"));
        if (m_pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed; a Windows build under Wine has "
                  "none");
        const QStringList pages = pagesOf(pdf);
        QCOMPARE(pages.size(), 1);
        const QStringList lines = linesOf(pages.first());
        QCOMPARE(lines.value(0), QString("Poradie súťažiacich 17. 5. 2024"));
        QCOMPARE(lines.value(1), QString("Trieda: 2B"));
        QCOMPARE(lines.value(2), QString("Poradie Meno a priezvisko Škola Trieda Body Čas"));
        QCOMPARE(lines.value(3), QString("1. Ján Novák Gymnázium 2B 7 42,1 s"));
        QCOMPARE(lines.value(4), QString("1. Eva Malá ZŠ Hradná 2B 7 42,1 s"));
        QCOMPARE(lines.value(5), QString("3. <b>Tučný</b> & spol. Gymnázium 2B 6 166,2 s"));
        QCOMPARE(lines.value(6), QString("4. =1+1 Gymnázium 2B 0 0,9 s"));
        QCOMPARE(lines.value(7), QString("Strana 1 z 1"));
        QCOMPARE(lines.size(), 8);
        QVERIFY(!pages.first().contains(QLatin1Char('@')));
    }

    // Many places: every page has its heading and the columns' titles,
    // the places go on from page to page, the foot counts the pages.
    void manyPages()
    {
        QList<RankedRow> rows;
        for (int i = 0; i < 130; ++i)
            rows << ranked(i + 1, QStringLiteral("Súťažiaci %1").arg(i + 1), 130 - i, 100 + i);
        const RankingDocument document(rows, QString(), Day);
        const QByteArray pdf = document.pdf();
        const int pages = pdfPages(pdf);
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));
        if (m_pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed; a Windows build under Wine has "
                  "none");
        const QStringList texts = pagesOf(pdf);
        QCOMPARE(texts.size(), pages);
        int next = 1;
        for (int p = 0; p < texts.size(); ++p) {
            const QStringList lines = linesOf(texts.at(p));
            QVERIFY(lines.value(0).startsWith("Poradie súťažiacich"));
            QVERIFY(lines.value(0).contains("17. 5. 2024"));
            QCOMPARE(lines.value(1), QString("Poradie Meno a priezvisko Škola Trieda Body Čas"));
            QCOMPARE(lines.last(), QStringLiteral("Strana %1 z %2").arg(p + 1).arg(pages));
            for (const QString &line : lines.mid(2, lines.size() - 3)) {
                QCOMPARE(line, QStringLiteral("%1. Súťažiaci %1 Gymnázium 2B %2 %3")
                                   .arg(next)
                                   .arg(131 - next)
                                   .arg(RankingModel::secondsText(99 + next)));
                ++next;
            }
        }
        QCOMPARE(next, 131);
    }

    // No results yet: the heading and a line that says so.
    void empty()
    {
        const QByteArray pdf = RankingDocument({}, QString(), Day).pdf();
        QCOMPARE(pdfPages(pdf), 1);
        if (m_pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed; a Windows build under Wine has "
                  "none");
        const QStringList lines = linesOf(pagesOf(pdf).value(0));
        QCOMPARE(lines, (QStringList{"Poradie súťažiacich 17. 5. 2024",
                                     "Poradie Meno a priezvisko Škola Trieda Body Čas",
                                     "Žiadne výsledky.", "Strana 1 z 1"}));
    }

    // Names that would break a page: a word longer than its column wraps
    // inside the column, a name of many thousands of letters is cut at the
    // foot of its page, and the pages go on.
    void hostileLengths()
    {
        const QString word = QString(300, QLatin1Char('W'));
        const QString huge = QString(20000, QLatin1Char('x'));
        const RankingDocument document(
            {ranked(1, word, 9, 10), ranked(2, huge, 8, 10), ranked(3, "Ida", 1, 10)}, QString(),
            Day);
        const QByteArray pdf = document.pdf();
        QVERIFY(pdf.startsWith("%PDF-"));
        const int pages = pdfPages(pdf);
        QVERIFY2(pages >= 2 && pages <= 3, qPrintable(QString::number(pages)));
        if (m_pdftotext.isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed; a Windows build under Wine has "
                  "none");
        const QString text = pagesOf(pdf).join(QLatin1Char('\f'));
        QVERIFY(text.contains("3. Ida"));
        // The long word in pieces, all of it there.
        QString ws = text;
        ws.remove(QRegularExpression("[^W]"));
        QCOMPARE(ws.size(), 300);
    }

    // A printer is painted the same way: its own page set-up, the same
    // pages.
    void paintsAnyDevice()
    {
        const QString path = m_dir.filePath(QStringLiteral("writer.pdf"));
        {
            QPdfWriter writer(path);
            writer.setPageSize(QPageSize(QPageSize::A4));
            writer.setResolution(600);
            const RankingDocument document({ranked(1, "Eva", 1, 1)}, QString(), Day);
            QCOMPARE(document.pageCount(&writer), 1);
            QVERIFY(document.paint(&writer));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(pdfPages(file.readAll()), 1);
    }
};

// With --write-pdf FILE, writes the PDF of a small ranking into FILE for a
// PDF reader of another system to check (the Windows build's, under Wine).
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--write-pdf")) {
        const RankingDocument document(
            {ranked(1, "Ján Novák", 7, 421), ranked(2, "Eva Malá", 6, 1662, "ZŠ Hradná")},
            QStringLiteral("Trieda: 2B"), Day);
        QFile file(arguments.at(2));
        const QByteArray pdf = document.pdf();
        return !pdf.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(pdf) == pdf.size()
                   ? 0
                   : 1;
    }
    TestRankingDocument test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_rankingdocument.moc"
