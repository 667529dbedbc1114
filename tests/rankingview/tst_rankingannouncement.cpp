#include "contestants/contestantsmodel.h"
#include "ranking/rankingmodel.h"
#include "rankingview/rankingannouncement.h"

#include "tests/rankingview/textrecorder.h"
#include "tests/trywait.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

ContestantRow person(const QString &name, qint64 points, qint64 tenths)
{
    ContestantRow r;
    r.name = name;
    r.points = points;
    r.tenths = tenths;
    r.school = QStringLiteral("Gymnázium");
    r.className = QStringLiteral("2B");
    r.contact = name.toLower() + QStringLiteral("@skola.sk");
    return r;
}

} // namespace

// The ranking announced on the projector: a place at each step from the
// last to the first, shared places at once, and never a contact on the
// wall, as the widget paints it.
class TestRankingAnnouncement : public QObject
{
    Q_OBJECT

private:
    ContestantsModel m_table;
    RankingModel m_ranking;
    std::unique_ptr<RankingAnnouncement> m_shown;

    RankingAnnouncement &shown() { return *m_shown; }
    QStringList painted() { return TextRecorder::textsOf(m_shown.get()); }
    // The names of the table that the announcement shows now.
    QStringList namesShown()
    {
        const QStringList texts = painted();
        QStringList names;
        for (const ContestantRow &r : m_table.rows()) {
            if (texts.contains(r.name))
                names << r.name;
        }
        return names;
    }
    void fillTable(const QList<ContestantRow> &rows)
    {
        for (const ContestantRow &r : rows)
            m_table.appendRow(r);
    }

private Q_SLOTS:
    void init()
    {
        m_table.removeRows(0, m_table.rowCount());
        m_ranking.setSourceModel(&m_table);
        m_shown = std::make_unique<RankingAnnouncement>();
        m_shown->resize(1280, 720);
        m_shown->setRanking(&m_ranking);
    }
    void cleanup() { m_shown.reset(); }

    // Places 1, 1, 3, 4, 4: the shared fourth place first, then the third,
    // then both winners at once; back one place at a time.
    void stepByStep()
    {
        fillTable({person("Ada", 5, 100), person("Bea", 5, 100), person("Cyril", 4, 50),
                   person("Dana", 3, 10), person("Emil", 3, 10)});
        QSignalSpy changed(m_shown.get(), &RankingAnnouncement::revealChanged);
        QSignalSpy completed(m_shown.get(), &RankingAnnouncement::completed);
        QCOMPARE(shown().revealedRows(), 0);
        QCOMPARE(namesShown(), QStringList{});
        QVERIFY(painted().contains("Vyhlásenie výsledkov"));

        const QList<QStringList> steps = {
            {"Dana", "Emil"}, {"Cyril", "Dana", "Emil"}, {"Ada", "Bea", "Cyril", "Dana", "Emil"}};
        for (const QStringList &names : steps) {
            shown().revealNext();
            QCOMPARE(namesShown(), names);
            QCOMPARE(shown().revealedRows(), names.size());
        }
        QVERIFY(shown().isComplete());
        QCOMPARE(completed.size(), 1);
        shown().revealNext(); // nothing more
        QCOMPARE(changed.size(), 3);
        QCOMPARE(changed.last(), (QList<QVariant>{5, 5}));

        shown().hideLast();
        QCOMPARE(namesShown(), (QStringList{"Cyril", "Dana", "Emil"}));
        shown().hideLast();
        shown().hideLast();
        QCOMPARE(shown().revealedRows(), 0);
        shown().hideLast();
        QCOMPARE(shown().revealedRows(), 0);
        shown().revealAll();
        QCOMPARE(shown().revealedRows(), 5);
        QCOMPARE(completed.size(), 2);
        shown().restart();
        QCOMPARE(namesShown(), QStringList{});
    }

    // Keys of a keyboard and of a presenter's remote, and the mouse.
    void keysAndClicks_data()
    {
        QTest::addColumn<QList<int>>("keys"); // Qt::Key, or 0 for a click, 1 a right click
        QTest::addColumn<int>("revealed");
        QTest::newRow("space") << QList<int>{Qt::Key_Space} << 1;
        QTest::newRow("enter, right, page down")
            << QList<int>{Qt::Key_Return, Qt::Key_Right, Qt::Key_PageDown} << 3;
        QTest::newRow("click") << QList<int>{0, 0} << 2;
        QTest::newRow("back with backspace")
            << QList<int>{Qt::Key_Space, Qt::Key_Space, Qt::Key_Backspace} << 1;
        QTest::newRow("back with page up and a right click")
            << QList<int>{0, 0, 0, Qt::Key_PageUp, 1} << 1;
        QTest::newRow("end and home") << QList<int>{Qt::Key_End} << 4;
        QTest::newRow("home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 0;
        QTest::newRow("other keys do nothing") << QList<int>{Qt::Key_A, Qt::Key_Q} << 0;
    }
    void keysAndClicks()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, revealed);
        fillTable({person("Ada", 4, 1), person("Bea", 3, 1), person("Cyril", 2, 1),
                   person("Dana", 1, 1)});
        for (int key : keys) {
            if (key == 0)
                QTest::mouseClick(m_shown.get(), Qt::LeftButton);
            else if (key == 1)
                QTest::mouseClick(m_shown.get(), Qt::RightButton);
            else
                QTest::keyClick(m_shown.get(), Qt::Key(key));
        }
        QCOMPARE(shown().revealedRows(), revealed);
    }

    // At every step, and with everything shown: no contact in what is
    // painted, though names, schools, classes, points and times are, whole.
    void neverAContact()
    {
        fillTable({person("Ada", 5, 421), person("Bea", 4, 100), person("Cyril", 4, 100)});
        QStringList everything;
        for (int step = 0; step <= 3; ++step) {
            const QStringList texts = painted();
            everything << texts;
            for (const QString &text : texts)
                QVERIFY2(!text.contains(QLatin1Char('@')) && !text.contains("skola.sk"),
                         qPrintable(text));
            // Short texts on a screen of this size are never cut short.
            for (const QString &text : texts)
                QVERIFY2(!text.contains(QChar(0x2026)), qPrintable(texts.join(" | ")));
            shown().revealNext();
        }
        for (const char *expected : {"Ada", "Gymnázium", "2B", "5", "42,1 s", "1.", "2."})
            QVERIFY2(everything.contains(expected), qPrintable(expected));
        QVERIFY(!everything.contains("3."));
    }

    // A long ranking: each screen holds a few places in large type, the
    // newest on top; at the end the best of them.
    void manyRows()
    {
        QList<ContestantRow> rows;
        for (int i = 0; i < 30; ++i)
            rows << person(QStringLiteral("Žiak%1").arg(i, 2, 10, QLatin1Char('0')), 30 - i, 10);
        fillTable(rows);
        shown().revealNext();
        QCOMPARE(namesShown(), QStringList{"Žiak29"});
        for (int i = 0; i < 5; ++i)
            shown().revealNext();
        QCOMPARE(shown().firstShownRow(), 24);
        QCOMPARE(namesShown().first(), QString("Žiak24"));
        shown().revealAll();
        QCOMPARE(shown().firstShownRow(), 0);
        const QStringList top = namesShown();
        QVERIFY2(top.size() >= 5 && top.size() <= 10, qPrintable(top.join(' ')));
        QCOMPARE(top.first(), QString("Žiak00"));
        QCOMPARE(top.size(), shown().shownRowCount());
    }

    // From a chosen place up: the places below it never show, a shared
    // place is announced whole, and End and Home keep to the places
    // announced; past the last place, from the last.
    void fromAChosenPlace_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QList<QStringList>>("steps"); // the names shown at each step
        QTest::addColumn<QString>("lead");             // on the screen before the first step
        // Places 1, 1, 3, 4, 4, 6.
        QTest::newRow("3.") << 3 << QList<QStringList>{{"Cyril"}, {"Ada", "Bea", "Cyril"}}
                            << "6 súťažiacich, vyhlasuje sa od 3. miesta";
        QTest::newRow("a shared 4.")
            << 4 << QList<QStringList>{{"Dana", "Emil"}, {"Cyril", "Dana", "Emil"}}
            << "6 súťažiacich, vyhlasuje sa od 4. miesta";
        QTest::newRow("5. is the shared 4.")
            << 5 << QList<QStringList>{{"Dana", "Emil"}, {"Cyril", "Dana", "Emil"}}
            << "6 súťažiacich, vyhlasuje sa od 4. miesta";
        QTest::newRow("1.") << 1 << QList<QStringList>{{"Ada", "Bea"}}
                            << "6 súťažiacich, vyhlasuje sa od 1. miesta";
        QTest::newRow("past the last")
            << 40 << QList<QStringList>{{"Fero"}, {"Dana", "Emil", "Fero"}} << "6 súťažiacich";
    }
    void fromAChosenPlace()
    {
        QFETCH(int, start);
        QFETCH(QList<QStringList>, steps);
        QFETCH(QString, lead);
        fillTable({person("Ada", 5, 100), person("Bea", 5, 100), person("Cyril", 4, 50),
                   person("Dana", 3, 10), person("Emil", 3, 10), person("Fero", 1, 10)});
        shown().setStartPlace(start);
        QVERIFY2(painted().contains(lead), qPrintable(painted().join(" | ")));
        for (const QStringList &names : steps) {
            shown().revealNext();
            QCOMPARE(namesShown(), names);
        }
        QTest::keyClick(m_shown.get(), Qt::Key_End);
        QVERIFY(!namesShown().contains("Fero") || start > 6);
        QVERIFY(shown().isComplete());
        QCOMPARE(namesShown().first(), QString("Ada"));
        QTest::keyClick(m_shown.get(), Qt::Key_Home);
        QCOMPARE(shown().revealedRows(), 0);
        shown().revealNext();
        QCOMPARE(namesShown(), steps.first());
    }

    // Rows come and go during the announcement: what was revealed stays,
    // a new shared place is shown whole, and nothing breaks.
    void tableChanges()
    {
        fillTable({person("Ada", 5, 1), person("Bea", 4, 1), person("Cyril", 3, 1)});
        shown().revealNext();
        QCOMPARE(namesShown(), QStringList{"Cyril"});
        m_table.appendRow(person("Dana", 3, 1)); // shares Cyril's place
        QCOMPARE(shown().revealedRows(), 2);
        QCOMPARE(namesShown(), (QStringList{"Cyril", "Dana"}));
        m_table.removeRows(0, m_table.rowCount());
        QCOMPARE(shown().revealedRows(), 0);
        QVERIFY(painted().contains("Zatiaľ nie sú žiadne výsledky"));
        shown().revealNext();
        QCOMPARE(shown().revealedRows(), 0);
    }

    // A window of its own, full screen; Esc closes it.
    void ownWindow()
    {
        fillTable({person("Ada", 5, 1)});
        auto *window = new RankingAnnouncement;
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setRanking(&m_ranking);
        QPointer<RankingAnnouncement> alive(window);
        QSignalSpy closing(window, &RankingAnnouncement::closeRequested);
        window->showFullScreenOn(nullptr);
        QVERIFY(window->isWindow());
        TRY_VERIFY(window->isVisible() && window->windowState().testFlag(Qt::WindowFullScreen));
        QTest::keyClick(window, Qt::Key_Space);
        QCOMPARE(window->revealedRows(), 1);
        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(closing.size(), 1);
        TRY_VERIFY(!alive);
    }
};

QTEST_MAIN(TestRankingAnnouncement)
#include "tst_rankingannouncement.moc"
