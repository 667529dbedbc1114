#include "board/boardlink.h"
#include "board/boardsignals.h"
#include "contestants/contestantsmodel.h"
#include "contestants/sessionjournal.h"
#include "game/gamesession.h"
#include "station/station.h"
#include "tests/manualtime.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The station without a window: a day of games through the operator's
// actions, the presses from the board link and the keyboard control, the
// rows, the session file and the status log. The game's steps come when
// the test fires its timer; the board is a link without a port, whose
// presses the test parses in as if they had been read.
class TestStation : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_oldDir;
    ManualClock m_clock;
    std::unique_ptr<BoardLink> m_link;
    std::unique_ptr<Station> m_station;
    std::unique_ptr<ManualStepTimer> m_timer;
    QStringList m_log;
    QList<int> m_signals;

    Station &station() { return *m_station; }
    GameSession &game() { return *m_station->game(); }

    void loadSet(const QByteArray &name, const QString &correct)
    {
        QByteArray text = name + "\r\n";
        for (int k = 0; k < correct.size(); ++k)
            text += name + " " + QByteArray::number(k + 1) + ";A;B;C;D;" +
                    correct.at(k).toLatin1() + "\r\n";
        pQuestion &set = station().questionSets()[0];
        set = pQuestion();
        set.Loaded = set.Checked = true;
        set.Strings = QuestionLines(text);
        set.Count = qint32(set.Strings.size());
        set.Pointer = 1;
        set.Name = name;
    }
    static Station::Registration registration(const QString &name)
    {
        return {name, QStringLiteral("ZŠ Hlboká 12"), name.toLower() + QStringLiteral("@skola.sk"),
                QStringLiteral("5.A")};
    }
    // Fires the game's steps until it waits for an answer or is idle.
    void runSteps()
    {
        while (m_timer->fire()) {
        }
    }
    bool waitsForAnswer() { return game().phase() == GameSession::Phase::Answering; }
    QByteArray sessionFile() const
    {
        QFile file(m_dir.filePath(SessionJournal::sessionFileName(1)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_oldDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
    }
    void cleanupTestCase() { QDir::setCurrent(m_oldDir); }

    void init()
    {
        for (const QString &f : QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(m_dir.filePath(f));
        m_clock = ManualClock();
        Clock::setInstance(&m_clock);
        m_link = std::make_unique<BoardLink>();
        m_station = std::make_unique<Station>(*m_link);
        m_timer = std::make_unique<ManualStepTimer>(m_clock);
        game().setStepTimer(m_timer.get());
        m_log.clear();
        m_signals.clear();
        connect(m_station.get(), &Station::logLine, this,
                [this](const QString &line) { m_log << line; });
        connect(m_station.get(), &Station::logCleared, this, [this] { m_log.clear(); });
        connect(station().boardSignals(), &BoardSignals::given, this,
                [this](int signal) { m_signals << signal; });
        station().beginJournal(QDir(m_dir.path()));
    }
    void cleanup()
    {
        m_station.reset();
        m_link.reset();
        m_timer.reset();
        Clock::setInstance(nullptr);
    }

    // Two contestants, one after the other, answered on the keyboard: each
    // game's row in the table and on the disk as soon as its result is
    // known, for the contestant it was started for.
    void dayOnTheKeyboard()
    {
        loadSet("Príroda", "21");
        station().setQuestionCount(2);
        station().setKeyboardControl(true);
        const QList<QPair<QString, QList<int>>> day = {{QStringLiteral("Eva"), {2, 1}},
                                                       {QStringLiteral("Ján"), {4, 4}}};
        for (const auto &[name, keys] : day) {
            QCOMPARE(station().startGame(registration(name)), Station::StartResult::Started);
            for (int key : keys) {
                runSteps();
                QVERIFY(waitsForAnswer());
                m_clock.msecs += 1500;
                station().keyAnswer(1, key);
            }
            runSteps();
            QVERIFY(!game().isRunning());
        }
        QCOMPARE(m_signals, (QList<int>{4, 2, 2, 3, 4, 1, 1, 3}));
        ContestantsModel *rows = station().contestants();
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(rows->row(0).name, QStringLiteral("Eva"));
        QCOMPARE(rows->row(0).points, 2);
        // 1.5 s of thinking and 6 s of flashes a question.
        QCOMPARE(rows->row(0).tenths, qint64(2 * (15 + 60)));
        QCOMPARE(rows->row(1).name, QStringLiteral("Ján"));
        QCOMPARE(rows->row(1).points, 0);
        QCOMPARE(rows->row(1).className, QStringLiteral("5.A"));
        QCOMPARE(rows->row(1).school, QStringLiteral("ZŠ Hlboká 12"));
        QCOMPARE(rows->row(1).contact, QStringLiteral("ján@skola.sk"));
        QCOMPARE(sessionFile(), rows->listBytes());
        // The log is the second game's: every game clears it.
        QCOMPARE(m_log.filter(QStringLiteral("Otázka z okruhu Príroda")).size(), 2);
        QCOMPARE(m_log.mid(m_log.size() - 2), (QStringList{"Počet bodov: 0", "Čas: 15s"}));
    }

    // The start condition, and no second game while one is in play.
    void startRules()
    {
        loadSet("S", "1");
        station().setQuestionCount(1);
        QSignalSpy incomplete(m_station.get(), &Station::registrationIncomplete);
        Station::Registration partial = registration(QStringLiteral("Eva"));
        partial.className.clear();
        QCOMPARE(station().startGame(partial), Station::StartResult::Incomplete);
        QCOMPARE(incomplete.size(), 1);
        QVERIFY(!game().isRunning());
        QVERIFY(m_signals.isEmpty());

        station().setEmptyRegistrationAllowed(true);
        QCOMPARE(station().startGame(Station::Registration()), Station::StartResult::Started);
        QCOMPARE(station().startGame(registration(QStringLiteral("Ján"))),
                 Station::StartResult::GameRunning);
        QCOMPARE(m_log.last(),
                 QStringLiteral("Hra práve prebieha; ďalšia sa dá začať až po jej skončení."));
        station().setKeyboardControl(true);
        station().keyAnswer(1, 1);
        runSteps();
        QCOMPARE(station().contestants()->rowCount(), 1);
        QCOMPARE(station().contestants()->row(0).name, QString());
        QCOMPARE(m_signals, (QList<int>{4, 2, 3}));
    }

    // Which presses answer: the board's, unless the keyboard control is on
    // or the key emulation takes them (without "Blokovať tlačidla"); the
    // keyboard's only under the keyboard control.
    void whoAnswers_data()
    {
        QTest::addColumn<bool>("keyboard");
        QTest::addColumn<bool>("emulation");
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<bool>("boardAnswers");
        QTest::addColumn<bool>("keyAnswers");
        QTest::newRow("board") << false << false << false << true << false;
        QTest::newRow("keyboard control") << true << false << false << false << true;
        QTest::newRow("key emulation") << false << true << false << false << false;
        QTest::newRow("key emulation, buttons blocked") << false << true << true << true << false;
        QTest::newRow("everything") << true << true << true << false << true;
    }
    void whoAnswers()
    {
        QFETCH(bool, keyboard);
        QFETCH(bool, emulation);
        QFETCH(bool, blocked);
        QFETCH(bool, boardAnswers);
        QFETCH(bool, keyAnswers);
        loadSet("S", "2");
        station().setQuestionCount(1);
        station().setKeyboardControl(keyboard);
        station().setKeyEmulation(emulation);
        station().setKeysBlocked(blocked);
        QCOMPARE(station().boardAnswers(), boardAnswers);
        QCOMPARE(m_link->state().block, keyboard);
        QCOMPARE(m_link->state().autoReset, emulation);
        QCOMPARE(station().startGame(registration(QStringLiteral("Eva"))),
                 Station::StartResult::Started);
        QVERIFY(waitsForAnswer());
        m_link->parse("A2", 2);
        QCOMPARE(!waitsForAnswer(), boardAnswers);
        if (waitsForAnswer()) {
            station().keyAnswer(1, 2);
            QCOMPARE(!waitsForAnswer(), keyAnswers);
        }
        // The keys latch for the key emulation whatever the mode.
        station().keyAnswer(2, 3);
        QCOMPARE(m_link->player(2), quint8(3));
    }

    // The station's other presses answer nothing: another player's, one
    // latched before the question was shown (cleared with it), one during
    // the flashes.
    void latchesClearedWithTheQuestion()
    {
        loadSet("S", "11");
        station().setQuestionCount(2);
        m_link->setPlayer(1, 3);
        m_link->setPlayer(4, 2);
        QCOMPARE(station().startGame(registration(QStringLiteral("Eva"))),
                 Station::StartResult::Started);
        QCOMPARE(m_link->player(1), quint8(0));
        QCOMPARE(m_link->player(4), quint8(0));
        m_link->parse("B1C1", 4);
        QVERIFY(waitsForAnswer());
        m_link->parse("A1", 2);
        QVERIFY(!waitsForAnswer());
        m_timer->fire();
        m_link->parse("A8", 2); // during the chosen flash
        QCOMPARE(m_link->player(1), quint8(4));
        runSteps();
        QVERIFY(waitsForAnswer());
        QCOMPARE(m_link->player(1), quint8(0));
        m_link->parse("A1", 2);
        runSteps();
        QCOMPARE(station().contestants()->row(0).points, 2);
    }

    // The window closes during a game: no row, nothing more on the disk.
    void shutDownDuringGame()
    {
        loadSet("S", "1");
        station().setQuestionCount(1);
        QCOMPARE(station().startGame(registration(QStringLiteral("Eva"))),
                 Station::StartResult::Started);
        station().shutDown();
        QVERIFY(!game().isRunning());
        QVERIFY(!m_timer->isPending());
        m_link->parse("A1", 2);
        QCOMPARE(station().contestants()->rowCount(), 0);
        QCOMPARE(m_signals, QList<int>{4});
    }

    // Rows taken out: said by their numbers, the session file written once.
    void removeContestants()
    {
        station().setEmptyRegistrationAllowed(true);
        for (int g = 0; g < 4; ++g) {
            QCOMPARE(station().startGame(registration(QString::number(g))),
                     Station::StartResult::Started);
            runSteps();
        }
        QCOMPARE(station().contestants()->rowCount(), 4);
        QSignalSpy removed(station().contestants(), &QAbstractItemModel::rowsRemoved);
        station().removeContestants({3, 0, 1, 1});
        QCOMPARE(removed.size(), 2);
        QCOMPARE(m_log.last(), QStringLiteral("Zo zoznamu súťažiacich boli odstránené riadky č. "
                                              "1, 2, 4."));
        QCOMPARE(station().contestants()->rowCount(), 1);
        QCOMPARE(station().contestants()->row(0).number, 3);
        QCOMPARE(sessionFile(), station().contestants()->listBytes());
    }

    // A group game of three players checked in by their presses, one with
    // a name: A answers right, B wrong, C never, each question closed with
    // Enter. One row per player, A to F, written to the session file in one
    // save; a player without a name is "Hráč A"-style.
    void groupGameCheckedInByPresses()
    {
        loadSet("Príroda", "231");
        station().setQuestionCount(3);
        station().setEmptyRegistrationAllowed(true);
        station().setCheckInOpen(true);
        QSignalSpy checkedIn(m_station.get(), &Station::playerCheckedIn);
        m_link->parse("A1B2", 4);
        m_link->parse("C8A2", 4);
        QCOMPARE(checkedIn.size(), 3);
        QVERIFY(station().isCheckedIn(1) && station().isCheckedIn(2) && station().isCheckedIn(3));
        QVERIFY(!station().isCheckedIn(4));
        Station::GroupRegistration rows;
        rows[1] = registration(QStringLiteral("Boris"));
        QCOMPARE(station().groupPlayers(rows), (QList<int>{1, 2, 3}));
        station().setCheckInOpen(false);

        QSignalSpy inserted(station().contestants(), &QAbstractItemModel::rowsInserted);
        QCOMPARE(station().startGroupGame(rows), Station::StartResult::Started);
        QVERIFY(game().isGroup());
        for (int q = 0; q < 3; ++q) {
            runSteps();
            QVERIFY(waitsForAnswer());
            const int right = game().question().i6;
            m_clock.msecs += 800;
            m_link->parse(QByteArray("A") + "1248"[right - 1], 2);
            m_clock.msecs += 400;
            m_link->parse(QByteArray("B") + "1248"[right % 4], 2);
            m_clock.msecs += 1000;
            station().closeQuestion();
        }
        runSteps();
        QVERIFY(!game().isRunning());
        QCOMPARE(inserted.size(), 1);
        ContestantsModel *table = station().contestants();
        QCOMPARE(table->rowCount(), 3);
        QCOMPARE(table->row(0).name, QStringLiteral("Hráč A"));
        QCOMPARE(table->row(0).points, 3);
        QCOMPARE(table->row(0).tenths, qint64(3 * 8));
        QCOMPARE(table->row(1).name, QStringLiteral("Boris"));
        QCOMPARE(table->row(1).school, QStringLiteral("ZŠ Hlboká 12"));
        QCOMPARE(table->row(1).points, 0);
        QCOMPARE(table->row(1).tenths, qint64(3 * 12));
        QCOMPARE(table->row(2).name, QStringLiteral("Hráč C"));
        QCOMPARE(table->row(2).points, 0);
        QCOMPARE(table->row(2).tenths, qint64(3 * 22));
        QCOMPARE(table->row(2).number, 3);
        QCOMPARE(sessionFile(), table->listBytes());
        QCOMPARE(m_signals, (QList<int>{4, 2, 2, 2, 3}));
        // The next round checks in afresh.
        QVERIFY(!station().isCheckedIn(1));
    }

    // Nobody takes part: the log says why. An incomplete row that takes
    // part is refused under the completeness rule, by its player.
    void groupGameRefused()
    {
        loadSet("S", "1");
        Station::GroupRegistration rows;
        QCOMPARE(station().startGroupGame(rows), Station::StartResult::NoPlayers);
        QVERIFY(m_log.last().startsWith(QStringLiteral("Skupinová hra sa nezačala")));
        rows[0] = registration(QStringLiteral("Eva"));
        rows[3].name = QStringLiteral("Dana");
        QList<int> incomplete;
        QCOMPARE(station().startGroupGame(rows, &incomplete), Station::StartResult::Incomplete);
        QCOMPARE(incomplete, QList<int>{4});
        QVERIFY(!game().isRunning());
        // Check-in is over once a game runs: a press then answers or not,
        // but checks nobody in.
        rows[3] = registration(QStringLiteral("Dana"));
        QCOMPARE(station().startGroupGame(rows), Station::StartResult::Started);
        station().setCheckInOpen(true);
        m_link->parse("F1", 2);
        QVERIFY(!station().isCheckedIn(6));
    }

    // Under the keyboard control player A answers on q w a s and player B on
    // o p k l; the others only on the board.
    void groupGameOnTheKeyboard()
    {
        loadSet("S", "2");
        station().setQuestionCount(1);
        station().setKeyboardControl(true);
        Station::GroupRegistration rows;
        rows[0] = registration(QStringLiteral("Anna"));
        rows[1] = registration(QStringLiteral("Boris"));
        QCOMPARE(station().startGroupGame(rows), Station::StartResult::Started);
        m_link->parse("A2", 2); // the board answers nothing under the keyboard control
        QVERIFY(!game().hasAnswered(1));
        m_clock.msecs += 300;
        station().keyAnswer(2, 2);
        m_clock.msecs += 200;
        station().keyAnswer(1, 3);
        QVERIFY(!waitsForAnswer());
        runSteps();
        QCOMPARE(station().contestants()->row(0).points, 0);
        QCOMPARE(station().contestants()->row(1).points, 1);
        QCOMPARE(station().contestants()->row(1).tenths, qint64(3));
    }

    // A signal asks for its sound only when it is allowed and its file is
    // in the working folder; the pulse's end is not lengthened.
    void signalSounds()
    {
        BoardSignals *s = station().boardSignals();
        QSignalSpy sounds(m_station.get(), &Station::soundRequested);
        s->give(2);
        QCOMPARE(sounds.size(), 0);
        QFile wav(QStringLiteral("good.wav"));
        QVERIFY(wav.open(QIODevice::WriteOnly));
        wav.close();
        s->give(2);
        QCOMPARE(sounds.size(), 1);
        QCOMPARE(sounds.first().first().toString(), QStringLiteral("good.wav"));
        s->setSoundEnabled(2, false);
        s->give(2);
        QCOMPARE(sounds.size(), 1);
        QVERIFY(s->pulseTimer()->isActive());
        s->give(7);
        QCOMPARE(m_signals, (QList<int>{2, 2, 2}));
    }
};

QTEST_GUILESS_MAIN(TestStation)
#include "tst_station.moc"
