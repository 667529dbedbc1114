#include "app/groupregistration.h"
#include "app/messagebox.h"
#include "app/pages/boardpanel.h"
#include "app/pages/gamepage.h"
#include "app/pages/questionsetspanel.h"
#include "app/pages/registrationpage.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "tests/app/formtesting.h"

#include "board/boardlink.h"
#include "board/bserial.h"
#include "projector/gameview.h"
#include "projector/playertiles.h"
#include "station/station.h"

#ifndef Q_OS_WIN
#include "../board/ptypair.h"
#endif

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The group game through the window: its registration of six player rows,
// the check-in by a press, the tiles under the answers, Enter on the game
// page, and the rows it adds. Presses come as the board link's own: parsed
// in as if read from the port, or from a board on a pseudo-terminal pair.
class TestTbFormGroup : public QObject
{
    Q_OBJECT

private:
    OwnWorkingFolder m_dir; // the station writes its files there
    std::unique_ptr<TbForm> m_form;
    std::unique_ptr<QuickStepTimer> m_quick;
    QStringList m_asked; // the start's questions about the board
    int m_answer = 1;    // their answer: play on the keyboard

    TbForm &form() { return *m_form; }

    void loadSet(const QString &correct)
    {
        QFile f(m_dir.filePath("question_g.csv"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("Skupina\r\n");
        for (int k = 0; k < correct.size(); ++k)
            f.write(
                QStringLiteral("Otázka %1;A;B;C;D;%2\r\n").arg(k + 1).arg(correct.at(k)).toUtf8());
        f.close();
        QVERIFY(
            form().toolsPage()->questions()->LoadQuestionSet(m_dir.filePath("question_g.csv"), 0));
        form().toolsPage()->questions()->numQuestion->setValue(correct.size());
    }
    static void boardPress(const QByteArray &bytes)
    {
        BoardLink::instance().parse(bytes.constData(), bytes.size());
    }
    void showRegistration()
    {
        form().BackPageControl->setCurrentIndex(TbForm::RegistrationTab);
        form().registrationPage()->GroupGameCheck->setChecked(true);
    }
    QLineEdit *nameOf(int player) const
    {
        return m_form->findChild<QLineEdit *>(QStringLiteral("GroupName%1").arg(player));
    }
    QStringList log() const { return m_form->toolsPage()->StatusText->toPlainText().split('\n'); }
    QString tile(int player) const
    {
        return m_form->gamePage()->GamePageView->tiles()->tileText(player);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void init()
    {
        RemoveFilesIn(m_dir.path());
        m_form = MakeGameForm();
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_quick = std::make_unique<QuickStepTimer>();
        form().game()->setStepTimer(m_quick.get());
        m_asked.clear();
        m_answer = 1;
        MessageBox::setChoiceHandler(
            [this](const QString &, const QString &text, const QStringList &) {
                m_asked << text;
                return m_answer;
            });
    }
    void cleanup()
    {
        if (m_form)
            QVERIFY(WaitForGameToEnd(form()));
        m_form.reset();
        m_quick.reset();
        fBlock = false;
        MessageBox::setChoiceHandler(nullptr);
    }

    // A group game answered on a board that is not connected asks first,
    // naming the two players' keys; "Nezačať" starts nothing. A start the
    // registration refuses asks nothing.
    void asksForTheBoard()
    {
        loadSet("1");
        showRegistration();
        form().registrationPage()->BtnStart->click();
        QVERIFY(m_asked.isEmpty());
        nameOf(1)->setText("Anna");
        form().toolsPage()->EmptyDataCheck->setChecked(true);
        m_answer = 2;
        form().registrationPage()->BtnStart->click();
        QCOMPARE(m_asked.size(), 1);
        QVERIFY2(
            m_asked.first().contains(QStringLiteral("hráč A na q, w, a, s, hráč B na o, p, k, l")),
            qPrintable(m_asked.first()));
        QVERIFY(!form().game()->isRunning());
        m_answer = 1;
        form().registrationPage()->BtnStart->click();
        QVERIFY(form().game()->isGroup());
        QVERIFY(form().toolsPage()->board()->KeyboardCheck->isChecked());
        form().station()->stopGame();
    }

    // Ticked, the registration shows six player rows in place of the
    // single one, sharing its lists of schools and classes.
    void registrationRows()
    {
        form().registrationPage()->InputAddress->addItem("ZŠ Hlboká 12");
        showRegistration();
        QVERIFY(form().registrationPage()->GroupPanel->isVisible());
        QVERIFY(!form().registrationPage()->InputName->isVisible());
        for (int player = 1; player <= 6; ++player) {
            QVERIFY(nameOf(player));
            QCOMPARE(nameOf(player)->placeholderText(), GameSession::playerName(player));
            auto *school =
                form().findChild<QComboBox *>(QStringLiteral("GroupSchool%1").arg(player));
            QCOMPARE(school->count(), 1);
            QCOMPARE(school->itemText(0), QStringLiteral("ZŠ Hlboká 12"));
        }
        // A school typed on a row joins the list of every row and of the
        // single registration.
        auto *school = form().findChild<QComboBox *>("GroupSchool2");
        school->setFocus();
        school->setEditText("Gymnázium");
        QTest::keyClick(school, Qt::Key_Return);
        QCOMPARE(form().registrationPage()->InputAddress->itemText(0), QStringLiteral("Gymnázium"));
        QCOMPARE(form().findChild<QComboBox *>("GroupSchool5")->count(), 2);
        form().registrationPage()->GroupGameCheck->setChecked(false);
        QVERIFY(!form().registrationPage()->GroupPanel->isVisible());
        QVERIFY(form().registrationPage()->InputName->isVisible());
    }

    // A press checks its player in while the group's registration is shown
    // and no game runs: the row lights up. Elsewhere it checks nobody in.
    void checkIn()
    {
        showRegistration();
        boardPress("C1");
        QVERIFY(form().registrationPage()->GroupPanel->isCheckedIn(3));
        QVERIFY(form().station()->isCheckedIn(3));
        QVERIFY(form().registrationPage()->GroupPanel->row(3)->palette().color(QPalette::Window) !=
                form().registrationPage()->GroupPanel->row(1)->palette().color(QPalette::Window));
        // The fields light up with the row, which shows only between them,
        // and the badge gets a tick.
        QCOMPARE(nameOf(3)->palette().color(QPalette::Base),
                 form().registrationPage()->GroupPanel->row(3)->palette().color(QPalette::Window));
        QVERIFY(nameOf(1)->palette().color(QPalette::Base) !=
                nameOf(3)->palette().color(QPalette::Base));
        QCOMPARE(form().findChild<QLabel *>("GroupBadge3")->text(), QStringLiteral("Hráč C ✓"));
        QCOMPARE(form().findChild<QLabel *>("GroupBadge1")->text(), QStringLiteral("Hráč A"));
        form().BackPageControl->setCurrentIndex(TbForm::ToolsTab);
        boardPress("D1");
        QVERIFY(!form().station()->isCheckedIn(4));
        // Unticked, the round's check-ins are forgotten.
        showRegistration();
        form().registrationPage()->GroupGameCheck->setChecked(false);
        QVERIFY(!form().station()->isCheckedIn(3));
        QVERIFY(!form().registrationPage()->GroupPanel->isCheckedIn(3));
        QCOMPARE(nameOf(3)->palette().color(QPalette::Base),
                 nameOf(1)->palette().color(QPalette::Base));
        QCOMPARE(form().findChild<QLabel *>("GroupBadge3")->text(), QStringLiteral("Hráč C"));
    }

    // Nobody takes part: no game, and the log says why.
    void nobodyTakesPart()
    {
        loadSet("1");
        showRegistration();
        form().registrationPage()->BtnStart->click();
        QVERIFY(!form().game()->isRunning());
        QVERIFY(log().last().startsWith(QStringLiteral("Skupinová hra sa nezačala")));
    }

    // An incomplete row that takes part is refused and marked; allowed
    // empty, the game starts.
    void incompleteRowRefused()
    {
        loadSet("1");
        showRegistration();
        nameOf(2)->setText("Boris");
        form().registrationPage()->BtnStart->click();
        QVERIFY(!form().game()->isRunning());
        QVERIFY(form().registrationPage()->DataEmpty->isVisible());
        QVERIFY(form().registrationPage()->GroupPanel->row(2)->palette().color(QPalette::Window) !=
                form().registrationPage()->GroupPanel->row(1)->palette().color(QPalette::Window));
        QCOMPARE(form().findChild<QLineEdit *>("GroupContact2")->palette().color(QPalette::Base),
                 form().registrationPage()->GroupPanel->row(2)->palette().color(QPalette::Window));
        form().toolsPage()->EmptyDataCheck->setChecked(true);
        form().registrationPage()->BtnStart->click();
        QVERIFY(form().game()->isRunning());
        QVERIFY(!form().registrationPage()->DataEmpty->isVisible());
        form().station()->stopGame();
    }

    // A game on the keyboard: A on q w a s, B on o p k l, C checked in on
    // the board and never answering; Enter on the game page closes each
    // question. The tiles say who answered, then right or wrong; at the
    // end the round's ranking stands on them, and the table has a row per
    // player, A to C.
    void gameOnTheKeyboard()
    {
        loadSet("21");
        form().toolsPage()->EmptyDataCheck->setChecked(true);
        form().toolsPage()->board()->KeyboardCheck->setChecked(true);
        showRegistration();
        nameOf(1)->setText("Anna");
        nameOf(2)->setText("Boris");
        boardPress("C4");
        QStringList tilesWhenAnswered, tilesRevealed;
        connect(form().game(), &GameSession::phaseChanged, this, [&](GameSession::Phase p) {
            if (p != GameSession::Phase::Answering)
                return;
            QTimer::singleShot(0, this, [&] {
                const int right = form().game()->question().i6;
                QTest::keyClick(m_form.get(), "qwas"[right - 1]);
                QTest::keyClick(m_form.get(), "opkl"[right % 4]);
                QTest::keyClick(m_form.get(), "qwas"[right % 4]); // A again: changes nothing
                tilesWhenAnswered << tile(1) << tile(2) << tile(3);
                QTest::keyClick(m_form.get(), Qt::Key_Return);
                tilesRevealed << tile(1) << tile(2) << tile(3);
            });
        });
        form().registrationPage()->BtnStart->click();
        QVERIFY(form().game()->isGroup());
        QVERIFY(form().gamePage()->GamePageView->tiles()->isVisible());
        QVERIFY(WaitForGameToEnd(form()));

        QCOMPARE(tilesWhenAnswered.mid(0, 3),
                 (QStringList{"A: Anna\nodpovedané", "B: Boris\nodpovedané", "C: Hráč C"}));
        QCOMPARE(tilesRevealed.mid(0, 3), (QStringList{"A: Anna\nsprávne", "B: Boris\nnesprávne",
                                                       "C: Hráč C\nbez odpovede"}));
        // The round's ranking in the question's place, and on the tiles.
        const QStringList ranking = form().gamePage()->TextPanel->text().split('\n');
        QCOMPARE(ranking.size(), 4);
        QCOMPARE(ranking.at(0), QStringLiteral("Výsledky kola"));
        QVERIFY(ranking.at(1).startsWith(QStringLiteral("1. Anna — 2 body, ")));
        QVERIFY(ranking.at(2).startsWith(QStringLiteral("2. Boris — 0 bodov, ")));
        QVERIFY(tile(1).startsWith(QStringLiteral("1. Anna — 2 body, ")));
        QVERIFY(tile(2).startsWith(QStringLiteral("2. Boris — 0 bodov, ")));
        QVERIFY(tile(3).startsWith(QStringLiteral("2. Hráč C — 0 bodov, ")) ||
                tile(3).startsWith(QStringLiteral("3. Hráč C — 0 bodov, ")));
        ContestantsModel *rows = form().contestants();
        QCOMPARE(rows->rowCount(), 3);
        QCOMPARE(PersonRow(form(), 0).mid(0, 2), (QStringList{"1", "2"}));
        QCOMPARE(PersonRow(form(), 0).at(3), QStringLiteral("Anna"));
        QCOMPARE(PersonRow(form(), 1).at(3), QStringLiteral("Boris"));
        QCOMPARE(PersonRow(form(), 2).at(3), QStringLiteral("Hráč C"));
        QCOMPARE(form().BackPageControl->currentIndex(), int(TbForm::RegistrationTab));
        // The next round checks in afresh.
        QVERIFY(!form().registrationPage()->GroupPanel->isCheckedIn(3));
    }

    // Enter closes nothing in a game of one contestant, and nothing on
    // another page.
    void enterInASingleGame()
    {
        loadSet("1");
        form().toolsPage()->EmptyDataCheck->setChecked(true);
        form().toolsPage()->board()->KeyboardCheck->setChecked(true);
        form().registrationPage()->BtnStart->click();
        QCOMPARE(form().game()->phase(), GameSession::Phase::Answering);
        QTest::keyClick(m_form.get(), Qt::Key_Return);
        QCOMPARE(form().game()->phase(), GameSession::Phase::Answering);
        QTest::keyClick(m_form.get(), 'q');
        QVERIFY(WaitForGameToEnd(form()));
        QCOMPARE(form().contestants()->rowCount(), 1);
    }

    // The time limit of the tools page closes a question nobody answered,
    // and the tiles show the time left while it runs.
    void timeLimit()
    {
        loadSet("1");
        form().toolsPage()->EmptyDataCheck->setChecked(true);
        form().toolsPage()->TimeLimit->setValue(30);
        QCOMPARE(form().station()->timeLimitSecs(), 30);
        showRegistration();
        nameOf(1)->setText("Anna");
        ManualClock clock;
        Clock::setInstance(&clock);
        m_quick->setClock(&clock);
        QString left;
        connect(form().game(), &GameSession::phaseChanged, this, [&](GameSession::Phase p) {
            if (p == GameSession::Phase::Answering)
                QTimer::singleShot(0, this, [&] {
                    left = form().gamePage()->GamePageView->tiles()->timeLeftText();
                });
        });
        form().registrationPage()->BtnStart->click();
        QVERIFY(WaitForGameToEnd(form()));
        Clock::setInstance(nullptr);
        QCOMPARE(left, QStringLiteral(" 30 s"));
        QCOMPARE(form().contestants()->rowCount(), 1);
        QCOMPARE(form().contestants()->row(0).tenths, qint64(300));
    }

#ifndef Q_OS_WIN
    // The whole round on a board on a pseudo-terminal pair: three players
    // checked in by their presses, A answering right, B wrong, C never,
    // each question closed with Enter; the list file written at the close
    // holds A with every point and the shortest time, then B, then C, the
    // players without a name as "Hráč A"-style names.
    void roundOnABoard()
    {
        PtyPair pty;
        QVERIFY2(pty.ok(), qPrintable(pty.problem()));
        loadSet("312");
        form().toolsPage()->EmptyDataCheck->setChecked(true);
        form().toolsPage()->board()->ComSelector->setEditText(pty.stationPath());
        form().toolsPage()->board()->BtnConnect->click();
        QVERIFY(cnt);
        showRegistration();
        QVERIFY(pty.send("A1B2C8"));
        QTRY_VERIFY(form().registrationPage()->GroupPanel->isCheckedIn(1) &&
                    form().registrationPage()->GroupPanel->isCheckedIn(2) &&
                    form().registrationPage()->GroupPanel->isCheckedIn(3));
        nameOf(2)->setText("Boris");
        int questions = 0;
        connect(form().game(), &GameSession::phaseChanged, this, [&](GameSession::Phase p) {
            if (p != GameSession::Phase::Answering)
                return;
            ++questions;
            const int right = form().game()->question().i6;
            const QByteArray digits = "1248";
            QVERIFY(pty.send(QByteArray("A") + digits.at(right - 1)));
            QVERIFY(pty.send(QByteArray("B") + digits.at(right % 4)));
        });
        connect(form().game(), &GameSession::playerAnswered, this, [&](int player) {
            if (player == 2)
                QTimer::singleShot(0, this, [&] { QTest::keyClick(m_form.get(), Qt::Key_Return); });
        });
        form().registrationPage()->BtnStart->click();
        QVERIFY(WaitForGameToEnd(form()));
        QCOMPARE(questions, 3);
        QVERIFY(form().close());
        const QStringList lists = QDir(m_dir.path()).entryList({"ZoznamZiakov_*.csv"});
        QCOMPARE(lists.size(), 1);
        QFile file(m_dir.filePath(lists.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 5);
        const QList<QByteArray> a = lines.at(1).split(';'), b = lines.at(2).split(';'),
                                c = lines.at(3).split(';');
        QCOMPARE(a.mid(0, 2), (QList<QByteArray>{"1", "3"}));
        QCOMPARE(a.at(3), QByteArray("\"Hráč A\""));
        QCOMPARE(b.mid(0, 2), (QList<QByteArray>{"2", "0"}));
        QCOMPARE(b.at(3), QByteArray("Boris"));
        QCOMPARE(c.mid(0, 2), (QList<QByteArray>{"3", "0"}));
        QCOMPARE(c.at(3), QByteArray("\"Hráč C\""));
        QVERIFY(a.at(2).toLongLong() <= b.at(2).toLongLong());
        QVERIFY(b.at(2).toLongLong() <= c.at(2).toLongLong());
    }
#endif
};

QTEST_MAIN(TestTbFormGroup)
#include "tst_tbform_group.moc"
