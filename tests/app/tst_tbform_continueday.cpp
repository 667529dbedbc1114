#include "app/messagebox.h"
#include "app/pages/boardpanel.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "contestants/contestantsmodel.h"
#include "contestants/listreader.h"
#include "contestants/sessionjournal.h"
#include "tests/app/formtesting.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

ContestantRow person(qint64 number, qint64 points, const QString &name, const QString &contact)
{
    ContestantRow r;
    r.number = number;
    r.points = points;
    r.tenths = 100 * number + 7;
    r.name = name;
    r.className = "2.B";
    r.school = "ZŠ \"Pod hájom\"; Trnava";
    r.contact = contact;
    return r;
}

QByteArray listOf(const QList<ContestantRow> &rows)
{
    ContestantsModel model;
    model.appendRows(rows);
    return model.listBytes();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A run killed in the middle of a day left its session file; the next start
// keeps it as a list and asks whether the day goes on. "Áno" brings its rows
// into the table, exactly as the kept file has them, and the next games come
// after them; "Nie" starts an empty table. The kept file stays as it was.
class TestTbFormContinueDay : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_oldDir;
    std::unique_ptr<TbForm> m_form;
    QStringList m_asked;
    QList<QStringList> m_buttons;
    QList<int> m_replies;

    TbForm &form() { return *m_form; }

    void leaveSession(const QString &name, const QByteArray &bytes, int minutesAgo)
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
        f.close();
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                              QFileDevice::FileModificationTime));
    }

    // The next run, through its start-up.
    void start()
    {
        m_form = std::make_unique<TbForm>(1.0);
        form().InitTimer->stop();
        form().toolsPage()->board()->PortCandidates = {QStringLiteral("/nonexistent/bzuk-port")};
        form().InitTimerTimer(form().InitTimer);
    }

    // The list files the start-up kept, by their names.
    static QStringList keptLists()
    {
        QStringList kept;
        for (const QString &name : QDir::current().entryList({"ZoznamZiakov_*.csv"}, QDir::Files)) {
            if (QRegularExpression("^ZoznamZiakov_\\d+\\.csv$").match(name).hasMatch())
                kept << name;
        }
        return kept;
    }

    QStringList log() const { return m_form->toolsPage()->StatusText->toPlainText().split('\n'); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_oldDir = QDir::currentPath();
        QApplication::setQuitOnLastWindowClosed(false);
        MessageBox::setChoiceHandler(
            [this](const QString &, const QString &text, const QStringList &buttons) {
                m_asked << text;
                m_buttons << buttons;
                return m_replies.isEmpty() ? 1 : m_replies.takeFirst();
            });
    }
    void cleanupTestCase()
    {
        QDir::setCurrent(m_oldDir);
        MessageBox::setChoiceHandler(nullptr);
    }
    void init()
    {
        QVERIFY(EnterFolderOfThisTest(m_dir));
        m_asked.clear();
        m_buttons.clear();
        m_replies.clear();
    }
    void cleanup() { m_form.reset(); }

    void goOnOrNot_data()
    {
        QTest::addColumn<int>("reply");
        QTest::newRow("Áno") << 0;
        QTest::newRow("Nie") << 1;
    }

    void goOnOrNot()
    {
        QFETCH(int, reply);
        const QList<ContestantRow> rows = {person(1, 3, "Eva Malá", "eva@skola.sk"),
                                           person(2, 0, "Ján \"Janko\"\r\nKráľ", ""),
                                           person(3, 10, "=HYPERLINK(\"x\")", "j;k")};
        const QByteArray left = listOf(rows);
        leaveSession("ZoznamZiakov_priebezny.csv", left, 30);
        m_replies = {reply};
        start();

        const QStringList kept = keptLists();
        QCOMPARE(kept.size(), 1);
        const QString keptPath =
            QDir::toNativeSeparators(QDir::current().absoluteFilePath(kept.first()));
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_buttons.first(), (QStringList{"Áno", "Nie"}));
        QVERIFY2(m_asked.first().contains(keptPath + "\n(počet súťažiacich: 3)"),
                 qPrintable(m_asked.first()));
        // The kept file is as the killed run left it, whatever the answer.
        QCOMPARE(readAll(kept.first()), left);

        if (reply == 1) {
            QCOMPARE(form().contestants()->rowCount(), 0);
            QVERIFY(log().contains("V zozname súťažiacich " + keptPath +
                                   " sa nepokračuje; súbor zostáva, ako je."));
            QVERIFY(!QFile::exists("ZoznamZiakov_priebezny.csv"));
            return;
        }
        // The table holds the kept file's rows, as its reader reads them.
        QCOMPARE(form().contestants()->rows(), ListReader::read(kept.first()).rows);
        QCOMPARE(form().contestants()->rows(), rows);
        QCOMPARE(PersonRow(form(), 1).at(3), QStringLiteral("Ján \"Janko\"\r\nKráľ"));
        QVERIFY(log().contains("Pokračuje sa v zozname súťažiacich " + keptPath +
                               "; v tabuľke je súťažiacich: 3."));
        // This run's session file has the day from its start.
        QCOMPARE(readAll("ZoznamZiakov_priebezny.csv"), left);

        // The next game comes after them, numbered on.
        ContestantRow next = person(0, 5, "Ida", "ida@skola.sk");
        form().contestants()->appendRow(next);
        QCOMPARE(form().contestants()->rows().last().number, 4);
        QCOMPARE(readAll("ZoznamZiakov_priebezny.csv"),
                 left + "4;5;7;Ida;2.B;\"ZŠ \"\"Pod hájom\"\"; Trnava\";ida@skola.sk\r\n");
        QCOMPARE(readAll(kept.first()), left);

        // Stopped again without a close: the next start offers the whole
        // day, the kept rows and the game after them.
        m_form.reset();
        m_asked.clear();
        m_replies = {0};
        start();
        QCOMPARE(m_asked.size(), 1);
        QVERIFY2(m_asked.first().contains("(počet súťažiacich: 4)"), qPrintable(m_asked.first()));
        QCOMPARE(form().contestants()->rowCount(), 4);
    }

    // Stopped while the question is still open, or right after a yes
    // before any further game: the next start asks again about the same day.
    void stoppedAroundTheAnswer_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("before the answer") << false;
        QTest::newRow("after yes") << true;
    }
    void stoppedAroundTheAnswer()
    {
        QFETCH(bool, answered);
        const QByteArray left = listOf({person(1, 3, "Eva", "e"), person(2, 1, "Ján", "j")});
        leaveSession("ZoznamZiakov_priebezny.csv", left, 10);
        if (answered) {
            m_replies = {0};
            start();
            QCOMPARE(form().contestants()->rowCount(), 2);
            m_form.reset();
        } else {
            // The question stands while the station stops: the journal's
            // start alone, without the window's offer.
            SessionJournal journal;
            journal.begin(QDir::current());
        }
        m_asked.clear();
        m_replies = {0};
        start();
        QCOMPARE(m_asked.size(), 1);
        QVERIFY2(m_asked.first().contains("(počet súťažiacich: 2)"), qPrintable(m_asked.first()));
        QCOMPARE(form().contestants()->rows(), ListReader::read(keptLists().first()).rows);
        QCOMPARE(keptLists().size(), 1);
    }

    // Two runs left their files (two stations in one folder): the newer is
    // offered first; a no goes on to the older, a yes ends the questions.
    void twoLeft()
    {
        const QByteArray older = listOf({person(1, 1, "Starší", "s")});
        const QByteArray newer = listOf({person(1, 2, "Novší", "n"), person(2, 2, "Nový", "m")});
        leaveSession("ZoznamZiakov_priebezny.csv", older, 120);
        leaveSession("ZoznamZiakov_priebezny_2.csv", newer, 5);
        m_replies = {1, 0};
        start();
        QCOMPARE(m_asked.size(), 2);
        QVERIFY(m_asked.at(0).contains("(počet súťažiacich: 2)"));
        QVERIFY(m_asked.at(1).contains("(počet súťažiacich: 1)"));
        QCOMPARE(form().contestants()->rowCount(), 1);
        QCOMPARE(form().contestants()->row(0).name, QStringLiteral("Starší"));
        QCOMPARE(keptLists().size(), 2);

        // A yes to the first is the only question.
        m_form.reset();
        QVERIFY(QDir().mkdir("again") && QDir::setCurrent("again"));
        leaveSession("ZoznamZiakov_priebezny.csv", older, 120);
        leaveSession("ZoznamZiakov_priebezny_2.csv", newer, 5);
        m_asked.clear();
        m_replies = {0};
        start();
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(form().contestants()->rowCount(), 2);
        QCOMPARE(form().contestants()->row(0).name, QStringLiteral("Novší"));
    }

    // A left file whose last line was cut (or that holds anything else that
    // is no list): the question says how far it can be read; the rows
    // before the fault are what a yes brings.
    void cutShort()
    {
        const QByteArray whole = listOf({person(1, 1, "Eva", "e"), person(2, 2, "Ján", "j")});
        leaveSession("ZoznamZiakov_priebezny.csv", whole + "3;1;5;Ida;2.", 1);
        m_replies = {0};
        start();
        QCOMPARE(m_asked.size(), 1);
        QVERIFY2(m_asked.first().contains("(počet súťažiacich: 2)") &&
                     m_asked.first().contains(
                         "Zo zoznamu sa načíta len to, čo je pred chybou: riadok 4 je neúplný."),
                 qPrintable(m_asked.first()));
        QCOMPARE(form().contestants()->rowCount(), 2);
        QCOMPARE(readAll(keptLists().first()), whole + "3;1;5;Ida;2.");
    }

    // A left file that is no list at all is named, and nobody is asked.
    void notAList()
    {
        leaveSession("ZoznamZiakov_priebezny.csv", "toto nie je zoznam\r\n", 1);
        start();
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(form().contestants()->rowCount(), 0);
        const QString keptPath =
            QDir::toNativeSeparators(QDir::current().absoluteFilePath(keptLists().first()));
        QVERIFY2(log().contains("Zoznam súťažiacich " + keptPath +
                                " sa nedá načítať: prvý riadok nie je hlavička zoznamu "
                                "súťažiacich."),
                 qPrintable(log().join('\n')));
    }

    // A start after a normal close asks nothing.
    void nothingLeft()
    {
        start();
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(form().contestants()->rowCount(), 0);
    }
};

QTEST_MAIN(TestTbFormContinueDay)
#include "tst_tbform_continueday.moc"
