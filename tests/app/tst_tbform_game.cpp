#include "app/tbform.h"
#include "tests/app/formtesting.h"

#include "board/bserial.h"
#include "platform/sound.h"
#include "questions/pquestion.h"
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

// Whole games played through the window from the keyboard. A driver timer
// runs inside the game's own waits, and looks in at every blink step: it
// answers each question with the next scripted key and records what the
// window shows. The games run on a quick pacer that handles the window's
// events at every step without sleeping; one plays on the station's own
// pacer at a blink step of 10 ms. What the game itself does, step by step,
// is tst_gamesession's.
class TestTbFormGame : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_oldDir;
    std::unique_ptr<TbForm> m_form;
    QTimer *m_driver = nullptr;
    QuickPacer m_quick; // the game's pacer, unless a test plays on the station's
    GamePacer *m_stationPacer = nullptr;

    QList<char> m_keys;     // answers, one per question wait
    QList<int> m_signals;   // signal buttons in the order clicked
    QStringList m_patterns; // answer panels as they changed: L lit, D dark, A to D
    bool m_samplePending = false;
    std::function<bool()> m_onWait;      // true: the wait was handled
    std::function<void(int)> m_onSignal; // after a signal button's click
    std::function<void()> m_onTick;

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
        QVERIFY(form().LoadQuestionSet(m_dir.filePath(file), form().QuestionCheckList->count()));
    }

    void untick(int entry)
    {
        form().QuestionCheckList->item(entry)->setCheckState(Qt::Unchecked);
        QVERIFY(!QuestionArray[entry].Checked);
    }

    QStringList log() const { return m_form->StatusText->toPlainText().split('\n'); }

    QStringList questionLines() const
    {
        return log().filter(QRegularExpression("^Otázka z okruhu "));
    }

    bool waitingForAnswer() const
    {
        // The question panel shows a question, not the result of a game.
        const QString shown = m_form->TextPanel->text();
        return sPlayer1 == 0 && m_form->MyExit &&
               m_form->BackPageControl->currentIndex() == TbForm::GamePage &&
               shown != "TextPanel" && !shown.startsWith("Počet bodov: ");
    }

    QString pattern() const
    {
        QString p;
        for (QLabel *panel : {m_form->AnswerPanelA, m_form->AnswerPanelB, m_form->AnswerPanelC,
                              m_form->AnswerPanelD})
            p += PanelColor(panel) == m_form->cBack ? 'D' : 'L';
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

    // The panels are seen as they stand once the game next handles events,
    // that is after all four took their colours.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange && !m_samplePending) {
            m_samplePending = true;
            QTimer::singleShot(0, this, [this] {
                m_samplePending = false;
                if (m_form)
                    seePattern();
            });
        }
        return QObject::eventFilter(watched, event);
    }

    void tick()
    {
        if (waitingForAnswer()) {
            seePattern();
            if (m_onWait && m_onWait())
                return;
            if (!m_keys.isEmpty())
                press(m_keys.takeFirst());
        }
        if (m_onTick)
            m_onTick();
    }

    QStringList row(int r) const { return PersonRow(*m_form, r); }

    void register_(const QString &name)
    {
        form().InputName->setText(name);
        form().InputAddress->setEditText("Škola");
        form().InputEmail->setText(name + "@x");
        form().InputClass->setEditText("2B");
    }

    // Starts a game with the space bar on the start button; returns when the
    // game's handler returns.
    void play()
    {
        form().BackPageControl->setCurrentIndex(TbForm::RegistrationPage);
        form().BtnStart->setFocus();
        QTest::keyClick(form().BtnStart, Qt::Key_Space);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_oldDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void cleanupTestCase() { QDir::setCurrent(m_oldDir); }

    void init()
    {
        ClearQuestionArray();
        for (const QString &f : QDir(m_dir.path()).entryList(QDir::Files))
            QFile::remove(m_dir.filePath(f));
        sPlayer1 = 0;
        sPlayer2 = 0;
        m_form = std::make_unique<TbForm>(1.0);
        form().InitTimer->stop();
        TakePanelColours(form());
        form().BlinkSpeed->setValue(10);
        form().KeyboardCheck->setChecked(true);
        register_("Eva");
        form().show();
        form().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));

        m_keys.clear();
        m_signals.clear();
        m_patterns.clear();
        for (QLabel *panel :
             {form().AnswerPanelA, form().AnswerPanelB, form().AnswerPanelC, form().AnswerPanelD})
            panel->installEventFilter(this);
        m_onWait = nullptr;
        m_onSignal = nullptr;
        m_onTick = nullptr;
        const std::pair<QPushButton *, int> buttons[] = {
            {form().BtnSig1, 1}, {form().BtnSig2, 2}, {form().BtnSig3, 3}, {form().BtnSig4, 4}};
        for (const auto &[button, n] : buttons) {
            connect(button, &QPushButton::clicked, this, [this, n = n] {
                m_signals.append(n);
                if (m_onSignal)
                    m_onSignal(n);
            });
        }
        m_driver = new QTimer(m_form.get());
        m_driver->setInterval(2);
        connect(m_driver, &QTimer::timeout, this, &TestTbFormGame::tick);
        m_driver->start();
        // The driver looks in at every blink step as well, as its ticks did
        // when every step took the blink speed's 10 ms.
        m_quick.onStep = [this] { tick(); };
        m_stationPacer = form().game()->pacer();
        form().game()->setPacer(&m_quick);
    }
    void cleanup()
    {
        m_form.reset();
        Clock::setInstance(nullptr);
        Sound::play(QString());
    }

    void playThrough_data()
    {
        QTest::addColumn<QString>("correct"); // correct answer of each question
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("points");
        QTest::addColumn<QList<int>>("signalOrder");
        QTest::addColumn<bool>("stationPacer"); // the station's own blink steps, slept
        QTest::newRow("all correct") << "1234"
                                     << "qwas" << 4 << QList<int>{4, 2, 2, 2, 2, 3} << false;
        QTest::newRow("all wrong") << "11"
                                   << "ws" << 0 << QList<int>{4, 1, 1, 3} << false;
        QTest::newRow("mixed") << "314"
                               << "aqw" << 2 << QList<int>{4, 2, 2, 1, 3} << false;
        // The net under the rest: a game on the station's own pacer, its
        // steps slept with the window's events handled in them.
        QTest::newRow("mixed, the station's pacer") << "31"
                                                    << "aw" << 1 << QList<int>{4, 2, 1, 3} << true;
        // Only the first player's keys answer.
        QTest::newRow("second player's keys") << "1"
                                              << "o" << 0 << QList<int>{4} << false;
    }
    void playThrough()
    {
        QFETCH(QString, correct);
        QFETCH(QString, keys);
        QFETCH(int, points);
        QFETCH(QList<int>, signalOrder);
        QFETCH(bool, stationPacer);
        if (stationPacer)
            form().game()->setPacer(m_stationPacer);
        loadSet("S", correct);
        form().numQuestion->setValue(correct.size());
        for (QChar k : keys)
            m_keys.append(char(k.unicode()));
        if (keys == "o") {
            // The second player's key latches for the key emulation only;
            // the game goes on waiting until Esc.
            m_onTick = [this] {
                if (waitingForAnswer() && m_keys.isEmpty() && sPlayer2 == 1)
                    press(27);
            };
        }

        play();

        QCOMPARE(m_signals, signalOrder);
        if (keys == "o") {
            QCOMPARE(m_patterns, QStringList{"LLLL"});
            QCOMPARE(form().contestants()->rowCount(), 0);
            return;
        }
        QCOMPARE(m_patterns, expectedPatterns(correct, keys));
        const QString pointsText = "Počet bodov: " + QString::number(points);
        QCOMPARE(form().TextPanel->text(), pointsText);
        QCOMPARE(form().AnswerPanelA->text(), QString());
        QCOMPARE(form().AnswerPanelC->text(), QString());
        QVERIFY(form().AnswerPanelD->text().startsWith("Čas: "));
        QCOMPARE(form().BackPageControl->currentIndex(), int(TbForm::RegistrationPage));
        QVERIFY(form().MyExit);
        QVERIFY(!form().GameTimer->isActive());
        QCOMPARE(form().contestants()->rowCount(), 1);
        const QStringList cells = row(0);
        QCOMPARE(cells.at(0), QString("1"));
        QCOMPARE(cells.at(1), QString::number(points));
        QCOMPARE(cells.mid(3), (QStringList{"Eva", "2B", "Škola", "Eva@x"}));
        const QStringList lines = log();
        QCOMPARE(questionLines().size(), correct.size());
        QCOMPARE(lines.at(lines.size() - 2), pointsText);
        QCOMPARE(lines.last(), form().AnswerPanelD->text());
        QCOMPARE(lines.last(), "Čas: " + QString::number(cells.at(2).toLongLong() / 10) + "s");
    }

    // A line whose correct answer is outside 1 to 4 could never be answered
    // rightly: its set loads unticked, and ticked anyway, its game passes the
    // line over, says so, and asks the next.
    void unplayableLineSkipped()
    {
        loadSet("S", "71");
        QCOMPARE(form().QuestionCheckList->item(0)->checkState(), Qt::Unchecked);
        form().QuestionCheckList->item(0)->setCheckState(Qt::Checked);
        QVERIFY(QuestionArray[0].Checked);
        form().numQuestion->setValue(1);
        m_keys.append('q');

        play();

        QCOMPARE(m_signals, (QList<int>{4, 2, 3}));
        QCOMPARE(m_patterns, expectedPatterns("1", "q"));
        QCOMPARE(form().TextPanel->text(), QStringLiteral("Počet bodov: 1"));
        QCOMPARE(questionLines(), QStringList{"Otázka z okruhu S, otázka č. 2"});
        QVERIFY(log().contains(QStringLiteral("Otázka č. 1 z okruhu S sa preskakuje: správna "
                                              "odpoveď 7 neexistuje, má byť 1 až 4")));
    }

    // The question and its answers as the file has them, markup included.
    void showsQuestion()
    {
        writeSet("question_t.csv", "T", {"Koľko je <b>2</b>?;jeden;dva;tri;štyri;2"});
        QVERIFY(form().LoadQuestionSet(m_dir.filePath("question_t.csv"), 0));
        form().numQuestion->setValue(1);
        QStringList shown;
        m_onWait = [&] {
            shown = QStringList{form().TextPanel->text(), form().AnswerPanelA->text(),
                                form().AnswerPanelB->text(), form().AnswerPanelC->text(),
                                form().AnswerPanelD->text()};
            return false;
        };
        m_keys = {'w'};
        play();
        QCOMPARE(shown, (QStringList{"Koľko je <b>2</b>?", "jeden", "dva", "tri", "štyri"}));
        QCOMPARE(form().TextPanel->textFormat(), Qt::PlainText);
        QCOMPARE(m_signals, (QList<int>{4, 2, 3}));
    }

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
        form().numQuestion->setValue(1);
        const qint64 start = clock.msecs;
        // The clock is what counts, however many ticks came.
        m_onWait = [&] {
            clock.msecs = start + elapsed;
            return false;
        };
        m_keys = {'q'};
        play();
        QCOMPARE(form().gmTime, cell.toLongLong());
        QCOMPARE(row(0).at(2), cell);
        QCOMPARE(form().AnswerPanelD->text(), shown);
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
        form().chSndClick->setChecked(clickSound);
        loadSet("S", "12");
        form().numQuestion->setValue(2);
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
        QCOMPARE(form().BackPageControl->currentIndex(), int(TbForm::GamePage));
        QCOMPARE(form().TextPanel->text(), QString("S 1"));
        QVERIFY(!form().MyExit);
        QCOMPARE(form().contestants()->rowCount(), 0);
        QVERIFY(!log().last().startsWith("Čas"));
        // A stopped game leaves the clock running; the next game resets it.
        QVERIFY(form().GameTimer->isActive());
    }

    void escWithKeyboardOff()
    {
        loadSet("S", "1");
        form().numQuestion->setValue(1);
        bool sent = false;
        m_onWait = [&] {
            if (sent) {
                form().KeyboardCheck->setChecked(true);
                return false; // the scripted answer goes next
            }
            form().KeyboardCheck->setChecked(false);
            press(27);
            press('w'); // ignored as well
            sent = true;
            return true;
        };
        m_keys = {'q'};
        play();
        QCOMPARE(m_signals, (QList<int>{4, 2, 3}));
        QCOMPARE(form().contestants()->rowCount(), 1);
    }

    void escInEndSignalPause()
    {
        loadSet("S", "1");
        form().numQuestion->setValue(1);
        m_keys = {'q'};
        m_onSignal = [this](int n) {
            if (n == 3)
                QTimer::singleShot(0, this, [this] { press(27); });
        };
        play();
        QCOMPARE(m_signals, (QList<int>{4, 2, 3}));
        QCOMPARE(form().contestants()->rowCount(), 1);
        QCOMPARE(form().BackPageControl->currentIndex(), int(TbForm::RegistrationPage));
        QVERIFY(form().MyExit);
    }

    void escInFinalPause()
    {
        loadSet("S", "1");
        form().numQuestion->setValue(1);
        m_keys = {'q'};
        bool sent = false;
        // The result lines are the last thing before the final pause.
        m_onTick = [&] {
            if (!sent && !log().isEmpty() && log().last().startsWith("Čas: ")) {
                press(27);
                sent = true;
            }
        };
        play();
        QVERIFY(sent);
        QCOMPARE(form().contestants()->rowCount(), 1);
        QCOMPARE(form().BackPageControl->currentIndex(), int(TbForm::GamePage));
        QVERIFY(!form().MyExit);
        QCOMPARE(log().at(log().size() - 2), QString("Počet bodov: 1"));
        QVERIFY(log().last().startsWith("Čas: "));
    }

    void noTickedSet()
    {
        loadSet("S", "1");
        untick(0);
        form().StatusText->setPlainText("start-up lines");
        play();
        QCOMPARE(m_signals, (QList<int>{4, 3}));
        QCOMPARE(log(), (QStringList{"Nepridelené okruhy.", "Počet bodov: 0", "Čas: 0s"}));
        QCOMPARE(form().contestants()->rowCount(), 1);
        QCOMPARE(row(0).mid(0, 2), (QStringList{"1", "0"}));
        QCOMPARE(form().BackPageControl->currentIndex(), int(TbForm::RegistrationPage));
    }

    void emptyRegistrationAllowed()
    {
        form().EmptyDataCheck->setChecked(true);
        form().InputName->clear();
        form().InputAddress->setEditText(QString());
        form().InputEmail->clear();
        form().InputClass->setEditText(QString());
        play();
        QCOMPARE(form().contestants()->rowCount(), 1);
        QCOMPARE(row(0).mid(3), (QStringList{"", "", "", ""}));
    }

    void oneQuestion()
    {
        loadSet("S", "123");
        form().numQuestion->setValue(1);
        m_keys = {'q', 'q', 'q'};
        play();
        QCOMPARE(questionLines(), QStringList{"Otázka z okruhu S, otázka č. 1"});
        QCOMPARE(m_keys.size(), 2);
    }

    void oneQuestionLineAsked3Times()
    {
        loadSet("S", "1");
        form().numQuestion->setValue(3);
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
        form().numQuestion->setValue(4);
        m_keys = {'q', 'q', 'q', 'q'};
        play();
        QCOMPARE(
            questionLines(),
            (QStringList{"Otázka z okruhu S0, otázka č. 1", "Otázka z okruhu S5, otázka č. 1",
                         "Otázka z okruhu S0, otázka č. 2", "Otázka z okruhu S5, otázka č. 2"}));
        // The next game starts again at entry 0, at its next line, and the
        // three-line set wraps to its first question.
        form().numQuestion->setValue(3);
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
        form().numQuestion->setValue(3);
        m_keys = {'q', 'q'};
        m_onSignal = [this](int n) {
            if (n == 2 && m_keys.isEmpty())
                form().QuestionCheckList->item(0)->setCheckState(Qt::Unchecked);
        };
        play();
        QCOMPARE(questionLines().size(), 2);
        QVERIFY(log().contains("Nepridelené okruhy."));
        QCOMPARE(row(0).at(1), QString("2"));
    }

    // A key during the chosen-answer flash does not change the answer, and a
    // press latched during the correct-answer flash does not answer the next
    // question.
    void pressesDuringFlashes()
    {
        loadSet("S", "22");
        form().numQuestion->setValue(2);
        m_keys = {'q', 'q'};
        int answered = 0;
        m_onTick = [&] {
            // Panel A dark: the answer q has been taken and is flashing.
            if (answered == 0 && pattern() == "DLLL") {
                press('w'); // chosen-answer flash of question 1
                answered = 1;
            }
        };
        m_onSignal = [&](int n) {
            if (n == 1 && answered == 1) {
                QTimer::singleShot(0, this, [this] { press('w'); });
                answered = 2;
            }
        };
        bool clearedAtQuestion2 = false;
        m_onWait = [&] {
            if (questionLines().size() == 2 && sPlayer1 == 0)
                clearedAtQuestion2 = true;
            return false;
        };
        play();
        QCOMPARE(answered, 2);
        QVERIFY(clearedAtQuestion2);
        QCOMPARE(m_signals, (QList<int>{4, 1, 1, 3}));
        QCOMPARE(row(0).at(1), QString("0"));
    }

    // The start button on the registration page starts a second game inside
    // the first; the first then finishes the question it was on with the
    // answer still latched and adds its own row.
    void nestedGame()
    {
        loadSet("S", "1111");
        form().numQuestion->setValue(2);
        bool nested = false;
        m_onWait = [&] {
            if (nested)
                return false;
            nested = true;
            QTimer::singleShot(0, this, [this] {
                register_("Jan");
                play();
                register_("Eva");
            });
            return true;
        };
        m_keys = {'q', 'w'};
        play();
        QCOMPARE(m_signals, (QList<int>{4, 4, 2, 1, 3, 1, 3}));
        QCOMPARE(form().contestants()->rowCount(), 2);
        QCOMPARE(row(0).mid(0, 2), (QStringList{"1", "1"}));
        QCOMPARE(row(0).at(3), QString("Jan"));
        QCOMPARE(row(1).mid(0, 2), (QStringList{"2", "0"}));
        QCOMPARE(row(1).at(3), QString("Eva"));
        // The first game's clock is the one the second left.
        QCOMPARE(row(1).at(2), row(0).at(2));
        QCOMPARE(form().BackPageControl->currentIndex(), int(TbForm::RegistrationPage));
    }

    void oneSpaceOneGame()
    {
        int games = 0;
        connect(form().BtnSig4, &QPushButton::clicked, this, [&] { ++games; });
        form().BackPageControl->setCurrentIndex(TbForm::RegistrationPage);
        form().BtnStart->setFocus();
        QTest::keyClick(form().BtnStart, Qt::Key_Space);
        QCOMPARE(games, 1);
        // A held key repeats its press; no further game starts.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
        QApplication::sendEvent(form().BtnStart, &repeat);
        QCOMPARE(games, 1);
        QCOMPARE(form().contestants()->rowCount(), 1);
        // Another key on the button does nothing.
        QTest::keyClick(form().BtnStart, Qt::Key_X);
        QCOMPARE(games, 1);
        // A mouse click starts one game.
        QTest::mouseClick(form().BtnStart, Qt::LeftButton);
        QCOMPARE(games, 2);
    }

    // Closing the window during a game writes the list of the games finished
    // before; the interrupted game adds no row.
    void closeDuringGame()
    {
        loadSet("S", "11");
        form().numQuestion->setValue(1);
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
