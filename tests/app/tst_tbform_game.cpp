#include "app/pages/boardpanel.h"
#include "app/pages/gamepage.h"
#include "app/pages/questionsetspanel.h"
#include "app/pages/registrationpage.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "tests/app/formtesting.h"

#include "board/boardsignals.h"
#include "board/bserial.h"
#include "platform/sound.h"
#include "questions/pquestion.h"
#include "station/station.h"
#include "util/clock.h"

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
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

// Whole games played through the window from the keyboard. The contestant
// has a turn each time the game starts to wait for an answer: the test
// types the next scripted key into whatever has the focus, once, and
// records what the window shows. The game's steps come at the next turn of
// the event loop, without sleeping; one game plays on the station's own
// timer at a blink step of 10 ms. What the game itself does, step by step,
// is tst_gamesession's.
class TestTbFormGame : public QObject
{
    Q_OBJECT

private:
    OwnWorkingFolder m_dir; // the station writes its files there
    std::unique_ptr<TbForm> m_form;
    std::unique_ptr<QuickStepTimer> m_quick;

    QList<char> m_keys;                  // answers, one per question wait
    QList<int> m_signals;                // signals in the order given
    QStringList m_patterns;              // answer panels as they changed: L lit, D dark, A to D
    std::function<bool()> m_onWait;      // true: the wait was handled
    std::function<void(int)> m_onSignal; // after a signal was given
    std::function<void()> m_onPanels;    // after the panels changed

    TbForm &form() { return *m_form; }

    void writeSet(const QString &file, const QString &name, const QStringList &questions)
    {
        QFile f(m_dir.filePath(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write((name + "\r\n").toUtf8());
        for (const QString &q : questions)
            f.write((q + "\r\n").toUtf8());
    }

    // Questions "<set> k" whose correct answers are given as digits.
    void loadSet(const QString &name, const QString &correct)
    {
        QStringList questions;
        for (int k = 0; k < correct.size(); ++k)
            questions.append(
                QStringLiteral("%1 %2;A;B;C;D;%3").arg(name).arg(k + 1).arg(correct.at(k)));
        const QString file = "question_" + name + ".csv";
        writeSet(file, name, questions);
        QVERIFY(form().toolsPage()->questions()->LoadQuestionSet(
            m_dir.filePath(file), form().toolsPage()->questions()->QuestionCheckList->count()));
    }

    void untick(int entry)
    {
        form().toolsPage()->questions()->QuestionCheckList->item(entry)->setCheckState(
            Qt::Unchecked);
        QVERIFY(!form().station()->questionSets()[entry].Checked);
    }

    QStringList log() const { return m_form->toolsPage()->StatusText->toPlainText().split('\n'); }

    QStringList questionLines() const
    {
        return log().filter(QRegularExpression("^Otázka z okruhu "));
    }

    QString pattern() const
    {
        QString p;
        for (QLabel *panel : {m_form->gamePage()->AnswerPanelA, m_form->gamePage()->AnswerPanelB,
                              m_form->gamePage()->AnswerPanelC, m_form->gamePage()->AnswerPanelD})
            p += PanelColor(panel) == m_form->gamePage()->cBack ? 'D' : 'L';
        return p;
    }

    // A key typed by the contestant goes to whatever has the focus.
    void press(int key)
    {
        QWidget *target = QApplication::focusWidget();
        if (!target)
            target = m_form.get();
        if (key == 27)
            QTest::keyClick(target, Qt::Key_Escape);
        else
            QTest::keyClick(target, char(key));
    }

    void seePattern()
    {
        const QString now = pattern();
        if (m_patterns.isEmpty() || m_patterns.last() != now)
            m_patterns.append(now);
    }

    // What the panels show during a game: each question lit while waiting,
    // the chosen panel blinking dark five times, then the correct one
    // blinking lit against dark panels five times; all lit at the end.
    static QStringList expectedPatterns(const QString &correct, const QString &keys)
    {
        auto chosenDark = [](int n) {
            QString p("LLLL");
            if (n >= 1 && n <= 4)
                p[n - 1] = 'D';
            return p;
        };
        auto onlyLit = [](int n) {
            QString p("DDDD");
            if (n >= 1 && n <= 4)
                p[n - 1] = 'L';
            return p;
        };
        QStringList seq;
        auto add = [&seq](const QString &p) {
            if (seq.isEmpty() || seq.last() != p)
                seq.append(p);
        };
        const QString keyOrder("qwas");
        for (int q = 0; q < keys.size(); ++q) {
            add("LLLL");
            const int chosen = int(keyOrder.indexOf(keys.at(q))) + 1;
            for (int i = 0; i < 5; ++i) {
                add(chosenDark(chosen));
                add("LLLL");
            }
            for (int i = 0; i < 5; ++i) {
                add(onlyLit(correct.at(q).digitValue()));
                add("DDDD");
            }
        }
        add("LLLL");
        return seq;
    }

    // The contestant's turn: the game has just begun to wait for an answer.
    void answerTurn()
    {
        if (!m_form || form().game()->phase() != GameSession::Phase::Answering)
            return;
        if (m_onWait && m_onWait())
            return;
        if (!m_keys.isEmpty())
            press(m_keys.takeFirst());
    }

    QStringList row(int r) const { return PersonRow(*m_form, r); }

    void register_(const QString &name)
    {
        form().registrationPage()->InputName->setText(name);
        form().registrationPage()->InputAddress->setEditText("Škola");
        form().registrationPage()->InputEmail->setText(name + "@x");
        form().registrationPage()->InputClass->setEditText("2B");
    }

    // Starts a game with the space bar on the start button.
    void start()
    {
        form().BackPageControl->setCurrentIndex(TbForm::RegistrationTab);
        form().registrationPage()->BtnStart->setFocus();
        QTest::keyClick(form().registrationPage()->BtnStart, Qt::Key_Space);
    }
    // Starts a game and waits until it is idle again: over, or stopped.
    void play()
    {
        QSignalSpy ended(form().game(), &GameSession::ended);
        start();
        QVERIFY(form().game()->isRunning());
        QVERIFY(!ended.isEmpty() || ended.wait(20000));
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
        sPlayer1 = 0;
        sPlayer2 = 0;
        m_form = MakeGameForm();
        form().toolsPage()->board()->KeyboardCheck->setChecked(true);
        register_("Eva");
        form().show();
        form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));

        m_keys.clear();
        m_signals.clear();
        m_patterns.clear();
        m_onWait = nullptr;
        m_onSignal = nullptr;
        m_onPanels = nullptr;
        connect(form().station()->boardSignals(), &BoardSignals::given, this, [this](int n) {
            m_signals.append(n);
            if (m_onSignal)
                m_onSignal(n);
        });
        // The window paints the panels first; the test looks after it.
        connect(form().game(), &GameSession::panelsChanged, this, [this] {
            seePattern();
            if (m_onPanels)
                m_onPanels();
        });
        // The turn comes once the game's own handling of its step is over.
        connect(form().game(), &GameSession::phaseChanged, this, [this](GameSession::Phase p) {
            if (p == GameSession::Phase::Answering)
                QTimer::singleShot(0, this, &TestTbFormGame::answerTurn);
        });
        m_quick = std::make_unique<QuickStepTimer>();
        form().game()->setStepTimer(m_quick.get());
    }
    void cleanup()
    {
        m_form.reset();
        m_quick.reset();
        Clock::setInstance(nullptr);
        Sound::play(QString());
    }

    void playThrough_data()
    {
        QTest::addColumn<QString>("correct"); // correct answer of each question
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("points");
        QTest::addColumn<QList<int>>("signalOrder");
        QTest::addColumn<bool>("stationTimer"); // the station's own blink steps, slept
        QTest::newRow("all correct") << "1234"
                                     << "qwas" << 4 << QList<int>{4, 2, 2, 2, 2, 3} << false;
        QTest::newRow("all wrong") << "11"
                                   << "ws" << 0 << QList<int>{4, 1, 1, 3} << false;
        QTest::newRow("mixed") << "314"
                               << "aqw" << 2 << QList<int>{4, 2, 2, 1, 3} << false;
        // The net under the rest: a game on the station's own timer, its
        // steps slept with the window's events handled meanwhile.
        QTest::newRow("mixed, the station's timer") << "31"
                                                    << "aw" << 1 << QList<int>{4, 2, 1, 3} << true;
    }
    void playThrough()
    {
        QFETCH(QString, correct);
        QFETCH(QString, keys);
        QFETCH(int, points);
        QFETCH(QList<int>, signalOrder);
        QFETCH(bool, stationTimer);
        if (stationTimer)
            form().game()->setStepTimer(nullptr);
        loadSet("S", correct);
        form().toolsPage()->questions()->numQuestion->setValue(correct.size());
        for (QChar k : keys)
            m_keys.append(char(k.unicode()));

        play();

        QCOMPARE(m_signals, signalOrder);
        QCOMPARE(m_patterns, expectedPatterns(correct, keys));
        const QString pointsText = "Počet bodov: " + QString::number(points);
        QCOMPARE(form().gamePage()->TextPanel->text(), pointsText);
        QCOMPARE(form().gamePage()->AnswerPanelA->text(), QString());
        QCOMPARE(form().gamePage()->AnswerPanelC->text(), QString());
        QVERIFY(form().gamePage()->AnswerPanelD->text().startsWith("Čas: "));
        QCOMPARE(form().BackPageControl->currentIndex(), int(TbForm::RegistrationTab));
        QVERIFY(form().game()->state().MyExit);
        QVERIFY(!form().gamePage()->GameTimer->isActive());
        QCOMPARE(form().contestants()->rowCount(), 1);
        const QStringList cells = row(0);
        QCOMPARE(cells.at(0), QString("1"));
        QCOMPARE(cells.at(1), QString::number(points));
        QCOMPARE(cells.mid(3), (QStringList{"Eva", "2B", "Škola", "Eva@x"}));
        const QStringList lines = log();
        QCOMPARE(questionLines().size(), correct.size());
        QCOMPARE(lines.at(lines.size() - 2), pointsText);
        QCOMPARE(lines.last(), form().gamePage()->AnswerPanelD->text());
        QCOMPARE(lines.last(), "Čas: " + QString::number(cells.at(2).toLongLong() / 10) + "s");
    }

    // Only the first player's keys answer: the second player's latch for
    // the key emulation, and the game goes on waiting until Esc.
    void secondPlayersKeys()
    {
        loadSet("S", "1");
        form().toolsPage()->questions()->numQuestion->setValue(1);
        m_onWait = [this] {
            press('o');
            if (sPlayer2 != 1 || form().game()->phase() != GameSession::Phase::Answering)
                return true; // the checks below fail
            press(27);
            return true;
        };
        play();
        QCOMPARE(sPlayer2, quint8(1));
        QCOMPARE(m_signals, QList<int>{4});
        QCOMPARE(m_patterns, QStringList{"LLLL"});
        QCOMPARE(form().contestants()->rowCount(), 0);
    }

    // A line whose correct answer is outside 1 to 4 could never be answered
    // rightly: its set loads unticked, and ticked anyway, its game passes the
    // line over, says so, and asks the next.
    void unplayableLineSkipped()
    {
        loadSet("S", "71");
        QCOMPARE(form().toolsPage()->questions()->QuestionCheckList->item(0)->checkState(),
                 Qt::Unchecked);
        form().toolsPage()->questions()->QuestionCheckList->item(0)->setCheckState(Qt::Checked);
        QVERIFY(form().station()->questionSets()[0].Checked);
        form().toolsPage()->questions()->numQuestion->setValue(1);
        m_keys.append('q');

        play();

        QCOMPARE(m_signals, (QList<int>{4, 2, 3}));
        QCOMPARE(m_patterns, expectedPatterns("1", "q"));
        QCOMPARE(form().gamePage()->TextPanel->text(), QStringLiteral("Počet bodov: 1"));
        QCOMPARE(questionLines(), QStringList{"Otázka z okruhu S, otázka č. 2"});
        QVERIFY(log().contains(QStringLiteral("Otázka č. 1 z okruhu S sa preskakuje: správna "
                                              "odpoveď 7 neexistuje, má byť 1 až 4")));
    }

    // The question and its answers as the file has them, markup included.
    void showsQuestion()
    {
        writeSet("question_t.csv", "T", {"Koľko je <b>2</b>?;jeden;dva;tri;štyri;2"});
        QVERIFY(
            form().toolsPage()->questions()->LoadQuestionSet(m_dir.filePath("question_t.csv"), 0));
        form().toolsPage()->questions()->numQuestion->setValue(1);
        QStringList shown;
        m_onWait = [&] {
            shown = QStringList{
                form().gamePage()->TextPanel->text(), form().gamePage()->AnswerPanelA->text(),
                form().gamePage()->AnswerPanelB->text(), form().gamePage()->AnswerPanelC->text(),
                form().gamePage()->AnswerPanelD->text()};
            return false;
        };
        m_keys = {'w'};
        play();
        QCOMPARE(shown, (QStringList{"Koľko je <b>2</b>?", "jeden", "dva", "tri", "štyri"}));
        QCOMPARE(form().gamePage()->TextPanel->textFormat(), Qt::PlainText);
        QCOMPARE(m_signals, (QList<int>{4, 2, 3}));
    }

    // The time is the clock's: the answer's key at the moment it came,
    // then the 60 blink steps of the question's flashes (600 ms here).
    void gameTime_data()
    {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("shown");
        QTest::newRow("57.35 s") << qint64(57350) << "573"
                                 << "Čas: 57s";
        QTest::newRow("0.999 s") << qint64(999) << "9"
                                 << "Čas: 0s";
        QTest::newRow("12.3 s") << qint64(12300) << "123"
                                << "Čas: 12s";
    }
    void gameTime()
    {
        QFETCH(qint64, elapsed);
        QFETCH(QString, cell);
        QFETCH(QString, shown);
        ManualClock clock;
        Clock::setInstance(&clock);
        loadSet("S", "1");
        form().toolsPage()->questions()->numQuestion->setValue(1);
        const qint64 start = clock.msecs;
        m_onWait = [&] {
            clock.msecs = start + elapsed - 600;
            return false;
        };
        m_keys = {'q'};
        play();
        QCOMPARE(form().game()->state().gmTime, cell.toLongLong());
        QCOMPARE(row(0).at(2), cell);
        QCOMPARE(form().gamePage()->AnswerPanelD->text(), shown);
        QCOMPARE(log().last(), shown);
    }

    void escInAnswerWait_data()
    {
        QTest::addColumn<bool>("clickSound");
        QTest::newRow("click sound on") << true;
        QTest::newRow("click sound off") << false;
    }
    void escInAnswerWait()
    {
        QFETCH(bool, clickSound);
        QFile wav(m_dir.filePath("click.wav"));
        QVERIFY(wav.open(QIODevice::WriteOnly));
        wav.close();
        form().toolsPage()->chSndClick->setChecked(clickSound);
        loadSet("S", "12");
        form().toolsPage()->questions()->numQuestion->setValue(2);
        m_onWait = [this] {
            press(27);
            return true;
        };
        play();
        // The click comes however the wait ended; one all-lit pass follows.
        QCOMPARE(QFileInfo(Sound::current()).fileName(),
                 clickSound ? QString("click.wav") : QString());
        QCOMPARE(m_signals, QList<int>{4});
        QCOMPARE(m_patterns, QStringList{"LLLL"});
        QCOMPARE(form().BackPageControl->currentIndex(), int(TbForm::GameTab));
        QCOMPARE(form().gamePage()->TextPanel->text(), QString("S 1"));
        QVERIFY(!form().game()->state().MyExit);
        QCOMPARE(form().contestants()->rowCount(), 0);
        QVERIFY(!log().last().startsWith("Čas"));
        // A stopped game leaves the clock running; the next game resets it.
        QVERIFY(form().gamePage()->GameTimer->isActive());
    }

    void escWithKeyboardOff()
    {
        loadSet("S", "1");
        form().toolsPage()->questions()->numQuestion->setValue(1);
        m_onWait = [&] {
            form().toolsPage()->board()->KeyboardCheck->setChecked(false);
            press(27);
            press('w'); // ignored as well
            const bool waiting = form().game()->phase() == GameSession::Phase::Answering;
            form().toolsPage()->board()->KeyboardCheck->setChecked(true);
            if (waiting)
                press('q');
            return true;
        };
        play();
        QCOMPARE(m_signals, (QList<int>{4, 2, 3}));
        QCOMPARE(form().contestants()->rowCount(), 1);
    }

    void escInEndSignalPause()
    {
        loadSet("S", "1");
        form().toolsPage()->questions()->numQuestion->setValue(1);
        m_keys = {'q'};
        m_onSignal = [this](int n) {
            if (n == 3)
                QTimer::singleShot(0, this, [this] { press(27); });
        };
        play();
        QCOMPARE(m_signals, (QList<int>{4, 2, 3}));
        QCOMPARE(form().contestants()->rowCount(), 1);
        QCOMPARE(form().BackPageControl->currentIndex(), int(TbForm::RegistrationTab));
        QVERIFY(form().game()->state().MyExit);
    }

    void escInFinalPause()
    {
        loadSet("S", "1");
        form().toolsPage()->questions()->numQuestion->setValue(1);
        m_keys = {'q'};
        bool sent = false;
        // The result lines are the last thing before the final pause.
        connect(form().station(), &Station::logLine, this, [&](const QString &line) {
            if (!sent && line.startsWith("Čas: ")) {
                sent = true;
                QTimer::singleShot(0, this, [this] { press(27); });
            }
        });
        play();
        QVERIFY(sent);
        QCOMPARE(form().contestants()->rowCount(), 1);
        QCOMPARE(form().BackPageControl->currentIndex(), int(TbForm::GameTab));
        QVERIFY(!form().game()->state().MyExit);
        QCOMPARE(log().at(log().size() - 2), QString("Počet bodov: 1"));
        QVERIFY(log().last().startsWith("Čas: "));
    }

    void noTickedSet()
    {
        loadSet("S", "1");
        untick(0);
        form().toolsPage()->StatusText->setPlainText("start-up lines");
        play();
        QCOMPARE(m_signals, (QList<int>{4, 3}));
        QCOMPARE(log(), (QStringList{"Nepridelené okruhy.", "Počet bodov: 0", "Čas: 0s"}));
        QCOMPARE(form().contestants()->rowCount(), 1);
        QCOMPARE(row(0).mid(0, 2), (QStringList{"1", "0"}));
        QCOMPARE(form().BackPageControl->currentIndex(), int(TbForm::RegistrationTab));
    }

    // Incomplete, the registration starts no game and says so under the
    // button; allowed empty, a game starts with empty cells.
    void registrationRule()
    {
        form().registrationPage()->InputClass->setEditText(QString());
        start();
        QVERIFY(!form().game()->isRunning());
        QVERIFY(form().registrationPage()->DataEmpty->isVisible());
        QCOMPARE(m_signals, QList<int>{});

        form().toolsPage()->EmptyDataCheck->setChecked(true);
        form().registrationPage()->InputName->clear();
        form().registrationPage()->InputAddress->setEditText(QString());
        form().registrationPage()->InputEmail->clear();
        play();
        QVERIFY(!form().registrationPage()->DataEmpty->isVisible());
        QCOMPARE(form().contestants()->rowCount(), 1);
        QCOMPARE(row(0).mid(3), (QStringList{"", "", "", ""}));
    }

    void oneQuestion()
    {
        loadSet("S", "123");
        form().toolsPage()->questions()->numQuestion->setValue(1);
        m_keys = {'q', 'q', 'q'};
        play();
        QCOMPARE(questionLines(), QStringList{"Otázka z okruhu S, otázka č. 1"});
        QCOMPARE(m_keys.size(), 2);
    }

    void oneQuestionLineAsked3Times()
    {
        loadSet("S", "1");
        form().toolsPage()->questions()->numQuestion->setValue(3);
        m_keys = {'q', 'q', 'q'};
        play();
        QCOMPARE(questionLines(), QStringList(3, "Otázka z okruhu S, otázka č. 1"));
        QCOMPARE(row(0).at(1), QString("3"));
    }

    // Sets in entries 0 and 5 are taken in turn, and each goes on where the
    // last game left it.
    void setsInTurn()
    {
        for (const char *name : {"S0", "S1", "S2", "S3", "S4", "S5"})
            loadSet(name, "123");
        for (int entry = 1; entry <= 4; ++entry)
            untick(entry);
        form().toolsPage()->questions()->numQuestion->setValue(4);
        m_keys = {'q', 'q', 'q', 'q'};
        play();
        QCOMPARE(
            questionLines(),
            (QStringList{"Otázka z okruhu S0, otázka č. 1", "Otázka z okruhu S5, otázka č. 1",
                         "Otázka z okruhu S0, otázka č. 2", "Otázka z okruhu S5, otázka č. 2"}));
        // The next game starts again at entry 0, at its next line, and the
        // three-line set wraps to its first question.
        form().toolsPage()->questions()->numQuestion->setValue(3);
        m_keys = {'q', 'q', 'q'};
        play();
        QCOMPARE(questionLines(),
                 (QStringList{"Otázka z okruhu S0, otázka č. 3", "Otázka z okruhu S5, otázka č. 3",
                              "Otázka z okruhu S0, otázka č. 1"}));
        QCOMPARE(form().contestants()->rowCount(), 2);
        QCOMPARE(row(1).at(0), QString("2"));
    }

    void untickingDuringGame()
    {
        loadSet("S", "111");
        form().toolsPage()->questions()->numQuestion->setValue(3);
        m_keys = {'q', 'q'};
        m_onSignal = [this](int n) {
            if (n == 2 && m_keys.isEmpty())
                form().toolsPage()->questions()->QuestionCheckList->item(0)->setCheckState(
                    Qt::Unchecked);
        };
        play();
        QCOMPARE(questionLines().size(), 2);
        QVERIFY(log().contains("Nepridelené okruhy."));
        QCOMPARE(row(0).at(1), QString("2"));
    }

    // A key during the chosen-answer flash does not change the answer, and a
    // key during the correct-answer flash does not answer the next
    // question: its latch is cleared when the next question is shown.
    void pressesDuringFlashes()
    {
        loadSet("S", "22");
        form().toolsPage()->questions()->numQuestion->setValue(2);
        m_keys = {'q', 'q'};
        int pressed = 0;
        m_onPanels = [&] {
            // Panel A dark: the answer q has been taken and is flashing.
            if (pressed == 0 && pattern() == "DLLL") {
                pressed = 1;
                QTimer::singleShot(0, this, [this] { press('w'); });
            }
        };
        m_onSignal = [&](int n) {
            if (n == 1 && pressed == 1) {
                pressed = 2;
                QTimer::singleShot(0, this, [this] { press('w'); });
            }
        };
        bool clearedAtQuestion2 = false;
        m_onWait = [&] {
            if (questionLines().size() == 2 && sPlayer1 == 0)
                clearedAtQuestion2 = true;
            return false;
        };
        play();
        QCOMPARE(pressed, 2);
        QVERIFY(clearedAtQuestion2);
        QCOMPARE(m_signals, (QList<int>{4, 1, 1, 3}));
        QCOMPARE(row(0).at(1), QString("0"));
    }

    // The start button during a game starts no second game: the status log
    // says why, and the game in play ends with its own row, for the
    // contestant it was started for, though the registration page holds
    // the next contestant by then.
    void startDuringGame()
    {
        loadSet("S", "11");
        form().toolsPage()->questions()->numQuestion->setValue(2);
        bool tried = false;
        m_onWait = [&] {
            if (tried)
                return false;
            tried = true;
            register_("Jan");
            start();
            return false;
        };
        m_keys = {'q', 'w'};
        play();
        QVERIFY(tried);
        QVERIFY(log().contains(
            QStringLiteral("Hra práve prebieha; ďalšia sa dá začať až po jej skončení.")));
        QCOMPARE(m_signals, (QList<int>{4, 2, 1, 3}));
        QCOMPARE(form().contestants()->rowCount(), 1);
        QCOMPARE(row(0).mid(0, 2), (QStringList{"1", "1"}));
        QCOMPARE(row(0).mid(3), (QStringList{"Eva", "2B", "Škola", "Eva@x"}));
        QCOMPARE(form().BackPageControl->currentIndex(), int(TbForm::RegistrationTab));
    }

    void oneSpaceOneGame()
    {
        int games = 0;
        connect(form().game(), &GameSession::started, this, [&] { ++games; });
        form().BackPageControl->setCurrentIndex(TbForm::RegistrationTab);
        form().registrationPage()->BtnStart->setFocus();
        QTest::keyClick(form().registrationPage()->BtnStart, Qt::Key_Space);
        QCOMPARE(games, 1);
        QSignalSpy ended(form().game(), &GameSession::ended);
        QVERIFY(ended.wait(20000));
        // A held key repeats its press; no further game starts.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
        QApplication::sendEvent(form().registrationPage()->BtnStart, &repeat);
        QCOMPARE(games, 1);
        QCOMPARE(form().contestants()->rowCount(), 1);
        // Another key on the button does nothing.
        QTest::keyClick(form().registrationPage()->BtnStart, Qt::Key_X);
        QCOMPARE(games, 1);
        // A mouse click starts one game.
        QTest::mouseClick(form().registrationPage()->BtnStart, Qt::LeftButton);
        QCOMPARE(games, 2);
    }

    // Closing the window during a game writes the list of the games finished
    // before; the interrupted game adds no row and takes no further step.
    void closeDuringGame()
    {
        loadSet("S", "11");
        form().toolsPage()->questions()->numQuestion->setValue(1);
        m_keys = {'q'};
        play();
        QCOMPARE(form().contestants()->rowCount(), 1);

        bool closed = false;
        m_onWait = [&] {
            if (!closed) {
                closed = true;
                QTimer::singleShot(0, this, [this] { form().close(); });
            }
            return true;
        };
        play();
        QVERIFY(closed);
        QVERIFY(!form().isVisible());
        QVERIFY(!m_quick->isPending());
        QCOMPARE(form().contestants()->rowCount(), 1);
        const QStringList lists = QDir(m_dir.path()).entryList({"ZoznamZiakov_*.csv"});
        QCOMPARE(lists.size(), 1);
        QFile file(m_dir.filePath(lists.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 3); // header, one row, nothing after the last CR LF
        QVERIFY(lines.at(1).startsWith("1;1;"));
    }
};

QTEST_MAIN(TestTbFormGame)
#include "tst_tbform_game.moc"
