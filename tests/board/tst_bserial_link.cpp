#include "board/bserial.h"

#include "linkport.h"
#include "ptypair.h"
#include "tests/trywait.h"

#include "util/clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

#include <fcntl.h>

// The link against a board stand-in on a pseudo-terminal pair.
class TestBserialLink : public QObject
{
    Q_OBJECT

private:
    // The device's return is looked for every second; tests look faster.
    static constexpr int DefaultRetryMsecs = 1000;
    static constexpr int FastRetryMsecs = 50;

    QStringList log;
    std::unique_ptr<PtyPair> pty;

    static QByteArray twoBytes(char a, char b)
    {
        const char bytes[2] = {a, b};
        return QByteArray(bytes, 2);
    }
    static long residentKiB()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLong();
        }
        return -1;
    }

    static QString connectedLine(const QString &name, qint64 handle)
    {
        return QStringLiteral("Pripojeny na port: %1 [%2h].")
            .arg(name, QStringLiteral("%1").arg(handle, 8, 16, QLatin1Char('0')).toUpper());
    }

    // The driver's settings are the board's: 9600 baud, 8N1, no flow
    // control, the receiver on.
    static void verifyBoardLine(const SerialLine *line)
    {
        QVERIFY(line->isOpen());

        termios t{};
        QVERIFY(::tcgetattr(int(line->handle()), &t) == 0);
        QCOMPARE(::cfgetospeed(&t), speed_t(B9600));
        QCOMPARE(::cfgetispeed(&t), speed_t(B9600));
        QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
        QCOMPARE(t.c_cflag & CREAD, tcflag_t(CREAD));
        QCOMPARE(t.c_iflag & (IXON | IXOFF), tcflag_t(0));
    }

private slots:
    void init();
    void cleanup();

    void connectOpensWithBoardSettings();
    void secondOpenFailsWhileHeld();
    void connectWhileConnected();
    void connectToMissingDevice_data();
    void connectToMissingDevice();
    void connectWhileConnectedToMissingDevice();
    void disconnectTwiceLogsOnce();
    void sendWritesExactBytes_data();
    void sendWritesExactBytes();
    void sendWhenNotConnected();
    void pressLatchedOnArrival();
    void piecesOfAtMost256Bytes();
    void letterKeptAcrossReads();
    void connectLeavesLatchedValues();
    void severalPlayersInOneRead();
    void pressReleasePairsLoseNothing();
    void floodThenPress();
    void sendWhileReportsArrive();
    void resetForgetsWhatCameBefore_data();
    void resetForgetsWhatCameBefore();
    void failureWhileDeviceAnswersIsNoLoss();
    void boardEndClosedWhileConnected();
    void deviceGoneAndBack();
    void noReturnAfterDisconnect_data();
    void noReturnAfterDisconnect();
    void logBeforeInitIsNotLost();
};

void TestBserialLink::init()
{
    log.clear();
    sInit([this](const QString &line) { log << line; });
    bAvrBrdReset();
    pty = std::make_unique<PtyPair>();
    if (!pty->ok())
        QSKIP(qPrintable(pty->problem()));
}

void TestBserialLink::cleanup()
{
    sDisconnect();
    BoardLink::instance().setRetryInterval(DefaultRetryMsecs);
    pty.reset();
}

void TestBserialLink::connectOpensWithBoardSettings()
{
    const QString name = pty->stationPath();
    QVERIFY(sConnect(name));
    QVERIFY(cnt);
    const SerialLine *port = linkPort();
    QVERIFY(port);
    QVERIFY(port->isOpen());
    QCOMPARE(log, QStringList{connectedLine(name, port->handle())});
    QCOMPARE(sPort, quint64(port->handle()));
    QCOMPARE(sDev, name);
    QCOMPARE(port->portName(), name);
    QCOMPARE(sSpeed, 9600);
    QCOMPARE(sBit, 8);
    QCOMPARE(sStop, 1);
    QCOMPARE(sPar, sParNone);
    verifyBoardLine(port);
}

void TestBserialLink::secondOpenFailsWhileHeld()
{
    const QString name = pty->stationPath();
    QVERIFY(sConnect(name));
    QSerialPort other;
    other.setPortName(name);
    QVERIFY(!other.open(QIODevice::ReadWrite));
    QVERIFY(!BoardLink::canOpen(name));

    // Once the link lets go, the device can be opened again.
    sDisconnect();
    QVERIFY(other.open(QIODevice::ReadWrite));
    other.close();
}

void TestBserialLink::connectWhileConnected()
{
    const QString name = pty->stationPath();
    QVERIFY(sConnect(name));
    QVERIFY(sConnect(name));
    QVERIFY(cnt);
    QCOMPARE(log.size(), 3);
    QCOMPARE(log.at(1), QStringLiteral("Odpojene."));
    QCOMPARE(log.at(2), connectedLine(name, linkPort()->handle()));

    // The new port works.
    sSend("44");
    TRY_COMPARE(pty->received, QByteArray("44"));
}

void TestBserialLink::connectToMissingDevice_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing path") << QStringLiteral("/nonexistent/ttyBOARD");
    QTest::newRow("default box text") << QStringLiteral("COM1");
    QTest::newRow("empty") << QString();
    QTest::newRow("a directory") << QStringLiteral("/tmp");
    QTest::newRow("a plain file") << QStringLiteral("/etc/hostname");
    QTest::newRow("not a terminal") << QStringLiteral("/dev/null");
    QTest::newRow("trailing blank") << QStringLiteral("/dev/null ");
}

void TestBserialLink::connectToMissingDevice()
{
    QFETCH(QString, name);
    QVERIFY(!sConnect(name));
    QVERIFY(!cnt);
    QCOMPARE(sPort, quint64(0));
    QCOMPARE(log, QStringList{QStringLiteral("Nepodarilo sa otvorit port: ") + name + "."});
}

void TestBserialLink::connectWhileConnectedToMissingDevice()
{
    QVERIFY(sConnect(pty->stationPath()));
    QVERIFY(!sConnect(QStringLiteral("/nonexistent/ttyBOARD")));
    QVERIFY(!cnt);
    QCOMPARE(log.mid(1), QStringList({QStringLiteral("Odpojene."),
                                      "Nepodarilo sa otvorit port: /nonexistent/ttyBOARD."}));
    // Nothing is open, so nothing can be sent.
    log.clear();
    sSend("11");
    QCOMPARE(log, QStringList{"Nemozno odoslat data. Rozhranie nie je pripojene."});
}

void TestBserialLink::disconnectTwiceLogsOnce()
{
    QVERIFY(sConnect(pty->stationPath()));
    log.clear();
    sDisconnect();
    sDisconnect();
    QCOMPARE(log, QStringList{QStringLiteral("Odpojene.")});
    QVERIFY(!cnt);
    QCOMPARE(sPort, quint64(0));
    QVERIFY(!linkPort()->isOpen());
}

void TestBserialLink::sendWritesExactBytes_data()
{
    QTest::addColumn<QList<QByteArray>>("commands");
    QTest::addColumn<QByteArray>("wire");
    using C = QList<QByteArray>;
    QTest::newRow("11") << C{"11"} << QByteArray("\x31\x31");
    QTest::newRow("signal then pulse end") << C{"44", "00"} << QByteArray("4400");
    QTest::newRow("all commands") << C{"11", "22", "33", "44", "00"} << QByteArray("1122334400");
    QTest::newRow("with a zero byte") << C{QByteArray("1\0002", 3)} << QByteArray("1\0002", 3);
    QTest::newRow("longer than the buffer")
        << C{QByteArray(600, 'z'), "00"} << QByteArray(600, 'z') + "00";
}

void TestBserialLink::sendWritesExactBytes()
{
    QFETCH(QList<QByteArray>, commands);
    QFETCH(QByteArray, wire);
    QVERIFY(sConnect(pty->stationPath()));
    for (const QByteArray &command : commands)
        sSend(command);
    TRY_COMPARE(pty->received.size(), wire.size());
    QCOMPARE(pty->received, wire);
    QCOMPARE(log.size(), 1); // the connect line only
    QVERIFY(sRdBufP <= 255);
}

void TestBserialLink::sendWhenNotConnected()
{
    sSend("22");
    QVERIFY(sConnect(pty->stationPath()));
    sDisconnect();
    sSend("33");
    const QString refused = QStringLiteral("Nemozno odoslat data. Rozhranie nie je pripojene.");
    QCOMPARE(log.first(), refused);
    QCOMPARE(log.last(), refused);
    QCOMPARE(log.size(), 4);
    // Give anything that was sent time to show up, then check that nothing did.
    QVERIFY(sConnect(pty->stationPath()));
    sSend("00");
    TRY_COMPARE(pty->received, QByteArray("00"));
}

// A press is read, latched and reported when it arrives; the query says
// once that a digit came.
void TestBserialLink::pressLatchedOnArrival()
{
    QVERIFY(!bAvrBrdQuery()); // not connected yet
    QVERIFY(sConnect(pty->stationPath()));
    QSignalSpy pressed(&BoardLink::instance(), &BoardLink::pressed);
    QVERIFY(pty->send("A2"));
    QVERIFY(pressed.wait());
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(pressed.at(0).at(0).toInt(), 1);
    QCOMPARE(pressed.at(0).at(1).toInt(), 2);
    QCOMPARE(sPlayer1, quint8(2));
    QCOMPARE(sPlayer, 'A');
    QCOMPARE(QByteArray(sRdBuf, sRdBufP), QByteArray("A2"));
    QVERIFY(bAvrBrdQuery());
    // Nothing more has come.
    QVERIFY(!bAvrBrdQuery());
    QVERIFY(!sHasInput());
    QCOMPARE(sPlayer1, quint8(2));
}

// What comes in is parsed in pieces of at most 256 bytes, each left in the
// transfer buffer; a letter at the end of one piece and its digit at the
// start of the next still make one press.
void TestBserialLink::piecesOfAtMost256Bytes()
{
    QVERIFY(sConnect(pty->stationPath()));
    QSignalSpy pressed(&BoardLink::instance(), &BoardLink::pressed);
    QSignalSpy arrived(&BoardLink::instance(), &BoardLink::arrived);
    const QByteArray bytes = QByteArray(255, 'x') + "A1" + QByteArray(43, 'y');
    QCOMPARE(bytes.size(), 300);
    QVERIFY(pty->send(bytes));
    QVERIFY(pressed.wait());
    TRY_VERIFY(sRdBufP > 0 && QByteArray(sRdBuf, sRdBufP).endsWith("yyy"));
    QVERIFY(sRdBufP <= 256);
    QCOMPARE(QByteArray(sRdBuf, sRdBufP), bytes.right(sRdBufP));
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(sPlayer1, quint8(1));
    QVERIFY(arrived.size() >= 1);
}

void TestBserialLink::letterKeptAcrossReads()
{
    QVERIFY(sConnect(pty->stationPath()));
    QSignalSpy pressed(&BoardLink::instance(), &BoardLink::pressed);
    QSignalSpy arrived(&BoardLink::instance(), &BoardLink::arrived);
    QVERIFY(pty->send("F"));
    QVERIFY(arrived.wait());
    QCOMPARE(sPlayer, 'F');
    QCOMPARE(pressed.size(), 0);
    QVERIFY(!bAvrBrdQuery());
    QVERIFY(pty->send("8"));
    QVERIFY(pressed.wait());
    QCOMPARE(pressed.at(0), (QList<QVariant>{6, 4, pressed.at(0).at(2)}));
    QCOMPARE(sPlayer6, quint8(4));
    QVERIFY(bAvrBrdQuery());
}

void TestBserialLink::connectLeavesLatchedValues()
{
    sPlayer3 = 2;
    sPlayer = 'C';
    fBlock = true;
    QVERIFY(sConnect(pty->stationPath()));
    sDisconnect();
    QCOMPARE(sPlayer3, quint8(2));
    QCOMPARE(sPlayer, 'C');
    QVERIFY(fBlock);
    fBlock = false;
}

// The presses of one read come in the order of their bytes, each with the
// stamp of that read, which the link takes from the station's clock once
// per read; a later read has a later stamp. The board is the kernel's own
// pseudo terminal: one write of the board is one read of the station.
void TestBserialLink::severalPlayersInOneRead()
{
    // Counts the calls: each one is a moment of its own.
    struct CountingClock : Clock
    {
        mutable std::atomic<qint64> calls{1000};
        qint64 monotonicMsecs() const override { return ++calls; }
        QDateTime localDateTime() const override { return {}; }
    } clock;
    Clock::setInstance(&clock);
    const auto clockBack = qScopeGuard([] { Clock::setInstance(nullptr); });

    const int board = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(board >= 0);
    const auto boardBack = qScopeGuard([board] { ::close(board); });
    QVERIFY(::grantpt(board) == 0 && ::unlockpt(board) == 0);
    termios raw{};
    ::tcgetattr(board, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(board, TCSANOW, &raw);
    QVERIFY(sConnect(QString::fromLocal8Bit(::ptsname(board))));

    QSignalSpy pressed(&BoardLink::instance(), &BoardLink::pressed);
    QSignalSpy released(&BoardLink::instance(), &BoardLink::released);
    for (const QByteArray &read : {QByteArray("A1C4xF8B2\r\nE0"), QByteArray("D1")}) {
        const qsizetype before = pressed.size();
        QCOMPARE(::write(board, read.constData(), size_t(read.size())), ssize_t(read.size()));
        TRY_VERIFY(pressed.size() > before);
    }
    QCOMPARE(pressed.size(), 5);
    using P = QList<QVariant>;
    const qint64 first = pressed.at(0).at(2).toLongLong();
    QCOMPARE(pressed.at(0), (P{1, 1, first}));
    QCOMPARE(pressed.at(1), (P{3, 3, first}));
    QCOMPARE(pressed.at(2), (P{6, 4, first}));
    QCOMPARE(pressed.at(3), (P{2, 2, first}));
    QCOMPARE(released.size(), 1);
    QCOMPARE(released.at(0), (P{5, first}));
    const qint64 second = pressed.at(4).at(2).toLongLong();
    QCOMPARE(pressed.at(4), (P{4, 1, second}));
    QVERIFY2(second > first, qPrintable(QStringLiteral("%1 %2").arg(first).arg(second)));
    // The face latched each of them.
    QCOMPARE(sPlayer1, quint8(1));
    QCOMPARE(sPlayer2, quint8(2));
    QCOMPARE(sPlayer3, quint8(3));
    QCOMPARE(sPlayer4, quint8(1));
    QCOMPARE(sPlayer6, quint8(4));
}

// Press and release pairs of players B to F, 0 to 4 ms apart, from a board
// that writes while the station reads: each read that finds nothing is no
// lost device, every press and every release comes, in order, and the
// stamps never go back.
void TestBserialLink::pressReleasePairsLoseNothing()
{
    QVERIFY(sConnect(pty->stationPath()));
    log.clear();
    constexpr int Pairs = 400;
    const PressReleasePairs script = pressReleasePairs(Pairs, 20240517);
    const QByteArray &expected = script.presses;

    QByteArray got;
    int releases = 0;
    qint64 lastStamp = -1;
    bool stampsInOrder = true;
    QObject receiver;
    connect(&BoardLink::instance(), &BoardLink::pressed, &receiver,
            [&](int player, int button, qint64 msecs) {
                static const char back[] = {0, '1', '2', '4', '8'};
                got += twoBytes(char('A' + player - 1), back[button]);
                stampsInOrder = stampsInOrder && msecs >= lastStamp;
                lastStamp = msecs;
            });
    connect(&BoardLink::instance(), &BoardLink::released, &receiver, [&] { ++releases; });

    bool all = false;
    {
        PacedBoard board(pty->boardEnd(), script);
        all = QTest::qWaitFor([&] { return board.done() && got.size() >= expected.size(); },
                              Pairs * 20 + 10000);
    }
    QVERIFY2(all,
             qPrintable(
                 QStringLiteral("%1 of %2 bytes of presses").arg(got.size()).arg(expected.size())));
    QCOMPARE(got, expected);
    TRY_COMPARE(releases, Pairs);
    QVERIFY(stampsInOrder);
    QCOMPARE(log, QStringList{});
    QVERIFY(!sDeviceLost());
}

// A flood of 512 KiB: the station takes it as it comes, each press in its
// order, with its memory flat; the press after the flood is taken the first
// time.
void TestBserialLink::floodThenPress()
{
    QVERIFY(sConnect(pty->stationPath()));
    log.clear();
    const long before = residentKiB();
    qint64 presses = 0;
    bool inOrder = true;
    int next = 1; // the flood's player whose press comes next: A1 B2 A1 B2 ...
    QObject receiver;
    connect(&BoardLink::instance(), &BoardLink::pressed, &receiver,
            [&](int player, int button, qint64) {
                ++presses;
                if (player == 3)
                    return; // the press after the flood
                inOrder = inOrder && player == next && button == player;
                next = 3 - next;
            });

    constexpr qint64 Flood = 512 << 10;
    const qint64 sent = pty->flood("A1B2", Flood);
    QCOMPARE(sent, Flood);
    TRY_COMPARE(presses, Flood / 2);
    QSignalSpy pressed(&BoardLink::instance(), &BoardLink::pressed);
    QVERIFY(pty->send("C4"));
    TRY_COMPARE(sPlayer3, quint8(3));
    QCOMPARE(presses, Flood / 2 + 1);
    QCOMPARE(pressed.last().mid(0, 2), (QList<QVariant>{3, 3}));
    const long grown = residentKiB() - before;
    qInfo("resident memory grew by %ld KiB", grown);
    QVERIFY2(grown < 2048, qPrintable(QString::number(grown)));
    QVERIFY(inOrder);
    QCOMPARE(log, QStringList{});
}

// Commands go out while the board's reports come in: the send only writes,
// and every report is taken all the same.
void TestBserialLink::sendWhileReportsArrive()
{
    QVERIFY(sConnect(pty->stationPath()));
    QSignalSpy pressed(&BoardLink::instance(), &BoardLink::pressed);
    QVERIFY(pty->send(QByteArray("A1").repeated(1500)));
    sSend("22");
    sSend("00");
    QVERIFY(cnt);
    QCOMPARE(log.size(), 1); // the connect line only
    TRY_COMPARE(pty->received, QByteArray("2200"));
    TRY_COMPARE(pressed.size(), 1500);
    QCOMPARE(log.size(), 1);
}

// A reset forgets the latched values and the digits no query has reported;
// a press after it is reported and taken as usual.
void TestBserialLink::resetForgetsWhatCameBefore_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("a few presses") << QByteArray("A1B8A2");
    QTest::newRow("more than the line's queue") << QByteArray("A1B8").repeated(1500);
}

void TestBserialLink::resetForgetsWhatCameBefore()
{
    QFETCH(QByteArray, before);
    QVERIFY(sConnect(pty->stationPath()));
    QSignalSpy pressed(&BoardLink::instance(), &BoardLink::pressed);

    QVERIFY(pty->send(before));
    TRY_COMPARE(pressed.size(), before.size() / 2);
    QCOMPARE(sPlayer1, quint8(before.endsWith("A2") ? 2 : 1));
    QCOMPARE(sPlayer2, quint8(4));
    QVERIFY(sHasInput());

    bAvrBrdReset();
    QVERIFY(!sHasInput());
    QVERIFY(!bAvrBrdQuery());
    QCOMPARE(sPlayer1, quint8(0));
    QCOMPARE(sPlayer2, quint8(0));

    QVERIFY(pty->send("A4"));
    QVERIFY(pressed.wait());
    QVERIFY(sHasInput());
    QVERIFY(bAvrBrdQuery());
    QCOMPARE(sPlayer1, quint8(3));
}

// The line reports a failure while its device still answers (a read that
// found nothing): no loss, no line in the log, and the next press is
// taken. Once the device is really gone, the loss is noticed as ever.
void TestBserialLink::failureWhileDeviceAnswersIsNoLoss()
{
    QVERIFY(sConnect(pty->stationPath()));
    log.clear();
    BoardLink &link = BoardLink::instance();
    link.setRetryInterval(FastRetryMsecs);
    QSignalSpy lost(&link, &BoardLink::deviceLostChanged);
    QSignalSpy pressed(&link, &BoardLink::pressed);
    auto &line = const_cast<SerialLine &>(link.line());
    for (int i = 0; i < 3; ++i)
        Q_EMIT line.failed();
    turnEventLoop(10);
    QVERIFY(!sDeviceLost());
    QVERIFY(line.isOpen());
    QVERIFY(pty->send("E8"));
    QVERIFY(pressed.wait());
    QCOMPARE(sPlayer5, quint8(4));
    QCOMPARE(log, QStringList{});
    QCOMPARE(lost.size(), 0);

    pty->unplug();
    QVERIFY(lost.wait());
    QVERIFY(sDeviceLost());
    QCOMPARE(log, QStringList{QStringLiteral("Zariadenie na porte ") + pty->stationPath() +
                              QStringLiteral(" je odpojené, čaká sa na jeho návrat.")});
}

void TestBserialLink::boardEndClosedWhileConnected()
{
    QVERIFY(sConnect(pty->stationPath()));
    pty->closeBoardEnd();
    // Whatever the closed end makes the port report has its turns of the
    // event loop between the polls.
    for (int i = 0; i < 5; ++i) {
        QVERIFY(!bAvrBrdQuery());
        turnEventLoop(10);
    }
    sSend("11"); // goes nowhere, and returns
    QVERIFY(cnt);
    QCOMPARE(log.size(), 1);
    sDisconnect();
    QCOMPARE(log.last(), QStringLiteral("Odpojene."));
    QVERIFY(!cnt);
}

// The adapter is pulled out while connected and plugged back in, twice.
// One line says it is gone, at once and without a poll or a send; the link
// stays connected with sends and polls going nowhere; the vanished port
// floods nothing. When the device is back under the same name, one line
// says so and the link goes on with the board's line settings.
void TestBserialLink::deviceGoneAndBack()
{
    const QString name = pty->stationPath();
    QVERIFY(sConnect(name));
    const SerialLine *port = linkPort();
    QVERIFY(port);
    const QString lost = QStringLiteral("Zariadenie na porte ") + name +
                         QStringLiteral(" je odpojené, čaká sa na jeho návrat.");
    const QString back = QStringLiteral("Zariadenie na porte ") + name +
                         QStringLiteral(" je späť, spojenie obnovené.");

    BoardLink::instance().setRetryInterval(FastRetryMsecs);
    for (int round = 1; round <= 2; ++round) {
        QSignalSpy failures(port, &SerialLine::failed);
        log.clear();
        pty->unplug();
        TRY_COMPARE(log, QStringList{lost});
        QVERIFY(cnt);
        QVERIFY(sDeviceLost());
        QVERIFY(!port->isOpen());
        QCOMPARE(sPort, quint64(0));
        sSend("22");
        QVERIFY(!bAvrBrdQuery());
        // A vanished port that floods does so at every turn of the event
        // loop: a hundred turns show it, if there were one.
        turnEventLoop(100);
        const qsizetype errors = failures.size();
        qInfo("round %d: failures reported by the vanished port: %lld", round,
              static_cast<long long>(errors));
        QVERIFY2(errors < 10, qPrintable(QString::number(errors)));
        QCOMPARE(log, QStringList{lost});

        QVERIFY(pty->replug());
        TRY_COMPARE(log, QStringList({lost, back}));
        QVERIFY(cnt);
        QVERIFY(!sDeviceLost());
        QVERIFY(port->isOpen());
        QCOMPARE(port->portName(), name);
        QCOMPARE(sPort, quint64(port->handle()));
        verifyBoardLine(port);
        if (QTest::currentTestFailed())
            return;

        QSignalSpy pressed(&BoardLink::instance(), &BoardLink::pressed);
        QVERIFY(pty->send("A4"));
        QVERIFY(pressed.wait());
        QVERIFY(bAvrBrdQuery());
        QCOMPARE(sPlayer1, quint8(3));
        pty->received.clear();
        sSend("44");
        TRY_COMPARE(pty->received, QByteArray("44"));
        bAvrBrdReset();
    }
}

// A disconnect, or a connect to another port, while the device is gone
// ends the tries: the device that comes back is left to whoever opens it.
void TestBserialLink::noReturnAfterDisconnect_data()
{
    QTest::addColumn<bool>("elsewhere");
    QTest::newRow("disconnect") << false;
    QTest::newRow("connect to another port") << true;
}

void TestBserialLink::noReturnAfterDisconnect()
{
    QFETCH(bool, elsewhere);
    BoardLink::instance().setRetryInterval(FastRetryMsecs);
    QVERIFY(sConnect(pty->stationPath()));
    pty->unplug();
    TRY_VERIFY(sDeviceLost() && !linkPort()->isOpen());

    PtyPair other;
    QVERIFY(other.ok());
    if (elsewhere)
        QVERIFY(sConnect(other.stationPath()));
    else
        sDisconnect();
    QVERIFY(!sDeviceLost());
    QCOMPARE(cnt, elsewhere);
    log.clear();

    QVERIFY(pty->replug());
    // Past three tries, had there been any.
    QVERIFY(countTicks(BoardLink::instance().retryInterval(), 3));
    QVERIFY(log.isEmpty());
    QSerialPort probe;
    probe.setPortName(pty->stationPath());
    QVERIFY(probe.open(QIODevice::ReadWrite));
    probe.close();

    QCOMPARE(cnt, elsewhere);
    if (elsewhere) {
        QCOMPARE(linkPort()->portName(), other.stationPath());
        sSend("11");
        TRY_COMPARE(other.received, QByteArray("11"));
    }
}

void TestBserialLink::logBeforeInitIsNotLost()
{
    sInit(nullptr);
    QTest::ignoreMessage(QtInfoMsg, "Nepodarilo sa otvorit port: /nonexistent/x.");
    QVERIFY(!sConnect(QStringLiteral("/nonexistent/x")));
    QVERIFY(log.isEmpty());
}

QTEST_GUILESS_MAIN(TestBserialLink)
#include "tst_bserial_link.moc"
