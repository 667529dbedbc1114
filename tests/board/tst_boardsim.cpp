/*
 * Tests the board simulator from the inside and from the outside. The first five tests call its
 * classes directly and hand them computed moments where time matters, so rules about milliseconds
 * are checked without waiting. The last two start the built program as a child process and judge
 * it by its output, its exit code and what arrives on its pseudo terminal. Script text goes
 * through parseScript into a list of presses, a ScriptPlayer hands out the presses that are due,
 * and each press travels as a player letter and a digit. The tests share no state, since each
 * builds its objects from its own data row.
 */
#include "tools/boardsim/boardkeys.h"
#include "tools/boardsim/commandlog.h"
#include "tools/boardsim/pressscript.h"
#include "tools/boardsim/scriptplayer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using std::chrono::milliseconds;

// The board stand-in: its key map, its view of the station's commands, its
// press scripts and how it plays them, and the program itself on its
// pseudo terminal.
class TestBoardSim : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs each test once per row of the slot with the same name plus "_data". The column
    // names and types there must match the QFETCH lines in the test.
    void keys_data();
    void keys();
    void commands_data();
    void commands();
    void scripts_data();
    void scripts();
    void schedule_data();
    void schedule();
    void autoPlay_data();
    void autoPlay();
    void refusals_data();
    void refusals();
    void playedOnTheLine_data();
    void playedOnTheLine();
};

// A digit key names a button and the report carries that button's bit: keys 1, 2, 3, 4 give the
// digits 1, 2, 4, 8, and 0 reports a release. A letter only chooses the player, who is A until one
// is typed.
void TestBoardSim::keys_data()
{
    QTest::addColumn<QByteArray>("typed");
    QTest::addColumn<QByteArray>("reports");
    QTest::newRow("player 1's buttons") << QByteArray("1234") << QByteArray("A1A2A4A8");
    QTest::newRow("release") << QByteArray("20") << QByteArray("A2A0");
    QTest::newRow("other players") << QByteArray("b4c3f1") << QByteArray("B8C4F1");
    QTest::newRow("upper-case choice") << QByteArray("E2") << QByteArray("E2");
    // The empty column means here that the keys are ignored: digits above 4, letters past F and
    // white space send nothing.
    QTest::newRow("unknown keys") << QByteArray("5g\n x9") << QByteArray();
    QTest::newRow("choice stays") << QByteArray("d12") << QByteArray("D1D2");
}

void TestBoardSim::keys()
{
    QFETCH(QByteArray, typed);
    QFETCH(QByteArray, reports);
    // One object takes the whole row because the chosen player carries over from key to key: in
    // "b4c3f1" each letter holds until the next one.
    BoardKeys keys;
    std::string sent;
    for (char c : typed)
        sent += keys.press(c);
    QCOMPARE(QByteArray::fromStdString(sent), reports);
}

void TestBoardSim::commands_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    // One ending for each completed command. Only the tail of a line is compared, as the part
    // before it depends on the time.
    QTest::addColumn<QStringList>("endings");
    using R = QList<QByteArray>;
    QTest::newRow("all five") << R{"4422113300"}
                              << QStringList{"\"44\"  start of game", "\"22\"  correct answer",
                                             "\"11\"  wrong answer", "\"33\"  end of game",
                                             "\"00\"  end of pulse"};
    // The "4" completes nothing, "40" completes 44 and leaves a 0 over, and the last "0" completes
    // 00, so three reads give two lines.
    QTest::newRow("split across reads")
        << R{"4", "40", "0"} << QStringList{"\"44\"  start of game", "\"00\"  end of pulse"};
    QTest::newRow("unknown") << R{QByteArray("9\x01", 2)}
                             << QStringList{"\"9\\x01\"  (unknown command)"};
    // A lone byte gives no line; it waits for its second half.
    QTest::newRow("half a command") << R{"1"} << QStringList{};
}

void TestBoardSim::commands()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QStringList, endings);
    CommandLog log;
    const auto start = CommandLog::Clock::now();
    QStringList lines;
    int step = 0;
    for (const QByteArray &read : reads) {
        // The moments are computed, not slept: read number k arrives at k times 100 ms, counted
        // from 0.
        const auto when = start + std::chrono::milliseconds(100 * step++);
        for (const CommandLog::Entry &entry : log.feed(read.constData(), size_t(read.size()), when))
            lines << QString::fromStdString(entry.line);
    }
    // Checked first because a mismatch leaves the test here, which keeps the at(i) calls below in
    // range for both lists.
    QCOMPARE(lines.size(), endings.size());
    for (int i = 0; i < lines.size(); ++i)
        QVERIFY2(lines.at(i).endsWith(endings.at(i)), qPrintable(lines.at(i)));
    // Having three reads singles out the "split across reads" row, whose commands are completed at
    // 100 ms and at 200 ms.
    if (reads.size() == 3) // the second command came 100 ms after the first
        QVERIFY2(lines.at(1).contains("+100 ms"), qPrintable(lines.at(1)));
}

namespace {

// Joins the reports without a separator, just as they follow one another on the line, so that a
// row can state them as one byte string.
QByteArray reportsOf(const PressScript &script)
{
    QByteArray reports;
    for (const ScriptPress &p : script)
        reports += QByteArray::fromStdString(p.report());
    return reports;
}

QList<int> gapsOf(const PressScript &script)
{
    QList<int> gaps;
    for (const ScriptPress &p : script)
        gaps << int(p.gap.count());
    return gaps;
}

} // namespace

void TestBoardSim::scripts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("reports"); // empty: refused
    QTest::addColumn<QList<int>>("gaps");
    QTest::addColumn<QString>("error"); // a part of the refusal

    using G = QList<int>;
    // C4 in a script is player C's button 4, which the report writes as C8. The gaps stay as
    // written, each counted from the press before, and are not added up here.
    QTest::newRow("three players")
        << "A1 @0 ms, C4 @1 ms, B2 @1 ms" << QByteArray("A1C8B2") << G{0, 1, 1} << QString();
    QTest::newRow("every button, a release")
        << "A1 @5 ms, A2 @5 ms, A3 @5 ms, A4 @5 ms, A0 @5 ms" << QByteArray("A1A2A4A8A0")
        << G{5, 5, 5, 5, 5} << QString();
    // A press without a gap gets 0 ms, so it goes out together with the one before it.
    QTest::newRow("no gaps, lower case")
        << "a1,b2, f4" << QByteArray("A1B2F8") << G{0, 0, 0} << QString();
    // Blanks, tabs and line breaks around the parts do not matter, and "@7" without a unit is read
    // as milliseconds too.
    QTest::newRow("loose spacing")
        << " A3@5ms ,B4 @ 20 ms\n,\tC1 @7" << QByteArray("A4B8C1") << G{5, 20, 7} << QString();
    // The limit itself is still allowed; 600001 in the refused rows below is the first value past
    // it.
    QTest::newRow("longest gap") << "D2 @600000 ms" << QByteArray("D2") << G{600000} << QString();
    QTest::newRow("a player twice")
        << "E1 @0 ms, E2 @3 ms" << QByteArray("E1E2") << G{0, 3} << QString();

    // Leaves the reports empty, which is the sign by which scripts() expects a refusal, and the
    // gaps go unused.
    auto refused = [](const char *name, const QString &text, const QString &error) {
        QTest::newRow(name) << text << QByteArray() << G{} << error;
    };
    refused("empty", "", "the script has no presses");
    refused("blanks", " \n ", "the script has no presses");
    refused("player G", "A1, G1 @2 ms",
            "press 2 (\"G1 @2 ms\"): a press begins with a player "
            "letter A to F, not \"G\"");
    refused("button first", "1A", "a player letter A to F, not \"1\"");
    refused("no button", "A", "press 1 (\"A\"): the player's letter has no button after it");
    refused("no button before the gap", "B @5 ms", "has no button after it");
    refused("button 5", "A5 @0 ms", "the button is one of 1 to 4 (or 0 for released), not \"5\"");
    // An 8 is right in a report but not in a script, where the same button is written as 4.
    refused("board digit", "C8", "not \"8\"");
    refused("two digits", "A12", "not \"12\"");
    refused("glued text", "A1x @2 ms", "\"x @2 ms\" follows the button");
    refused("gap without @", "A1 5 ms", "the gap is written \"@N ms\", not \"5 ms\"");
    refused("gap not a number", "A1 @x ms", "the gap \"@x ms\" has no whole number");
    refused("negative gap", "A1 @-5 ms", "no whole number of milliseconds");
    refused("seconds", "A1 @2 s", "the gap is counted in milliseconds, \"ms\", not \"s\"");
    refused("too long", "A1 @600001 ms", "the gap is longer than 600000 ms (10 minutes)");
    // This number does not fit into 64 bits. It has to end in the same refusal as 600001 and must
    // not wrap round to a short gap.
    refused("far too long", "A1 @99999999999999999999 ms", "longer than 600000 ms");
    refused("comma missing", "A1 @1 ms C4 @2 ms",
            "press 1 (\"A1 @1 ms C4 @2 ms\"): \"C4 @2 ms\" follows the gap; presses are "
            "separated by commas");
    // An empty piece between commas counts as a press of its own, so the number in the message
    // leads to the spot: in "A1,,B2" it is press 2.
    refused("two commas", "A1,,B2", "press 2 is empty");
    refused("comma at the end", "A1, B2,", "press 3 is empty");
    refused("comma at the start", ",A1", "press 1 is empty");
}

void TestBoardSim::scripts()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, reports);
    QFETCH(QList<int>, gaps);
    QFETCH(QString, error);

    // The output starts with a press in it. That shows whether a refused parse leaves it alone,
    // and whether a good one replaces the old content instead of adding to it.
    const PressScript before = {{'F', '8', milliseconds(9)}};
    PressScript script = before;
    std::string why;
    const bool ok = parseScript(text.toStdString(), script, why);
    if (reports.isEmpty()) {
        QVERIFY(!ok);
        QVERIFY2(QString::fromStdString(why).contains(error), why.c_str());
        // A refused script changes nothing.
        QCOMPARE(reportsOf(script), reportsOf(before));
        QCOMPARE(gapsOf(script), gapsOf(before));
        return;
    }
    QVERIFY2(ok, why.c_str());
    QCOMPARE(reportsOf(script), reports);
    QCOMPARE(gapsOf(script), gaps);
    // Written back in its own form, it reads the same.
    PressScript again;
    QVERIFY(parseScript(scriptText(script), again, why));
    QCOMPARE(reportsOf(again), reports);
    QCOMPARE(gapsOf(again), gaps);
}

void TestBoardSim::schedule_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QList<int>>("moments");    // when the player is asked, ms from the start
    QTest::addColumn<QStringList>("handedOut"); // what it hands out then
    QTest::addColumn<QList<int>>("nextDue");    // then, ms from the start; -1 when over

    // The gaps 0, 10, 0 and 25 add up to the due moments 0, 10, 10 and 35 ms. C4 and B2 fall due
    // together and come out as one string, C8B2. In the late row they are taken at 30 ms, and D3
    // is still due at 35, not at 30 + 25 = 55.
    const QString script = "A1 @0 ms, C4 @10 ms, B2 @0 ms, D3 @25 ms";
    QTest::newRow("on time") << script << QList<int>{0, 9, 10, 34, 35}
                             << QStringList{"A1", "", "C8B2", "", "D4"}
                             << QList<int>{10, 10, 35, 35, -1};
    // A press handed out late does not push the later ones back.
    QTest::newRow("late") << script << QList<int>{3, 30, 36} << QStringList{"A1", "C8B2", "D4"}
                          << QList<int>{10, 35, -1};
    QTest::newRow("all at once") << script << QList<int>{100} << QStringList{"A1C8B2D4"}
                                 << QList<int>{-1};
    // The first gap counts from the start of the play: nothing at 19 ms, F8 at 20 ms.
    QTest::newRow("first gap") << "F4 @20 ms" << QList<int>{19, 20} << QStringList{"", "F8"}
                               << QList<int>{20, -1};
}

void TestBoardSim::schedule()
{
    QFETCH(QString, script);
    QFETCH(QList<int>, moments);
    QFETCH(QStringList, handedOut);
    QFETCH(QList<int>, nextDue);

    PressScript presses;
    std::string why;
    QVERIFY2(parseScript(script.toStdString(), presses, why), why.c_str());
    ScriptPlayer player(presses);
    QVERIFY(!player.isPlaying());
    const auto start = ScriptPlayer::Clock::now();
    // Before playAt nothing is due, however late the moment asked for, and the asking must not use
    // up a press: the rows still expect the first one afterwards.
    QCOMPARE(QString::fromStdString(player.takeDue(start + milliseconds(1000))), QString());
    player.playAt(start);
    for (int k = 0; k < moments.size(); ++k) {
        QCOMPARE(QString::fromStdString(player.takeDue(start + milliseconds(moments.at(k)))),
                 handedOut.at(k));
        // The call that hands out the last press also ends the play, so nextDue is asked for only
        // while something is left.
        QCOMPARE(player.isPlaying(), nextDue.at(k) >= 0);
        if (nextDue.at(k) >= 0)
            QCOMPARE(player.nextDue(), start + milliseconds(nextDue.at(k)));
    }
}

void TestBoardSim::autoPlay_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<QList<int>>("at");        // ms from the first command
    QTest::addColumn<QList<int>>("responses"); // ScriptPlayer::Response, each command
    // Checked once, after the row's last command.
    QTest::addColumn<int>("nextDue");          // ms from the first command; -1 when not playing

    using R = ScriptPlayer::Response;
    const int none = int(R::None);
    const int scheduled = int(R::Scheduled);
    const int givenUp = int(R::GivenUp);
    const QString script = "A1 @0 ms, B2 @5 ms";
    QTest::newRow("start of game")
        << script << QStringList{"44"} << QList<int>{0} << QList<int>{scheduled} << 100;
    QTest::newRow("correct answer")
        << script << QStringList{"22"} << QList<int>{0} << QList<int>{scheduled} << 100;
    QTest::newRow("wrong answer") << script << QStringList{"11"} << QList<int>{0}
                                  << QList<int>{scheduled} << 100;
    // The 22 at 150 ms replaces the earlier plan, so the first press is due at 150 + 100 = 250 ms
    // and no longer at 100.
    QTest::newRow("a later signal starts again")
        << script << QStringList{"44", "00", "22"} << QList<int>{0, 100, 150}
        << QList<int>{scheduled, none, scheduled} << 250;
    // This test does not call takeDue, so the play due at 100 ms is still waiting at 3000 ms when
    // 33 gives it up. The 00 in between has not cancelled it.
    QTest::newRow("the end gives a waiting play up")
        << script << QStringList{"22", "00", "33"} << QList<int>{0, 100, 3000}
        << QList<int>{scheduled, none, givenUp} << -1;
    QTest::newRow("the end without a play")
        << script << QStringList{"33"} << QList<int>{0} << QList<int>{none} << -1;
    QTest::newRow("other commands") << script << QStringList{"00", "9\x01", "12"}
                                    << QList<int>{0, 1, 2} << QList<int>{none, none, none} << -1;
    QTest::newRow("no script") << QString() << QStringList{"44"} << QList<int>{0}
                               << QList<int>{none} << -1;
}

void TestBoardSim::autoPlay()
{
    QFETCH(QString, script);
    QFETCH(QStringList, commands);
    QFETCH(QList<int>, at);
    QFETCH(QList<int>, responses);
    QFETCH(int, nextDue);

    PressScript presses;
    std::string why;
    // parseScript refuses an empty text, so the "no script" row skips it and gives the player an
    // empty list.
    if (!script.isEmpty())
        QVERIFY2(parseScript(script.toStdString(), presses, why), why.c_str());
    ScriptPlayer player(presses);
    const auto start = ScriptPlayer::Clock::now();
    // The nextDue column is built on this figure: the moment of the command, plus 100, plus the
    // script's first gap of 0.
    const milliseconds delay(100);
    for (int k = 0; k < commands.size(); ++k) {
        const auto response = player.commandArrived(commands.at(k).toLatin1().toStdString(),
                                                    start + milliseconds(at.at(k)), delay);
        QCOMPARE(int(response), responses.at(k));
    }
    QCOMPARE(player.isPlaying(), nextDue >= 0);
    if (nextDue >= 0)
        QCOMPARE(player.nextDue(), start + milliseconds(nextDue));
}

void TestBoardSim::refusals_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");

    QTest::newRow("bad script") << QStringList{"--script", "A1 @1 ms C4"}
                                << "boardsim: bad script: press 1 (\"A1 @1 ms C4\")";
    QTest::newRow("bad script after =")
        << QStringList{"--script=H2"} << "bad script: press 1 (\"H2\")";
    QTest::newRow("auto without a script")
        << QStringList{"--auto", "4000"} << "--auto plays a script: give it with --script";
    QTest::newRow("auto not a number") << QStringList{"--script", "A1", "--auto", "soon"}
                                       << "--auto takes the milliseconds to wait, 0 to 600000, "
                                          "not \"soon\"";
    QTest::newRow("script without its value")
        << QStringList{"--script"} << "--script needs a value";
    QTest::newRow("unknown option") << QStringList{"--fast"} << "unknown option --fast";
    QTest::newRow("two links") << QStringList{"a", "b"} << "one link at most";
}

void TestBoardSim::refusals()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);

    QTemporaryDir dir;
    QProcess sim;
    // Relative link names such as "a" would be created in this directory, so finding it empty at
    // the end shows that no link was made.
    sim.setWorkingDirectory(dir.path());
    sim.start(QStringLiteral(BOARDSIM_PATH), arguments);
    QVERIFY(sim.waitForStarted());
    sim.closeWriteChannel();
    QVERIFY(sim.waitForFinished(10000));
    // The exit code means something only after a normal exit, so this is checked before it.
    QCOMPARE(sim.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sim.exitCode(), 2);
    const QString said = QString::fromUtf8(sim.readAllStandardError());
    QVERIFY2(said.contains(error), qPrintable(said));
    QVERIFY2(said.contains("Usage: "), qPrintable(said));
    // Refused before any pseudo terminal or link was made.
    QVERIFY(sim.readAllStandardOutput().isEmpty());
    QVERIFY(QDir(dir.path()).isEmpty());
}

void TestBoardSim::playedOnTheLine_data()
{
    QTest::addColumn<QByteArray>("trigger"); // "p": the key; otherwise the station's command
    QTest::addColumn<int>("delay");

    QTest::newRow("the key p") << QByteArray("p") << 0;
    QTest::newRow("after the start command") << QByteArray("44") << 200;
    QTest::newRow("after a correct answer") << QByteArray("22") << 200;
}

// The program on its pseudo terminal: the station's end gets the script's
// reports in its order, each no sooner than its gaps say (counted from the
// trigger), and not much later either.
void TestBoardSim::playedOnTheLine()
{
    QFETCH(QByteArray, trigger);
    QFETCH(int, delay);

    const QString script = "A1 @0 ms, C4 @300 ms, B2 @0 ms, D3 @400 ms";
    const QByteArray expected = "A1C8B2D4";
    // The gaps added up: 0, 0 + 300, 300 + 0, 300 + 400. The delay comes on top, so with 200 the
    // presses are due at 200, 500, 500 and 900 ms.
    const QList<int> offsets = {0, 300, 300, 700};
    // Far less than a gap: a gap left out or counted twice shows.
    const qint64 slackMsecs = 250;

    QTemporaryDir dir;
    const QString link = dir.filePath("board");
    QStringList arguments = {"--script", script};
    if (trigger != "p")
        arguments << "--auto" << QString::number(delay);
    arguments << link;
    // Declared after the directory and before the guard, so on leaving the test the simulator is
    // stopped first and its directory removed last.
    QProcess sim;
    // A failed check leaves no simulator behind.
    const auto stop = qScopeGuard([&sim] {
        if (sim.state() != QProcess::NotRunning) {
            sim.kill();
            sim.waitForFinished();
        }
    });
    // Both output streams end up in one text, which the checks below show when they fail.
    sim.setProcessChannelMode(QProcess::MergedChannels);
    sim.start(QStringLiteral(BOARDSIM_PATH), arguments);
    QVERIFY(sim.waitForStarted());
    // Ready once it has shown its script.
    QByteArray said;
    // The condition is evaluated again and again, so the output is added up and not replaced. It
    // also ends when the program exits, which the next check turns into a failure with the
    // program's own words.
    QTRY_VERIFY((said += sim.readAll()).contains("Script: ") ||
                sim.state() == QProcess::NotRunning);
    QVERIFY2(sim.state() == QProcess::Running, said.constData());
    QVERIFY(QFileInfo(link).isSymLink());

    // O_NOCTTY keeps the terminal from becoming the test's controlling terminal, and O_NONBLOCK
    // keeps a read from hanging when no bytes are there.
    const int fd = ::open(QFile::encodeName(link).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(fd >= 0);
    // Raw mode is needed because the reports contain no line end: a terminal in line mode would
    // hold them back, and with echo on it would send them back to the simulator.
    termios t{};
    ::tcgetattr(fd, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(fd, TCSANOW, &t);

    // Started before the trigger goes out. Started after it, the clock could make a press that
    // came on time look early, and the lower bound below has no slack.
    QElapsedTimer clock;
    clock.start();
    if (trigger == "p") {
        sim.write(trigger);
        // The key is only buffered until it is flushed, and the loop below runs no event loop that
        // would do it.
        QVERIFY(sim.waitForBytesWritten());
    } else {
        QCOMPARE(::write(fd, trigger.constData(), size_t(trigger.size())), trigger.size());
    }

    // Each press arrives with the read that completes its two bytes.
    QByteArray received;
    QList<qint64> arrivals;
    // Ends with all eight bytes or after 10 seconds; poll waits at most 50 ms, so the time limit
    // is looked at even when nothing arrives.
    while (received.size() < expected.size() && clock.elapsed() < 10000) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        char buf[64];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        // Taken once per read, so two reports that come in together, such as C8 and B2, get the
        // same arrival time.
        const qint64 at = clock.elapsed();
        for (ssize_t i = 0; i < n; ++i) {
            received += buf[i];
            if (received.size() % 2 == 0)
                arrivals << at;
        }
    }
    ::close(fd);
    // A request to end, not a kill: the program must get the chance to remove its link, which is
    // checked at the end.
    sim.terminate();
    QVERIFY(sim.waitForFinished(5000));
    said += sim.readAll();

    // Must come before the loop: eight matching bytes mean four arrivals, one for each offset, so
    // at(k) stays in range.
    QVERIFY2(received == expected, said.constData());
    for (int k = 0; k < offsets.size(); ++k) {
        const qint64 due = delay + offsets.at(k);
        QVERIFY2(arrivals.at(k) >= due && arrivals.at(k) <= due + slackMsecs,
                 qPrintable(QStringLiteral("press %1 came at %2 ms, due at %3 ms")
                                .arg(k + 1)
                                .arg(arrivals.at(k))
                                .arg(due)));
    }
    // These texts are the same in every row. With a delay of 200 ms D4 is due at 900 ms on the
    // test's clock, yet the program logs +700, as its count leaves the delay out.
    QVERIFY2(said.contains("sent A1 (script, +0 ms)"), said.constData());
    QVERIFY2(said.contains("sent D4 (script, +700 ms)"), said.constData());
    // Gone with the simulator.
    QVERIFY(!QFileInfo(link).isSymLink());
}

// Runs on a QCoreApplication, which gives QProcess and QTRY_VERIFY their events without needing a
// display.
QTEST_GUILESS_MAIN(TestBoardSim)
#include "tst_boardsim.moc"
