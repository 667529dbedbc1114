#include "board/boardlink.h"
#include "board/bserial.h"

#include "linkport.h"
#include "ptypair.h"
#include "tests/trywait.h"

#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// A board link of the test's own, watched through its signals, against a
// board stand-in on a pseudo-terminal pair; and the station's link behind
// the procedural face.
class TestBoardLink : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PtyPair> pty;

    static QStringList lines(const QSignalSpy &spy)
    {
        QStringList all;
        for (const QList<QVariant> &args : spy)
            all << args.at(0).toString();
        return all;
    }
    static QList<bool> flags(const QSignalSpy &spy)
    {
        QList<bool> all;
        for (const QList<QVariant> &args : spy)
            all << args.at(0).toBool();
        return all;
    }

private slots:
    void init()
    {
        pty = std::make_unique<PtyPair>();
        if (!pty->ok())
            QSKIP(qPrintable(pty->problem()));
    }
    void cleanup() { pty.reset(); }

    // The face's variables are the station link's state, not copies of it.
    void faceIsTheStationLink()
    {
        BoardLink &station = BoardLink::instance();
        QCOMPARE(&sPlayer1, &station.state().players[0]);
        QCOMPARE(&sPlayer6, &station.state().players[5]);
        QCOMPARE(&cnt, &station.state().connected);
        QCOMPARE(&sRdBuf[0], &station.state().buffer[0]);
        sPlayer4 = 3;
        QCOMPARE(station.player(4), quint8(3));
        station.setPlayer(4, 0);
        QCOMPARE(sPlayer4, quint8(0));
    }

    // Two links keep apart: a link of its own leaves the station's alone.
    void linksKeepTheirOwnState()
    {
        BoardLink own;
        bAvrBrdReset();
        QVERIFY(own.parse("B8", 2));
        QCOMPARE(own.player(2), quint8(4));
        QCOMPARE(own.state().player, 'B');
        QCOMPARE(sPlayer2, quint8(0));
        QCOMPARE(sPlayer, ' ');

        QSignalSpy ownLines(&own, &BoardLink::logLine);
        QVERIFY(own.connectTo(pty->stationPath()));
        QVERIFY(!cnt);
        own.send("22");
        TRY_COMPARE(pty->received, QByteArray("22"));
        // The station's link cannot have the port the other holds.
        QSignalSpy stationLines(&BoardLink::instance(), &BoardLink::logLine);
        QVERIFY(!BoardLink::instance().connectTo(pty->stationPath()));
        QCOMPARE(lines(stationLines),
                 QStringList{"Nepodarilo sa otvorit port: " + pty->stationPath() + "."});
        QCOMPARE(ownLines.size(), 1);
        QVERIFY(own.isConnected());
    }

    // Each change of the connection is signalled once, with its log line.
    void connectionSignals()
    {
        BoardLink link;
        QSignalSpy connected(&link, &BoardLink::connectedChanged);
        QSignalSpy log(&link, &BoardLink::logLine);

        QVERIFY(link.connectTo(pty->stationPath()));
        QVERIFY(link.connectTo(pty->stationPath()));
        QVERIFY(!link.connectTo(QStringLiteral("/nonexistent/ttyBOARD")));
        link.disconnectPort();
        QVERIFY(link.connectTo(pty->stationPath()));
        link.disconnectPort();
        link.disconnectPort();

        QCOMPARE(flags(connected), (QList<bool>{true, false, true, false, true, false}));
        const QStringList got = lines(log);
        QCOMPARE(got.size(), 7);
        QVERIFY(got.at(0).startsWith("Pripojeny na port: " + pty->stationPath() + " ["));
        QCOMPARE(got.at(1), QStringLiteral("Odpojene."));
        QVERIFY(got.at(2).startsWith("Pripojeny na port: "));
        QCOMPARE(got.mid(3, 2),
                 (QStringList{QStringLiteral("Odpojene."),
                              "Nepodarilo sa otvorit port: /nonexistent/ttyBOARD."}));
        QVERIFY(got.at(5).startsWith("Pripojeny na port: "));
        QCOMPARE(got.at(6), QStringLiteral("Odpojene."));
    }

    // The device goes away and comes back; a disconnect while it is away
    // ends the loss as well.
    void deviceLossSignals()
    {
        BoardLink link;
        link.setRetryInterval(50);
        QSignalSpy lost(&link, &BoardLink::deviceLostChanged);
        QSignalSpy connected(&link, &BoardLink::connectedChanged);
        QVERIFY(link.connectTo(pty->stationPath()));

        pty->unplug();
        QVERIFY(lost.wait());
        QCOMPARE(flags(lost), QList<bool>{true});
        QVERIFY(link.deviceLost());
        QVERIFY(link.isConnected());
        QVERIFY(pty->replug());
        TRY_COMPARE(flags(lost), (QList<bool>{true, false}));
        QVERIFY(!link.deviceLost());

        pty->unplug();
        TRY_COMPARE(lost.size(), 3);
        link.disconnectPort();
        QCOMPARE(flags(lost), (QList<bool>{true, false, true, false}));
        QCOMPARE(flags(connected), (QList<bool>{true, false}));
    }

    // A send the device does not take within the write time-out says so in
    // the log, with the port; the link stays up and the next send goes out.
    void stalledSendIsLogged()
    {
        BoardLink link;
        link.setWriteTimeout(200);
        QSignalSpy log(&link, &BoardLink::logLine);
        QVERIFY(link.connectTo(pty->stationPath()));
        log.clear();

        // The board reads nothing while the send holds the thread, so the
        // queues between the two ends fill up and stay full.
        link.send(QByteArray(4 << 20, 'z'));
        QCOMPARE(lines(log),
                 QStringList{"Údaje sa nepodarilo odoslať na port " + pty->stationPath() +
                             ": zariadenie ich neprevzalo do 0.2 s."});
        QVERIFY(link.isConnected());
        QVERIFY(!link.deviceLost());

        log.clear();
        link.send("44");
        TRY_VERIFY(pty->received.endsWith("44"));
        QCOMPARE(lines(log), QStringList{});
    }

    // The port search's probe: it tells which ports open and leaves the
    // link, and the ports, as they were.
    void probeLeavesTheLinkAlone()
    {
        PtyPair other;
        QVERIFY(other.ok());
        BoardLink link;
        QSignalSpy log(&link, &BoardLink::logLine);
        QVERIFY(link.connectTo(pty->stationPath()));

        QVERIFY(!BoardLink::canOpen(pty->stationPath())); // the link holds it
        QVERIFY(BoardLink::canOpen(other.stationPath()));
        QVERIFY(!BoardLink::canOpen(QStringLiteral("/nonexistent/ttyBOARD")));
        QVERIFY(!BoardLink::canOpen(QStringLiteral("/dev/null")));

        QCOMPARE(log.size(), 1);
        QVERIFY(link.isConnected());
        link.send("11");
        TRY_COMPARE(pty->received, QByteArray("11"));
        // The probe let go of the port it opened.
        QSerialPort after;
        after.setPortName(other.stationPath());
        QVERIFY(after.open(QIODevice::ReadWrite));
    }

    // A line nobody takes goes to the message log; a receiver takes it.
    void linesWithoutReceiver()
    {
        BoardLink link;
        QTest::ignoreMessage(QtInfoMsg, "Nepodarilo sa otvorit port: /nonexistent/y.");
        QVERIFY(!link.connectTo(QStringLiteral("/nonexistent/y")));
        QStringList sunk;
        link.init([&sunk](const QString &line) { sunk << line; });
        QVERIFY(!link.connectTo(QStringLiteral("/nonexistent/z")));
        QCOMPARE(sunk, QStringList{"Nepodarilo sa otvorit port: /nonexistent/z."});
    }
};

QTEST_GUILESS_MAIN(TestBoardLink)
#include "tst_boardlink.moc"
