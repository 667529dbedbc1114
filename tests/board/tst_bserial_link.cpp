#include "board/bserial.h"

#include "linkport.h"
#include "ptypair.h"
#include "tests/trywait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

#include <memory>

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

    static QString connectedLine(const QString &name, qint64 handle)
    {
        return QStringLiteral("Pripojeny na port: %1 [%2h].")
            .arg(name, QStringLiteral("%1").arg(handle, 8, 16, QLatin1Char('0')).toUpper());
    }

    // The port's and the driver's settings are the board's: 9600 baud, 8N1,
    // no flow control, and no error left behind by the modem lines that a
    // pseudo terminal lacks.
    static void verifyBoardLine(const QSerialPort *port)
    {
        QCOMPARE(port->openMode(), QIODevice::ReadWrite);
        QCOMPARE(port->baudRate(), 9600);
        QCOMPARE(port->dataBits(), QSerialPort::Data8);
        QCOMPARE(port->parity(), QSerialPort::NoParity);
        QCOMPARE(port->stopBits(), QSerialPort::OneStop);
        QCOMPARE(port->flowControl(), QSerialPort::NoFlowControl);
        QCOMPARE(port->error(), QSerialPort::NoError);

        termios t{};
        QVERIFY(::tcgetattr(int(port->handle()), &t) == 0);
        QCOMPARE(::cfgetospeed(&t), speed_t(B9600));
        QCOMPARE(::cfgetispeed(&t), speed_t(B9600));
        QCOMPARE(t.c_cflag & CSIZE, tcflag_t(CS8));
        QCOMPARE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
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
    void pollLatchesReport();
    void pollTakesAtMost256Bytes();
    void pollKeepsLetterAcrossReads();
    void connectLeavesLatchedValues();
    void readQueueIsBounded();
    void sendWhileReadQueueIsFull();
    void resetDropsWhatCameBefore_data();
    void resetDropsWhatCameBefore();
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
    const QSerialPort *port = linkPort();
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

void TestBserialLink::pollLatchesReport()
{
    QVERIFY(!bAvrBrdQuery()); // not connected yet
    QVERIFY(sConnect(pty->stationPath()));
    QVERIFY(pty->send("A2"));
    bool got = false;
    TRY_VERIFY(got || (got = bAvrBrdQuery()));
    QCOMPARE(sPlayer1, quint8(2));
    QCOMPARE(sPlayer, 'A');
    // Nothing more has come.
    QVERIFY(!bAvrBrdQuery());
    QCOMPARE(sRdBufP, 0);
    QCOMPARE(sPlayer1, quint8(2));
}

void TestBserialLink::pollTakesAtMost256Bytes()
{
    QVERIFY(sConnect(pty->stationPath()));
    const QSerialPort *port = linkPort();
    // The letter is the last byte of the first read, its digit the first
    // byte of the second.
    const QByteArray bytes = QByteArray(255, 'x') + "A1" + QByteArray(43, 'y');
    QCOMPARE(bytes.size(), 300);
    QVERIFY(pty->send(bytes));
    TRY_COMPARE(port->bytesAvailable(), qint64(300));

    QVERIFY(!bAvrBrdQuery());
    QCOMPARE(sRdBufP, 256);
    QCOMPARE(QByteArray(sRdBuf, 256), bytes.left(256));
    QCOMPARE(sPlayer, 'A');
    QCOMPARE(sPlayer1, quint8(0));

    QVERIFY(bAvrBrdQuery());
    QCOMPARE(sRdBufP, 44);
    QCOMPARE(QByteArray(sRdBuf, 44), bytes.mid(256));
    QCOMPARE(sPlayer1, quint8(1));

    QVERIFY(!bAvrBrdQuery());
    QCOMPARE(sRdBufP, 0);
}

void TestBserialLink::pollKeepsLetterAcrossReads()
{
    QVERIFY(sConnect(pty->stationPath()));
    QVERIFY(pty->send("F"));
    TRY_COMPARE((bAvrBrdQuery(), sPlayer), 'F');
    QCOMPARE(sPlayer6, quint8(0));
    QVERIFY(pty->send("8"));
    bool got = false;
    TRY_VERIFY(got || (got = bAvrBrdQuery()));
    QCOMPARE(sPlayer6, quint8(4));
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

// A board floods the port while nothing polls. The station takes in 2048
// bytes and holds the rest back in the driver and the board's own queues,
// so its memory stays flat; polls then get every byte, in order.
void TestBserialLink::readQueueIsBounded()
{
    QVERIFY(sConnect(pty->stationPath()));
    const QSerialPort *port = linkPort();
    constexpr qint64 Offered = 8 << 20;
    const qint64 sent = pty->flood("A1B2", Offered);
    qInfo("the line took %lld bytes of the flood", sent);
    QVERIFY2(sent < Offered / 8, qPrintable(QString::number(sent)));
    TRY_COMPARE(port->bytesAvailable(), qint64(2048));

    QByteArray got;
    for (QDeadlineTimer deadline(30000); got.size() < sent && !deadline.hasExpired();) {
        bAvrBrdQuery();
        if (sRdBufP > 0)
            got += QByteArray(sRdBuf, sRdBufP);
        else
            QTest::qWait(1);
    }
    QCOMPARE(got.size(), sent);
    QVERIFY(got.startsWith("A1B2A1B2"));
    QCOMPARE(got.count("A1B2"), sent / 4);
    QCOMPARE(sPlayer1, quint8(1));
    QCOMPARE(sPlayer2, quint8(2));
}

// Commands go out while the board's reports fill the read queue: the send
// only writes, and what waits to be read stays.
void TestBserialLink::sendWhileReadQueueIsFull()
{
    QVERIFY(sConnect(pty->stationPath()));
    const QSerialPort *port = linkPort();
    QVERIFY(pty->send(QByteArray("A1").repeated(1500)));
    TRY_VERIFY(port->bytesAvailable() == 2048 && driverQueue(port) == 3000 - 2048);
    sSend("22");
    sSend("00");
    QVERIFY(cnt);
    QVERIFY(port->isOpen());
    QCOMPARE(log.size(), 1); // the connect line only
    TRY_COMPARE(pty->received, QByteArray("2200"));
    QCOMPARE(port->bytesAvailable() + driverQueue(port), qint64(3000));
}

// What came in before a reset and was never polled is dropped with the
// latched values, from the port and from the driver; a press after the
// reset is reported and taken as usual.
void TestBserialLink::resetDropsWhatCameBefore_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("a few presses") << QByteArray("A1B8A2");
    // The port's queue full, the driver holding the rest: the port had
    // stopped reading and must start again.
    QTest::newRow("a full queue") << QByteArray("A1").repeated(1500);
}

void TestBserialLink::resetDropsWhatCameBefore()
{
    QFETCH(QByteArray, before);
    QVERIFY(sConnect(pty->stationPath()));
    const QSerialPort *port = linkPort();
    QSignalSpy arrivals(&BoardLink::instance(), &BoardLink::arrived);

    QVERIFY(pty->send(before));
    const qint64 inPort = qMin<qint64>(before.size(), 2048);
    TRY_VERIFY(port->bytesAvailable() == inPort &&
               driverQueue(port) == int(before.size() - inPort));
    QVERIFY(sHasInput());
    QVERIFY(arrivals.size() > 0);

    bAvrBrdReset();
    QCOMPARE(port->bytesAvailable(), qint64(0));
    QCOMPARE(driverQueue(port), 0);
    QVERIFY(!sHasInput());
    QVERIFY(!bAvrBrdQuery());
    QCOMPARE(sPlayer1, quint8(0));
    QCOMPARE(sPlayer2, quint8(0));

    arrivals.clear();
    QVERIFY(pty->send("A4"));
    QVERIFY(arrivals.wait());
    QVERIFY(sHasInput());
    QVERIFY(bAvrBrdQuery());
    QCOMPARE(sPlayer1, quint8(3));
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
    const QSerialPort *port = linkPort();
    QVERIFY(port);
    const QString lost = QStringLiteral("Zariadenie na porte ") + name +
                         QStringLiteral(" je odpojené, čaká sa na jeho návrat.");
    const QString back = QStringLiteral("Zariadenie na porte ") + name +
                         QStringLiteral(" je späť, spojenie obnovené.");

    BoardLink::instance().setRetryInterval(FastRetryMsecs);
    for (int round = 1; round <= 2; ++round) {
        QSignalSpy errorSpy(port, &QSerialPort::errorOccurred);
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
        int errors = 0;
        for (const QList<QVariant> &e : std::as_const(errorSpy))
            errors += e.at(0).value<QSerialPort::SerialPortError>() != QSerialPort::NoError;
        qInfo("round %d: errors reported by the vanished port: %d", round, errors);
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

        QVERIFY(pty->send("A4"));
        bool got = false;
        TRY_VERIFY(got || (got = bAvrBrdQuery()));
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
