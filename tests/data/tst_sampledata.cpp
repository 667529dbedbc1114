#include "questions/pcsv.h"
#include "questions/questionfile.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QtTest>

// The sample question sets ship with the station: every line must parse into
// a question the game can ask.
class TstSampleData : public QObject
{
    Q_OBJECT

private slots:
    void setsArePresent();
    void questions_data();
    void questions();

private:
    static QStringList files();
    // The file's lines as the station reads them; none when it cannot.
    static QList<QByteArray> readLines(const QString &file);
};

QList<QByteArray> TstSampleData::readLines(const QString &file)
{
    QuestionLines lines;
    QString error;
    if (QuestionFile::read(file, lines, error) != QuestionFile::ReadResult::Read)
        qWarning("%s: %s", qPrintable(file), qPrintable(error));
    return lines.toList();
}

QStringList TstSampleData::files()
{
    QDir dir(QStringLiteral(BZUK_SAMPLE_DATA));
    QStringList names = dir.entryList({QStringLiteral("question_*.csv")}, QDir::Files, QDir::Name);
    for (QString &name : names)
        name = dir.filePath(name);
    return names;
}

void TstSampleData::setsArePresent()
{
    const QStringList all = files();
    QVERIFY(all.size() >= 3);
    QSet<QByteArray> names;
    bool withMark = false;
    for (const QString &file : all) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        withMark |= f.read(3) == QByteArray("\xEF\xBB\xBF");
        const QList<QByteArray> lines = readLines(file);
        QVERIFY(!lines.isEmpty());
        pCsv title;
        LoadCSV(title, lines.value(0));
        QVERIFY2(!names.contains(title.p1), title.p1.constData());
        names.insert(title.p1);
    }
    // Both forms of UTF-8 file are shown by example.
    QVERIFY(withMark);
}

void TstSampleData::questions_data()
{
    QTest::addColumn<QString>("file");
    for (const QString &file : files())
        QTest::newRow(qPrintable(QFileInfo(file).fileName())) << file;
}

void TstSampleData::questions()
{
    QFETCH(QString, file);
    const QList<QByteArray> lines = readLines(file);
    QVERIFY(lines.size() >= 11);

    pCsv title;
    LoadCSV(title, lines.first());
    QVERIFY(!title.p1.isEmpty());
    QVERIFY(!title.p1.startsWith("\xEF\xBB\xBF"));

    QSet<int> positions;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines.at(i);
        const QByteArray where = QByteArray::number(i) + ": " + line;
        QVERIFY2(QUtf8StringView(line).isValidUtf8(), where.constData());
        pCsv q;
        LoadCSV(q, line);
        QVERIFY2(line.count(';') == 5, where.constData());
        QCOMPARE(q.Count, 6);
        QVERIFY2(q.i6 >= 1 && q.i6 <= 4 && q.p6.size() == 1, where.constData());
        positions.insert(q.i6);
        const QList<QByteArray> texts{q.p1, q.p2, q.p3, q.p4, q.p5};
        for (const QByteArray &text : texts)
            QVERIFY2(!text.isEmpty() && text.trimmed() == text, where.constData());
        const QList<QByteArray> answers{q.p2, q.p3, q.p4, q.p5};
        QCOMPARE(QSet<QByteArray>(answers.begin(), answers.end()).size(), 4);
        // An answer fills one line of its panel at the game page's font.
        for (const QByteArray &answer : answers)
            QVERIFY2(QString::fromUtf8(answer).size() <= 19, answer.constData());
    }
    // The right answer is not always on the same panel.
    QCOMPARE(positions.size(), 4);
}

QTEST_GUILESS_MAIN(TstSampleData)
#include "tst_sampledata.moc"
