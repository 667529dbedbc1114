#include "app/pages/boardpanel.h"
#include "app/pages/gamepage.h"
#include "app/pages/questionsetspanel.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "station/station.h"

#include "questions/pquestion.h"
#include "questions/questionfile.h"
#include "tests/app/formtesting.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// Counts the ticks a timer delivers.
class TickCounter : public QObject
{
public:
    explicit TickCounter(QTimer *timer) { timer->installEventFilter(this); }
    int ticks = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Timer)
            ++ticks;
        return false;
    }
};

// The start-up sequence: one run at the first tick, the panel colours, the
// port search's log, and the question files of the working folder.
class TestTbFormStartup : public QObject
{
    Q_OBJECT

private:
    static void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    static QStringList logLines(const TbForm &form)
    {
        return form.toolsPage()->StatusText->toPlainText().split(QLatin1Char('\n'));
    }

    QTemporaryDir m_dir;
    QString m_oldDir;

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_oldDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }
    void cleanup()
    {
        QDir::setCurrent(m_oldDir);
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    void runsOnceAtTheFirstTick();
    void questionFilesOfTheWorkingFolder();
};

void TestTbFormStartup::runsOnceAtTheFirstTick()
{
    TbForm form(1.0);
    // No port on these names can be opened.
    form.toolsPage()->board()->PortCandidates = {m_dir.filePath(QStringLiteral("nothing-here-1")),
                                                 m_dir.filePath(QStringLiteral("nothing-here-2"))};
    QCOMPARE(form.toolsPage()->StatusText->toPlainText(), QStringLiteral("Status"));
    QCOMPARE(form.gamePage()->c1, QColor(Qt::black));
    TickCounter initTicks(form.InitTimer);

    QTRY_VERIFY(!form.InitTimer->isActive());
    QCOMPARE(logLines(form), QStringList({QStringLiteral("Nájdene 0 spojenia.")}));
    // The failed opens of the search leave no line behind.
    QCOMPARE(form.toolsPage()->board()->ComSelector->count(), 0);
    QCOMPARE(form.toolsPage()->board()->ComSelector->currentText(), QStringLiteral("COM1"));

    QCOMPARE(form.gamePage()->c1, QColor(0xFF, 0xAA, 0xAC));
    QCOMPARE(form.gamePage()->c2, QColor(0x88, 0xFF, 0x9A));
    QCOMPARE(form.gamePage()->c3, QColor(0xED, 0xFF, 0x95));
    QCOMPARE(form.gamePage()->c4, QColor(0xAC, 0xC5, 0xFF));
    QCOMPARE(form.gamePage()->cBack, form.gamePage()->TextPanel->palette().color(QPalette::Window));

    QCOMPARE(initTicks.ticks, 1);
    // A second tick never comes: the poll, started with it at the same
    // interval, ticks twice more meanwhile.
    TickCounter pollTicks(form.toolsPage()->board()->KbMonTimer);
    QVERIFY(QTest::qWaitFor([&] { return pollTicks.ticks >= 2; }));
    QCOMPARE(initTicks.ticks, 1);
    QCOMPARE(logLines(form).size(), 1);
}

void TestTbFormStartup::questionFilesOfTheWorkingFolder()
{
    write(QStringLiteral("question_a.csv"), "Sada A\nOt\xC3\xA1zka;1;2;3;4;1\n");
    write(QStringLiteral("question_b.csv"), "Len nadpis\n");
    write(QStringLiteral("question_c.csv"),
          "\xEF\xBB\xBFSada C\r\nq1;a;b;c;d;2\r\nq2;a;b;c;d;3\r\n");
    // None of these is a question set, and none leaves a line.
    write(QStringLiteral("other.csv"), "Nie\nq;a;b;c;d;1\n");
    write(QStringLiteral("question_d.txt"), "Nie\nq;a;b;c;d;1\n");
    write(QStringLiteral(".question_hidden.csv"), "Nie\nq;a;b;c;d;1\n");
    QVERIFY(QDir().mkdir(QStringLiteral("question_x.csv")));

    TbForm form(1.0);
    form.toolsPage()->board()->PortCandidates = {m_dir.filePath(QStringLiteral("no-port"))};
    QTRY_VERIFY(!form.InitTimer->isActive());

    // The files come in the folder's own, unsorted order: the log follows
    // the listing, whatever it is on this file system.
    QStringList expected = {QStringLiteral("Nájdene 0 spojenia.")};
    QStringList loadedFiles;
    const QStringList listed = QuestionFile::namesIn(QDir::current());
    for (const QString &name : listed) {
        if (name == QLatin1String("question_b.csv")) {
            expected << QStringLiteral("Súbor question_b.csv bude ignorovaný");
            continue;
        }
        const QString title = name == QLatin1String("question_a.csv") ? QStringLiteral("Sada A")
                                                                      : QStringLiteral("Sada C");
        expected << QStringLiteral("Načítanie otázok \"%1\" zo súboru %2").arg(title, name);
        loadedFiles << name;
    }
    QCOMPARE(listed.size(), 3);
    QCOMPARE(logLines(form), expected);

    QCOMPARE(form.toolsPage()->questions()->QuestionCheckList->count(), 2);
    for (int k = 0; k < 2; ++k) {
        QCOMPARE(form.station()->questionSets()[k].FileName, loadedFiles.at(k));
        QVERIFY(form.station()->questionSets()[k].Loaded);
        QVERIFY(form.station()->questionSets()[k].Checked);
        QCOMPARE(form.station()->questionSets()[k].Pointer, 1);
        QCOMPARE(form.toolsPage()->questions()->QuestionCheckList->item(k)->text(),
                 QString::fromUtf8(form.station()->questionSets()[k].Name));
        QCOMPARE(form.toolsPage()->questions()->QuestionCheckList->item(k)->checkState(),
                 Qt::Checked);
    }
    VerifyQuestionSlots(form);
    // A refused file leaves its slot to the next one.
    for (int k = 0; k < 2; ++k)
        QCOMPARE(form.station()->questionSets()[k].Count,
                 loadedFiles.at(k) == QLatin1String("question_a.csv") ? 2 : 3);
}

QTEST_MAIN(TestTbFormStartup)
#include "tst_tbform_startup.moc"
