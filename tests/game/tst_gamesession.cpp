#include "game/gamesession.h"
#include "game/steptimer.h"
#include "questions/pcsv.h"
#include "questions/pquestion.h"
#include "tests/manualtime.h"
#include "util/clock.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The lines of the question set "name", one question per correct answer.
QByteArray setText(const QString &name, const QString &correct)
{
    QByteArray text = name.toUtf8() + "\r\n";
    for (int k = 0; k < correct.size(); ++k)
        text +=
            QStringLiteral("%1 %2;A;B;C;D;%3\r\n").arg(name).arg(k + 1).arg(correct.at(k)).toUtf8();
    return text;
}

} // namespace

// The game without a window: what it does, step by step, as its signals
// and its pauses say it. A step timer of the test's wakes the game when the
// test fires it and moves a clock to the moment the game asked for; the
// test's contestant answers each question on a turn of its own.
class TestGameSession : public QObject
{
    Q_OBJECT

private:
    QuestionSets m_sets;
    ManualClock m_clock;
    std::unique_ptr<ManualStepTimer> m_timer;
    std::unique_ptr<GameSession> m_game;
    int m_stepMsecs = 100;
    qint64 m_waitMsecs = 0; // per turn of the answer wait
    QStringList m_trace;
    QList<int> m_answers;                     // the contestant's buttons in turn; 0 stops the game
    std::function<void()> m_onWait;           // each turn of the answer wait
    std::function<void(int pause)> m_onPause; // at the end of each pause, counted from 1
    int m_pauses = 0;
    int m_questionsShown = 0;
    struct Row
    {
        int points;
        qint64 tenths;
    };
    QList<Row> m_rows;

    GameSession &game() { return *m_game; }

    // Runs the game: the contestant has a turn as soon as a question waits
    // for an answer, and again whenever the game waits with no step due,
    // each turn moving the clock on by m_waitMsecs; otherwise the timer is
    // fired when a step is due. Returns once the game is idle, or when a
    // turn leaves the game waiting with nothing more to do.
    void run()
    {
        int turnedAt = -1; // the question of the last turn
        while (game().isRunning()) {
            const bool answering = game().phase() == GameSession::Phase::Answering;
            if (!(answering && turnedAt != m_questionsShown) && m_timer->fire())
                continue;
            QVERIFY2(answering, "the game waits for nothing but an answer");
            turnedAt = m_questionsShown;
            const qint64 shown = game().shownAt();
            m_clock.msecs += m_waitMsecs;
            if (m_onWait)
                m_onWait();
            else
                answer();
            // A turn that changed nothing would repeat for good.
            if (!m_timer->isPending() && game().isRunning() &&
                game().phase() == GameSession::Phase::Answering && game().shownAt() == shown &&
                m_answers.isEmpty() && !m_onWait)
                return;
        }
    }
    // The contestant's next answer from m_answers, pressed now.
    void answer()
    {
        if (m_answers.isEmpty())
            return;
        const int button = m_answers.takeFirst();
        if (button == 0)
            game().stop();
        else
            game().press(1, button, m_clock.msecs);
    }
    void play(int questions)
    {
        QVERIFY(game().start(questions));
        run();
    }

    void loadSet(int slot, const QString &name, const QString &correct)
    {
        pQuestion &set = m_sets[slot];
        set = pQuestion();
        set.Loaded = true;
        set.Checked = true;
        set.Strings = QuestionLines(setText(name, correct));
        set.Count = qint32(set.Strings.size());
        set.Pointer = 1;
        set.Name = name.toUtf8();
    }

    // What a game of these correct answers, answered with these buttons,
    // shows and does: each question lit while it waits, the chosen panel
    // blinking dark five times, the signal, the correct panel blinking lit
    // against dark ones five times; at the end the result, all lit, the end
    // signal and the pauses, in blink steps.
    static QStringList expectedTrace(const QString &set, const QString &correct,
                                     const QList<int> &answers)
    {
        QStringList t{"started", "signal Start", "view Game"};
        int points = 0;
        for (int q = 0; q < correct.size(); ++q) {
            const int right = correct.at(q).digitValue();
            const int chosen = answers.at(q);
            t << QStringLiteral("log Otázka z okruhu %1, otázka č. %2").arg(set).arg(q + 1)
              << QStringLiteral("question %1 %2: A B C D").arg(set).arg(q + 1) << "panels LLLL"
              << QStringLiteral("answer taken %1").arg(chosen) << "sound Click";
            for (int i = 0; i < 5; ++i)
                t << "panels " + GameSession::panels(chosen, false, false).toString() << "pause 3"
                  << "panels LLLL"
                  << "pause 3";
            points += chosen == right;
            t << (chosen == right ? "signal Correct" : "signal Wrong");
            for (int i = 0; i < 5; ++i)
                t << "panels " + GameSession::panels(right, true, false).toString() << "pause 3"
                  << "panels DDDD"
                  << "pause 3";
        }
        return t << QStringLiteral("result %1").arg(points) << "panels LLLL"
                 << QStringLiteral("finished %1").arg(points) << "signal End"
                 << "pause 21" << QStringLiteral("log Počet bodov: %1").arg(points)
                 << QStringLiteral("log Čas: ") << "pause 5"
                 << "pause 5"
                 << "pause 5"
                 << "pause 5"
                 << "pause 5"
                 << "view Registration"
                 << "ended";
    }

    // The trace without the time, which expectedTrace cannot know.
    QStringList traceWithoutTime() const
    {
        QStringList t = m_trace;
        for (QString &line : t) {
            if (line.startsWith("log Čas: "))
                line = "log Čas: ";
        }
        return t;
    }
    QStringList logLines() const
    {
        QStringList lines;
        for (const QString &line : m_trace) {
            if (line.startsWith("log "))
                lines << line.mid(4);
        }
        return lines;
    }
    QStringList questionLines() const { return logLines().filter(QRegularExpression("^Otázka ")); }

private Q_SLOTS:
    void init()
    {
        m_sets.fill(pQuestion());
        m_clock = ManualClock();
        Clock::setInstance(&m_clock);
        m_timer = std::make_unique<ManualStepTimer>(m_clock);
        m_game = std::make_unique<GameSession>(m_sets);
        m_game->setStepTimer(m_timer.get());
        m_stepMsecs = 100;
        m_game->setStepMsecs([this] { return m_stepMsecs; });
        m_waitMsecs = 0;
        m_trace.clear();
        m_answers.clear();
        m_rows.clear();
        m_onWait = nullptr;
        m_onPause = nullptr;
        m_pauses = 0;
        m_questionsShown = 0;
        // Each pause as the blink steps it lasts.
        m_timer->onWake = [this](qint64 ahead) {
            m_trace << QStringLiteral("pause %1").arg(ahead / qMax(1, m_stepMsecs));
        };
        m_timer->onFire = [this] {
            ++m_pauses;
            if (m_onPause)
                m_onPause(m_pauses);
        };

        GameSession *g = m_game.get();
        connect(g, &GameSession::started, this, [this] { m_trace << "started"; });
        connect(g, &GameSession::signalRequested, this, [this](GameSession::Signal s) {
            m_trace << QStringLiteral("signal ") +
                           QMetaEnum::fromType<GameSession::Signal>().valueToKey(int(s));
        });
        connect(g, &GameSession::viewRequested, this, [this](GameSession::View v) {
            m_trace << QStringLiteral("view ") +
                           QMetaEnum::fromType<GameSession::View>().valueToKey(int(v));
        });
        connect(g, &GameSession::soundRequested, this, [this](GameSession::Sound s) {
            m_trace << QStringLiteral("sound ") +
                           QMetaEnum::fromType<GameSession::Sound>().valueToKey(int(s));
        });
        connect(g, &GameSession::questionShown, this,
                [this](const QString &question, const QStringList &answers) {
                    ++m_questionsShown;
                    m_trace << "question " + question + ": " + answers.join(' ');
                });
        connect(g, &GameSession::panelsChanged, this,
                [this](const PanelStates &p) { m_trace << "panels " + p.toString(); });
        connect(g, &GameSession::answerTaken, this,
                [this](int button) { m_trace << QStringLiteral("answer taken %1").arg(button); });
        connect(g, &GameSession::resultShown, this,
                [this](int points) { m_trace << QStringLiteral("result %1").arg(points); });
        connect(g, &GameSession::finished, this, [this](int points, qint64 tenths) {
            m_trace << QStringLiteral("finished %1").arg(points);
            m_rows.append({points, tenths});
        });
        connect(g, &GameSession::ended, this, [this] { m_trace << "ended"; });
        connect(g, &GameSession::logLine, this,
                [this](const QString &l) { m_trace << "log " + l; });
    }
    void cleanup()
    {
        m_game.reset();
        m_timer.reset();
        Clock::setInstance(nullptr);
    }

    // Whole games, step by step.
    void playThrough_data()
    {
        QTest::addColumn<QString>("correct"); // the correct answer of each question
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<int>("points");
        QTest::newRow("all correct") << "1234" << QList<int>{1, 2, 3, 4} << 4;
        QTest::newRow("all wrong") << "11" << QList<int>{2, 4} << 0;
        QTest::newRow("mixed") << "314" << QList<int>{3, 1, 2} << 2;
    }
    void playThrough()
    {
        QFETCH(QString, correct);
        QFETCH(QList<int>, answers);
        QFETCH(int, points);
        loadSet(0, "S", correct);
        m_answers = answers;
        m_waitMsecs = 250;
        const qint64 start = m_clock.msecs;

        play(correct.size());

        QCOMPARE(traceWithoutTime(), expectedTrace("S", correct, answers));
        // The time: the waits and the 60 steps of each question's flashes,
        // up to the end signal; the pauses after it do not count.
        const qint64 tenths = (correct.size() * (250 + 60 * 100)) / 100;
        QCOMPARE(game().state().gmTime, tenths);
        QCOMPARE(m_rows.size(), 1);
        QCOMPARE(m_rows.first().points, points);
        QCOMPARE(m_rows.first().tenths, tenths);
        QCOMPARE(logLines().mid(logLines().size() - 2),
                 (QStringList{GameSession::pointsText(points), GameSession::timeText(tenths)}));
        QVERIFY(game().state().MyExit);
        QVERIFY(!game().clockTimer()->isActive());
        QCOMPARE(game().state().gmPointer, correct.size() + 1);
        // Six pauses per flash pass ... and 21 + 5 x 5 steps at the end.
        QCOMPARE(m_clock.msecs - start, correct.size() * (250 + 60 * 100) + (21 + 25) * 100);
        QVERIFY(!game().isRunning());
        QVERIFY(!m_timer->isPending());
    }

    // A line that cannot be played is not asked: it would count every
    // answer wrong. The game goes on to the set's next line that can be
    // played and says which line it skipped and why; blank lines (empty, or
    // only separators, as a spreadsheet leaves them) are passed quietly.
    void unplayableLinesSkipped_data()
    {
        QTest::addColumn<QByteArray>("lines"); // after the title line
        QTest::addColumn<int>("questions");
        QTest::addColumn<QStringList>("log"); // the question and skip lines
        QTest::addColumn<int>("pointer");     // the set's cursor after the game

        QTest::newRow("correct answer 7")
            << QByteArray("q1;A;B;C;D;7\nq2;A;B;C;D;2\n") << 1
            << QStringList{"Otázka č. 1 z okruhu S sa preskakuje: správna odpoveď 7 neexistuje, "
                           "má byť 1 až 4",
                           "Otázka z okruhu S, otázka č. 2"}
            << 1;
        QTest::newRow("correct answer empty, answers missing")
            << QByteArray("q1;A;B;C;D; \nq2;A;;C\nq3;A;B;C;D;3\n") << 1
            << QStringList{"Otázka č. 1 z okruhu S sa preskakuje: chýba číslo správnej odpovede",
                           "Otázka č. 2 z okruhu S sa preskakuje: má len 4 polia, otázka "
                           "potrebuje 6: otázku, 4 odpovede a číslo správnej odpovede",
                           "Otázka z okruhu S, otázka č. 3"}
            << 1;
        QTest::newRow("blank lines quietly, round the end of the set")
            << QByteArray("q1;A;B;C;D;1\n\n;;;;;\n \t;\n") << 2
            << QStringList{"Otázka z okruhu S, otázka č. 1", "Otázka z okruhu S, otázka č. 1"} << 2;
        QTest::newRow("not UTF-8") << QByteArray("Ko\xBEko?;A;B;C;D;1\nq2;A;B;C;D;1\n") << 1
                                   << QStringList{"Otázka č. 1 z okruhu S sa preskakuje: text nie "
                                                  "je v kódovaní UTF-8, písmená s diakritikou by "
                                                  "sa zobrazili ako „�“",
                                                  "Otázka z okruhu S, otázka č. 2"}
                                   << 1;
    }
    void unplayableLinesSkipped()
    {
        QFETCH(QByteArray, lines);
        QFETCH(int, questions);
        QFETCH(QStringList, log);
        QFETCH(int, pointer);
        pQuestion &set = m_sets[0];
        set.Loaded = set.Checked = true;
        set.Strings = QuestionLines("S\n" + lines);
        set.Count = qint32(set.Strings.size());
        set.Pointer = 1;
        set.Name = "S";
        for (int i = 0; i < questions; ++i)
            m_answers << 1;
        play(questions);
        QCOMPARE(logLines().mid(0, log.size()), log);
        QCOMPARE(m_trace.filter(QRegularExpression("^question ")).size(), questions);
        QCOMPARE(set.Pointer, pointer);
        QCOMPARE(m_rows.size(), 1);
    }

    // A ticked set without a line that can be played gives no question: the
    // game takes the next ticked set, and with none left it ends as with no
    // set ticked. A set of thousands of such lines names a few of them.
    void setWithoutPlayableLines()
    {
        pQuestion &bad = m_sets[0];
        bad.Loaded = bad.Checked = true;
        QByteArray text = "Zlý\n";
        for (int i = 0; i < 3000; ++i)
            text += "q;A;B;C;D;9\n";
        bad.Strings = QuestionLines(text);
        bad.Count = qint32(bad.Strings.size());
        bad.Pointer = 7;
        bad.Name = "Zlý";
        loadSet(1, "Dobrý", "12");
        m_answers = {1, 2, 1};
        play(3);
        const QStringList lines = logLines();
        QCOMPARE(lines.filter("Otázka z okruhu Zlý").size(), 0);
        QCOMPARE(
            lines.filter(QRegularExpression("^Otázka z okruhu Dobrý")),
            (QStringList{"Otázka z okruhu Dobrý, otázka č. 1", "Otázka z okruhu Dobrý, otázka č. 2",
                         "Otázka z okruhu Dobrý, otázka č. 1"}));
        // Each question names five skipped lines, the count of the others
        // and the set without a question.
        QCOMPARE(
            lines.filter(QRegularExpression("^Otázka č\\. \\d+ z okruhu Zlý sa preskakuje")).size(),
            15);
        QCOMPARE(lines
                     .filter(QStringLiteral("Z okruhu Zlý sa preskočili ďalšie otázky, ktoré sa "
                                            "nedajú hrať: 2995"))
                     .size(),
                 3);
        QCOMPARE(
            lines.filter(QStringLiteral("Okruh Zlý nemá otázku, ktorú by sa dalo hrať.")).size(),
            3);
        QCOMPARE(bad.Pointer, 7);
        QCOMPARE(m_rows.first().points, 3);

        // Alone, it ends the game at once.
        m_sets[1].Checked = false;
        m_trace.clear();
        m_rows.clear();
        play(3);
        QCOMPARE(logLines().filter("Nepridelené okruhy.").size(), 1);
        QCOMPARE(m_trace.filter(QRegularExpression("^question ")).size(), 0);
        QCOMPARE(m_rows.first().points, 0);
    }

    // Only the first player's buttons answer: a press of another player, or
    // of no button, is passed over and the game waits on.
    void otherPressesDoNotAnswer()
    {
        loadSet(0, "S", "1");
        int turns = 0;
        m_onWait = [&] {
            ++turns;
            if (turns == 1)
                game().press(2, 1, m_clock.msecs);
            else if (turns == 2)
                game().press(6, 4, m_clock.msecs);
            else if (turns == 3)
                game().press(1, 0, m_clock.msecs);
            else if (turns == 4)
                game().press(1, 5, m_clock.msecs);
            else if (turns == 5)
                game().stop();
        };
        play(1);
        QCOMPARE(turns, 5);
        QCOMPARE(m_rows.size(), 0);
        QCOMPARE(m_trace.filter(QRegularExpression("^(panels|signal)")),
                 (QStringList{"signal Start", "panels LLLL", "panels LLLL", "panels LLLL"}));
    }

    // The question and its answers as the file has them, markup included.
    void showsQuestion()
    {
        pQuestion &set = m_sets[0];
        set.Loaded = set.Checked = true;
        set.Strings = QuestionLines("T\nKoľko je <b>2</b>?;jeden;dva;tri;štyri;2\n");
        set.Count = 2;
        set.Pointer = 1;
        set.Name = "T";
        QSignalSpy shown(m_game.get(), &GameSession::questionShown);
        m_answers = {2};
        play(1);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().at(0).toString(), QString("Koľko je <b>2</b>?"));
        QCOMPARE(shown.first().at(1).toStringList(), (QStringList{"jeden", "dva", "tri", "štyri"}));
        QCOMPARE(m_rows.first().points, 1);
    }

    // The time is the clock's, in tenths, however many ticks came; the
    // texts show whole seconds.
    void gameTime_data()
    {
        QTest::addColumn<qint64>("elapsed");
        QTest::addColumn<qint64>("tenths");
        QTest::addColumn<QString>("shown");
        QTest::newRow("57.35 s") << qint64(57350) << qint64(573) << "Čas: 57s";
        QTest::newRow("0.999 s") << qint64(999) << qint64(9) << "Čas: 0s";
        QTest::newRow("12.3 s") << qint64(12300) << qint64(123) << "Čas: 12s";
    }
    void gameTime()
    {
        QFETCH(qint64, elapsed);
        QFETCH(qint64, tenths);
        QFETCH(QString, shown);
        loadSet(0, "S", "1");
        // Steps of 1 ms: the flashes of the question take 60 ms of it.
        m_stepMsecs = 1;
        m_waitMsecs = elapsed - 60;
        // A tick during the game changes nothing of the end.
        m_onPause = [this](int) { game().tick(); };
        m_answers = {1};
        QSignalSpy result(m_game.get(), &GameSession::resultShown);
        play(1);
        QCOMPARE(game().state().gmTime, tenths);
        QCOMPARE(result.first().at(1).toLongLong(), tenths);
        QCOMPARE(m_rows.first().tenths, tenths);
        QCOMPARE(logLines().last(), shown);
        QCOMPARE(GameSession::timeText(tenths), shown);
    }

    // Stopped during the answer wait: the click still comes, one flash pass
    // with all panels lit follows, and the game ends there without its row,
    // the clock left running.
    void stopInAnswerWait()
    {
        loadSet(0, "S", "12");
        m_answers = {0};
        play(2);
        QCOMPARE(m_trace.mid(m_trace.indexOf("panels LLLL")),
                 (QStringList{"panels LLLL", "answer taken 0", "sound Click", "panels LLLL",
                              "pause 3", "panels LLLL", "pause 3", "ended"}));
        QVERIFY(!m_trace.contains("signal End"));
        QCOMPARE(m_rows.size(), 0);
        QVERIFY(!game().state().MyExit);
        QVERIFY(game().clockTimer()->isActive());
        QCOMPARE(questionLines(), QStringList{"Otázka z okruhu S, otázka č. 1"});

        // The next game starts its clock afresh.
        m_stepMsecs = 1;
        m_answers = {1};
        play(1);
        QCOMPARE(m_rows.size(), 1);
        QCOMPARE(m_rows.first().tenths, 0);
        QVERIFY(!game().clockTimer()->isActive());
    }

    // Stopped at each place the game looks: after a pass of either flash it
    // ends at once; during the end-signal pause it is not looked at, and
    // the game runs to its end; during the final pause the game ends there,
    // its row already added.
    void stopDuringPauses_data()
    {
        QTest::addColumn<int>("atPause"); // stop after this pause of the game, counted from 1
        QTest::addColumn<int>("pauses");  // pauses the game makes in all
        QTest::addColumn<bool>("row");
        QTest::addColumn<bool>("backToRegistration");
        QTest::addColumn<bool>("goesOn"); // MyExit afterwards
        QTest::newRow("first pause of the chosen flash") << 1 << 2 << false << false << false;
        QTest::newRow("last pause of the chosen flash") << 10 << 10 << false << false << false;
        QTest::newRow("first pause of the correct flash") << 11 << 12 << false << false << false;
        QTest::newRow("end-signal pause") << 21 << 26 << true << true << true;
        QTest::newRow("first final pause") << 22 << 22 << true << false << false;
        QTest::newRow("last final pause") << 26 << 26 << true << false << false;
    }
    void stopDuringPauses()
    {
        QFETCH(int, atPause);
        QFETCH(int, pauses);
        QFETCH(bool, row);
        QFETCH(bool, backToRegistration);
        QFETCH(bool, goesOn);
        loadSet(0, "S", "1");
        m_answers = {1};
        m_onPause = [&](int made) {
            if (made == atPause)
                game().stop();
        };
        play(1);
        QCOMPARE(m_pauses, pauses);
        QCOMPARE(m_rows.size(), row ? 1 : 0);
        QCOMPARE(m_trace.contains("view Registration"), backToRegistration);
        QCOMPARE(m_trace.last(), QString("ended"));
        QVERIFY(!game().isRunning());
        QCOMPARE(game().state().MyExit, goesOn);
    }

    // No set ticked: "Nepridelené okruhy.", then straight to the end with
    // 0 points and a row.
    void noTickedSet()
    {
        loadSet(0, "S", "1");
        m_sets[0].Checked = false;
        play(3);
        QCOMPARE(m_trace,
                 (QStringList{"started", "signal Start", "view Game", "log Nepridelené okruhy.",
                              "result 0", "panels LLLL", "finished 0", "signal End", "pause 21",
                              "log Počet bodov: 0", "log Čas: 0s", "pause 5", "pause 5", "pause 5",
                              "pause 5", "pause 5", "view Registration", "ended"}));
        QCOMPARE(m_rows.size(), 1);
    }

    // The search for a ticked set walks on from the last one asked, past
    // slot 99 back to 0.
    void setsInTurn_data()
    {
        QTest::addColumn<QList<int>>("ticked"); // slots with a set of three questions
        QTest::addColumn<int>("questions");
        QTest::addColumn<QStringList>("asked"); // slot:line, game after game
        QTest::newRow("one set, game after game")
            << QList<int>{0} << 2 << QStringList{"0:1 0:2", "0:3 0:1"};
        QTest::newRow("entries 0 and 5")
            << QList<int>{0, 5} << 4 << QStringList{"0:1 5:1 0:2 5:2", "0:3 5:3 0:1 5:1"};
        QTest::newRow("the last slot alone")
            << QList<int>{99} << 2 << QStringList{"99:1 99:2", "99:3 99:1"};
        QTest::newRow("first and last")
            << QList<int>{0, 99} << 3 << QStringList{"0:1 99:1 0:2", "0:3 99:2 0:1"};
    }
    void setsInTurn()
    {
        QFETCH(QList<int>, ticked);
        QFETCH(int, questions);
        QFETCH(QStringList, asked);
        for (int slot = 0; slot < QuestionSlotCount; ++slot) {
            loadSet(slot, QString::number(slot), "111");
            m_sets[slot].Checked = ticked.contains(slot);
        }
        for (const QString &expected : asked) {
            m_trace.clear();
            m_answers = QList<int>(questions, 1);
            play(questions);
            QStringList got;
            for (const QString &line : questionLines()) {
                const QRegularExpressionMatch m =
                    QRegularExpression("^Otázka z okruhu (\\d+), otázka č. (\\d+)$").match(line);
                got << m.captured(1) + ":" + m.captured(2);
            }
            QCOMPARE(got.join(' '), expected);
        }
        QCOMPARE(m_rows.size(), asked.size());
        QCOMPARE(m_rows.last().points, questions);
    }

    // A game of one question asks one, whatever the set holds; a set of one
    // question gives it to every question of a game.
    void questionsPerGame_data()
    {
        QTest::addColumn<QString>("correct");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("one of three")
            << "123" << 1 << QStringList{"Otázka z okruhu S, otázka č. 1"};
        QTest::newRow("one line three times")
            << "1" << 3 << QStringList(3, "Otázka z okruhu S, otázka č. 1");
    }
    void questionsPerGame()
    {
        QFETCH(QString, correct);
        QFETCH(int, questions);
        QFETCH(QStringList, asked);
        loadSet(0, "S", correct);
        m_answers = QList<int>(5, 1);
        play(questions);
        QCOMPARE(questionLines(), asked);
        QCOMPARE(m_answers.size(), 5 - questions);
        QCOMPARE(m_rows.first().points, questions == 1 ? 1 : 3);
    }

    // Unticking the only set takes effect at the next question: the game
    // ends there with the points it has.
    void untickingDuringGame()
    {
        loadSet(0, "S", "111");
        m_answers = {1, 1, 1};
        int correct = 0;
        connect(m_game.get(), &GameSession::signalRequested, this, [&](GameSession::Signal s) {
            if (s == GameSession::Signal::Correct && ++correct == 2)
                m_sets[0].Checked = false;
        });
        play(3);
        QCOMPARE(questionLines().size(), 2);
        QVERIFY(logLines().contains("Nepridelené okruhy."));
        QCOMPARE(m_rows.first().points, 2);
    }

    // A press during the chosen-answer flash does not change the answer; a
    // press during the correct-answer flash does not answer the next
    // question; a press stamped before the answers showed (its bytes came
    // while the last flash still ran) answers nothing either.
    void pressesOutsideTheWait()
    {
        loadSet(0, "S", "22");
        m_onPause = [&](int made) {
            if (made == 3 || made == 15) // a flash of question 1
                game().press(1, 2, m_clock.msecs);
        };
        int turns = 0;
        m_onWait = [&] {
            ++turns;
            if (turns == 1 || turns == 3) {
                game().press(1, 2, game().shownAt() - 1);
                QCOMPARE(game().phase(), GameSession::Phase::Answering);
            } else {
                game().press(1, 1, m_clock.msecs);
            }
        };
        play(2);
        QCOMPARE(turns, 4);
        QCOMPARE(m_trace.filter("signal"),
                 (QStringList{"signal Start", "signal Wrong", "signal Wrong", "signal End"}));
        QCOMPARE(m_rows.first().points, 0);
    }

    // The answer time is the press's own: a press whose bytes were read
    // 40 ms before the game came round to it counts from when it came, and
    // the flash after it keeps to the steps from that moment, so the signal
    // comes 30 steps after the press however late the press was handled.
    void pressTimedByItsStamp()
    {
        loadSet(0, "S", "1");
        QSignalSpy taken(m_game.get(), &GameSession::answerTaken);
        qint64 pressedAt = 0;
        qint64 signalledAt = 0;
        connect(m_game.get(), &GameSession::signalRequested, this, [&](GameSession::Signal s) {
            if (s == GameSession::Signal::Correct)
                signalledAt = m_clock.msecs;
        });
        m_onWait = [&] {
            pressedAt = game().shownAt() + 1200;
            m_clock.msecs = pressedAt + 40;
            game().press(1, 1, pressedAt);
        };
        play(1);
        QCOMPARE(taken.size(), 1);
        QCOMPARE(taken.first().at(1).toLongLong(), qint64(1200));
        QCOMPARE(signalledAt - pressedAt, qint64(30 * 100));
        // 1.2 s of answer and 60 steps of flashes.
        QCOMPARE(m_rows.first().tenths, qint64(12 + 60));
    }

    // A press stamped later than the clock's now (a clock of another
    // thread a hair ahead) counts as now.
    void pressFromTheFutureCountsAsNow()
    {
        loadSet(0, "S", "1");
        QSignalSpy taken(m_game.get(), &GameSession::answerTaken);
        m_onWait = [&] {
            m_clock.msecs += 500;
            game().press(1, 1, m_clock.msecs + 3);
        };
        play(1);
        QCOMPARE(taken.first().at(1).toLongLong(), qint64(500));
        QCOMPARE(m_rows.first().tenths, qint64(5 + 60));
    }

    // A game in play is the only one: a second start changes nothing, and
    // the first game ends with its own clock and one row.
    void secondStartRefused()
    {
        loadSet(0, "S", "11");
        m_waitMsecs = 100;
        int turns = 0;
        m_onWait = [&] {
            if (++turns == 1) {
                QVERIFY(!game().start(5));
                QCOMPARE(game().state().gmCount, 2);
                QCOMPARE(game().state().gmPointer, 1);
            }
            game().press(1, 1, m_clock.msecs);
        };
        play(2);
        QCOMPARE(m_trace.filter("signal"),
                 (QStringList{"signal Start", "signal Correct", "signal Correct", "signal End"}));
        QCOMPARE(m_trace.filter("started").size(), 1);
        QCOMPARE(m_rows.size(), 1);
        QCOMPARE(m_rows.first().points, 2);
        QCOMPARE(m_rows.first().tenths, qint64(2 * (1 + 60)));
    }

    // Aborted (the window closes): nothing more happens, no row, no step.
    void abortEndsAtOnce_data()
    {
        QTest::addColumn<int>("atPause"); // 0: in the answer wait
        QTest::addColumn<bool>("row");
        QTest::newRow("in the answer wait") << 0 << false;
        QTest::newRow("in the chosen flash") << 3 << false;
        QTest::newRow("in the final pause") << 23 << true;
    }
    void abortEndsAtOnce()
    {
        QFETCH(int, atPause);
        QFETCH(bool, row);
        loadSet(0, "S", "1");
        m_onPause = [&](int made) {
            if (made == atPause)
                game().abort();
        };
        m_onWait = [&] {
            if (atPause == 0)
                game().abort();
            else
                game().press(1, 1, m_clock.msecs);
        };
        QVERIFY(game().start(1));
        run();
        QVERIFY(!game().isRunning());
        QVERIFY(!m_timer->isPending());
        QVERIFY(!game().clockTimer()->isActive());
        QCOMPARE(m_rows.size(), row ? 1 : 0);
        QVERIFY(!m_trace.contains("view Registration"));
        QCOMPARE(m_trace.last(), QString("ended"));
        // After an abort the game starts again as new.
        m_onPause = nullptr;
        m_onWait = nullptr;
        m_answers = {1};
        m_rows.clear();
        play(1);
        QCOMPARE(m_rows.size(), 1);
    }

    // A board pulled out during a board game: the time it is away is not
    // the contestant's, and the game says that it waits. Events happen at a
    // turn of the answer wait ("wait 3": the third turn, after the clock
    // moved on by 1 s) or after a pause ("pause 2": the second pause of the
    // game, 0.3 s); "answer" presses button 1, the correct one.
    void boardAway_data()
    {
        QTest::addColumn<QStringList>("before"); // before the game starts
        QTest::addColumn<QStringList>("events"); // "<when> <n> <what>"
        QTest::addColumn<qint64>("tenths");
        QTest::addColumn<QList<bool>>("waits"); // boardWaitChanged, in turn
        // The flashes of one question take 60 steps of 100 ms.
        QTest::newRow("not away: all of it counts")
            << QStringList{} << QStringList{"wait 7 answer"} << qint64(70 + 60) << QList<bool>{};
        QTest::newRow("away for 5 s in the answer wait")
            << QStringList{} << QStringList{"wait 1 lost", "wait 6 back", "wait 7 answer"}
            << qint64(20 + 60) << QList<bool>{true, false};
        QTest::newRow("a keyboard game does not wait")
            << QStringList{"keyboard"} << QStringList{"wait 1 lost", "wait 6 back", "wait 7 answer"}
            << qint64(70 + 60) << QList<bool>{};
        QTest::newRow("away from the start")
            << QStringList{"lost"} << QStringList{"wait 3 back", "wait 4 answer"} << qint64(10 + 60)
            << QList<bool>{true, false};
        QTest::newRow("away during the chosen answer's flash")
            << QStringList{} << QStringList{"wait 2 answer", "pause 3 lost", "pause 8 back"}
            << qint64(20 + 60 - 15) << QList<bool>{true, false};
        QTest::newRow("switched to the keyboard while away")
            << QStringList{} << QStringList{"wait 1 lost", "wait 3 keyboard", "wait 5 answer"}
            << qint64(30 + 60) << QList<bool>{true, false};
        QTest::newRow("away twice") << QStringList{}
                                    << QStringList{"wait 1 lost", "wait 2 back", "wait 4 lost",
                                                   "wait 6 back", "wait 7 answer"}
                                    << qint64(40 + 60) << QList<bool>{true, false, true, false};
        QTest::newRow("still away at the end: the wait ends with the questions")
            << QStringList{} << QStringList{"wait 1 answer", "pause 20 lost"} << qint64(10 + 60)
            << QList<bool>{true, false};
    }
    void boardAway()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, events);
        QFETCH(qint64, tenths);
        QFETCH(QList<bool>, waits);
        loadSet(0, "S", "1");
        m_waitMsecs = 1000;
        QSignalSpy waited(m_game.get(), &GameSession::boardWaitChanged);
        qint64 timeAtLoss = -1;
        bool playing = false;
        auto act = [&](const QString &what) {
            if (what == "lost") {
                game().setBoardLost(true);
                // A game that starts without its board starts at 0.
                if (playing)
                    game().tick();
                timeAtLoss = playing ? game().state().gmTime : 0;
            } else if (what == "back") {
                // The clock's ticks while the game waited changed nothing.
                game().tick();
                if (game().waitingForBoard())
                    QCOMPARE(game().state().gmTime, timeAtLoss);
                game().setBoardLost(false);
            } else if (what == "keyboard") {
                game().setAnsweredOnBoard(false);
            } else if (what == "answer") {
                game().press(1, 1, m_clock.msecs);
            }
        };
        auto happen = [&](const QString &when, int n) {
            for (const QString &e : events) {
                const QStringList f = e.split(' ');
                if (f.at(0) == when && f.at(1).toInt() == n)
                    act(f.at(2));
            }
        };
        for (const QString &what : before)
            act(what);
        playing = true;
        int turns = 0;
        m_onWait = [&] { happen("wait", ++turns); };
        m_onPause = [&](int pauses) {
            happen("pause", pauses);
            // The clock's ticks, as long as it runs.
            if (game().clockTimer()->isActive())
                game().tick();
        };
        play(1);
        QCOMPARE(m_rows.size(), 1);
        QCOMPARE(m_rows.first().points, 1);
        QCOMPARE(m_rows.first().tenths, tenths);
        QCOMPARE(game().state().gmTime, tenths);
        QList<bool> got;
        for (const QList<QVariant> &signal : waited)
            got << signal.at(0).toBool();
        QCOMPARE(got, waits);
        QVERIFY(!game().waitingForBoard());
    }

    // A board lost between games, or by a game that was stopped, keeps no
    // game waiting; the next game waits from its start.
    void boardAwayBetweenGames()
    {
        loadSet(0, "S", "11");
        QSignalSpy waited(m_game.get(), &GameSession::boardWaitChanged);
        m_answers = {0}; // stopped in the wait
        play(2);
        QVERIFY(!game().waitingForBoard());
        game().setBoardLost(true);
        QVERIFY(!game().waitingForBoard());
        QCOMPARE(waited.size(), 0);

        m_waitMsecs = 1000;
        int turns = 0;
        m_onWait = [&] {
            QVERIFY(game().waitingForBoard());
            if (++turns == 4) {
                game().setBoardLost(false);
                game().press(1, 1, m_clock.msecs);
            }
        };
        play(1);
        QCOMPARE(waited.size(), 2);
        QCOMPARE(m_rows.last().tenths, qint64(60));
    }

    // A group game of three players, each on their own buttons: A answers
    // right at once, B wrong a little later, C never; each question is
    // closed by the operator. The answers are revealed together with the
    // correct panel's flash; each player's time is the sum of their answer
    // times, the unanswered question counting until it closed.
    void groupPlayThrough()
    {
        loadSet(0, "S", "12");
        QList<QList<GameSession::Mark>> revealed;
        connect(m_game.get(), &GameSession::answersRevealed, this,
                [&](const QList<GameSession::Mark> &marks) { revealed << marks; });
        QSignalSpy answered(m_game.get(), &GameSession::playerAnswered);
        QSignalSpy finished(m_game.get(), &GameSession::groupFinished);
        QSignalSpy single(m_game.get(), &GameSession::finished);
        m_onWait = [&] {
            const qint64 shown = game().shownAt();
            const int right = game().question().i6;
            m_clock.msecs = shown + 100;
            game().press(1, right, m_clock.msecs);
            m_clock.msecs = shown + 250;
            game().press(2, right % 4 + 1, m_clock.msecs);
            QVERIFY(game().hasAnswered(1) && game().hasAnswered(2) && !game().hasAnswered(3));
            m_clock.msecs = shown + 900;
            game().closeQuestion();
        };
        QVERIFY(game().startGroup(2, {3, 1, 2}));
        QCOMPARE(game().players(), (QList<int>{1, 2, 3}));
        run();

        using M = GameSession::Mark;
        QCOMPARE(revealed, (QList<QList<M>>{{M::Right, M::Wrong, M::Unanswered},
                                            {M::Right, M::Wrong, M::Unanswered}}));
        QCOMPARE(answered.size(), 4);
        QCOMPARE(answered.at(0).first().toInt(), 1);
        QCOMPARE(answered.at(1).first().toInt(), 2);
        QCOMPARE(m_trace.filter("signal"),
                 (QStringList{"signal Start", "signal Correct", "signal Correct", "signal End"}));
        // No chosen panel blinks: the correct one does, from the close on.
        QCOMPARE(m_trace.filter("panels").mid(0, 3),
                 (QStringList{"panels LLLL", "panels LDDD", "panels DDDD"}));
        QCOMPARE(single.size(), 0);
        QCOMPARE(finished.size(), 1);
        const auto results = finished.first().first().value<QList<GameSession::PlayerResult>>();
        QCOMPARE(results.size(), 3);
        QCOMPARE(results.at(0), (GameSession::PlayerResult{1, 2, 200}));
        QCOMPARE(results.at(1), (GameSession::PlayerResult{2, 0, 500}));
        QCOMPARE(results.at(2), (GameSession::PlayerResult{3, 0, 1800}));
        QCOMPARE(logLines().mid(logLines().size() - 3),
                 (QStringList{"Hráč A: Počet bodov: 2, Čas: 0s", "Hráč B: Počet bodov: 0, Čas: 0s",
                              "Hráč C: Počet bodov: 0, Čas: 1s"}));
        QVERIFY(m_trace.contains("view Registration"));
    }

    // A player's first press counts: a later one of the same player, one of
    // a player who does not take part, one before the answers showed and
    // one with no button change nothing. The question closes by itself at
    // the last player's press, which is where that player's time ends.
    void groupFirstPressCounts()
    {
        loadSet(0, "S", "3");
        QSignalSpy finished(m_game.get(), &GameSession::groupFinished);
        QList<GameSession::Mark> marks;
        connect(m_game.get(), &GameSession::answersRevealed, this,
                [&](const QList<GameSession::Mark> &m) { marks = m; });
        m_onWait = [&] {
            const qint64 shown = game().shownAt();
            game().press(2, 3, shown - 5);
            game().press(4, 3, shown + 1);
            game().press(2, 0, shown + 2);
            QVERIFY(!game().hasAnswered(2));
            m_clock.msecs = shown + 40;
            game().press(2, 1, m_clock.msecs);
            game().press(2, 3, m_clock.msecs);
            QCOMPARE(game().phase(), GameSession::Phase::Answering);
            // Two bytes read in one go: both stamped alike, in their order.
            m_clock.msecs = shown + 43;
            game().press(5, 3, m_clock.msecs);
            QCOMPARE(game().phase(), GameSession::Phase::CorrectFlash);
            game().press(5, 1, m_clock.msecs);
        };
        QVERIFY(game().startGroup(1, {2, 5}));
        run();
        using M = GameSession::Mark;
        QCOMPARE(marks, (QList<M>{M::Wrong, M::Right}));
        const auto results = finished.first().first().value<QList<GameSession::PlayerResult>>();
        QCOMPARE(results, (QList<GameSession::PlayerResult>{{2, 0, 40}, {5, 1, 43}}));
    }

    // The time limit closes a question nobody finished; it stands while the
    // game waits for its board, and that wait counts for nobody.
    void groupTimeLimit()
    {
        loadSet(0, "S", "11");
        QList<QPair<qint64, bool>> left;
        connect(m_game.get(), &GameSession::timeLeftChanged, this,
                [&](qint64 msecs, bool running) { left << qMakePair(msecs, running); });
        QSignalSpy finished(m_game.get(), &GameSession::groupFinished);
        int questions = 0;
        m_onWait = [&] {
            ++questions;
            const qint64 shown = game().shownAt();
            if (questions == 1) {
                m_clock.msecs = shown + 700;
                game().press(1, 1, m_clock.msecs);
                // Nothing more: the limit's wake closes the question.
                QCOMPARE(m_timer->at(), shown + 5000);
                return;
            }
            m_clock.msecs = shown + 2000;
            game().setBoardLost(true);
            QVERIFY(!m_timer->isPending());
            m_clock.msecs += 30000;
            game().setBoardLost(false);
            QCOMPARE(m_timer->at(), m_clock.msecs + 3000);
        };
        QVERIFY(game().startGroup(2, {1, 2}, 5));
        run();
        QCOMPARE(questions, 2);
        QCOMPARE(left, (QList<QPair<qint64, bool>>{
                           {5000, true}, {5000, true}, {3000, false}, {3000, true}}));
        const auto results = finished.first().first().value<QList<GameSession::PlayerResult>>();
        // A: 0.7 s, then 5 s unanswered; B: 5 s twice.
        QCOMPARE(results,
                 (QList<GameSession::PlayerResult>{{1, 1, 700 + 5000}, {2, 0, 5000 + 5000}}));
    }

    // Esc stops a group game as a single one: no results, no rows.
    void groupStopped()
    {
        loadSet(0, "S", "11");
        QSignalSpy finished(m_game.get(), &GameSession::groupFinished);
        m_onWait = [&] {
            game().press(1, 1, m_clock.msecs);
            game().stop();
        };
        QVERIFY(game().startGroup(2, {1, 2}));
        run();
        QVERIFY(!game().isRunning());
        QCOMPARE(finished.size(), 0);
        QCOMPARE(m_trace.filter("signal"), QStringList{"signal Start"});
        QCOMPARE(m_trace.last(), QString("ended"));
    }

    void groupPlayersRefused_data()
    {
        QTest::addColumn<QList<int>>("players");
        QTest::newRow("nobody") << QList<int>{};
        QTest::newRow("player 0") << QList<int>{0, 1};
        QTest::newRow("player 7") << QList<int>{2, 7};
    }
    void groupPlayersRefused()
    {
        QFETCH(QList<int>, players);
        QVERIFY(!game().startGroup(3, players));
        QVERIFY(!game().isRunning());
        QVERIFY(m_trace.isEmpty());
    }

    // The panels for each answer and mode, A to D.
    void panels_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("negativ");
        QTest::addColumn<bool>("blackOut");
        QTest::addColumn<QString>("lit");
        QTest::newRow("B dark, others lit") << 2 << false << false << "LDLL";
        QTest::newRow("all lit") << 2 << false << true << "LLLL";
        QTest::newRow("only D lit") << 4 << true << false << "DDDL";
        QTest::newRow("all dark") << 4 << true << true << "DDDD";
        QTest::newRow("A dark") << 1 << false << false << "DLLL";
        QTest::newRow("no answer: all lit") << 0 << false << false << "LLLL";
        QTest::newRow("answer 7: all dark") << 7 << true << false << "DDDD";
        QTest::newRow("answer -1: all lit") << -1 << false << false << "LLLL";
    }
    void panels()
    {
        QFETCH(int, answer);
        QFETCH(bool, negativ);
        QFETCH(bool, blackOut);
        QFETCH(QString, lit);
        QCOMPARE(GameSession::panels(answer, negativ, blackOut).toString(), lit);
    }

    // A game of 100 questions, the most a game has, played in full.
    void hundredQuestions()
    {
        QString correct;
        for (int k = 0; k < 100; ++k)
            correct += QChar('1' + k % 4);
        loadSet(0, "S", correct);
        m_onWait = [this] {
            const int asked = game().question().p1.mid(2).toInt();
            game().press(1, asked % 3 == 0 ? 1 : game().question().i6, m_clock.msecs);
        };
        QElapsedTimer took;
        took.start();
        play(100);
        qInfo("a game of 100 questions took %lld ms", took.elapsed());
        QCOMPARE(questionLines().size(), 100);
        QCOMPARE(questionLines().last(), QString("Otázka z okruhu S, otázka č. 100"));
        // Every third question answered with button 1, right only when 1
        // is the answer: of the 33 questions 3, 6, ..., 99, those with
        // answer 1 are 9, 21, ..., 93, eight of them.
        QCOMPARE(m_rows.first().points, 67 + 8);
        QCOMPARE(m_rows.first().tenths, 100 * 60);
        QCOMPARE(m_trace.filter("pause").size(), 100 * 20 + 6);
        // The wake-ups are the pauses: nothing polls or waits between them.
        QCOMPARE(m_pauses, 100 * 20 + 6);
    }
};

QTEST_GUILESS_MAIN(TestGameSession)
#include "tst_gamesession.moc"
