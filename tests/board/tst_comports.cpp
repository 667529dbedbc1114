#include "app/pages/boardpanel.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "board/boardlink.h"
#include "tests/app/formtesting.h"

#include "compair.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QSerialPort>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <windows.h>

// The board on the serial ports of Windows: the names the start-up search
// tries and lists, the link's commands and the board's presses through a
// COM port, and the time limit of a send to a board that stopped reading.
// The boards are pairs of ports on COM3 and COM12 (the board's ends on COM23
// and COM32); every other port of COM1 to COM20 is missing.
class TestComPorts : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ComPair> m_three, m_twelve;
    std::unique_ptr<BoardLink> m_link;
    OwnWorkingFolder m_folder;

    static QStringList lines(const QSignalSpy &spy)
    {
        QStringList out;
        for (const QList<QVariant> &args : spy)
            out << args.at(0).toString();
        return out;
    }

    // The line's settings as the system has them.
    static DCB lineSettings(const SerialLine &line)
    {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        GetCommState(reinterpret_cast<HANDLE>(quintptr(line.handle())), &dcb);
        return dcb;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (qEnvironmentVariableIsEmpty("BZUK_COM_PAIRS"))
            QSKIP("no boards on COM ports were given (tests/wine/boards.sh gives them)");
        QVERIFY(m_folder.isValid());
    }
    void init()
    {
        m_three = std::make_unique<ComPair>(0);
        m_twelve = std::make_unique<ComPair>(1);
        QVERIFY2(m_three->ok(), qPrintable(m_three->problem()));
        QVERIFY2(m_twelve->ok(), qPrintable(m_twelve->problem()));
        QCOMPARE(m_three->stationPath(), QStringLiteral("COM3"));
        QCOMPARE(m_twelve->stationPath(), QStringLiteral("COM12"));
        m_link = std::make_unique<BoardLink>();
        m_link->init(nullptr);
    }
    void cleanup()
    {
        m_link.reset();
        m_three.reset();
        m_twelve.reset();
    }

    void searchListsThePortsThatOpen();
    void commandsAndPressesGoThrough();
    void pressArrivesWithoutAPoll();
    void everyPressAfterAFullQueue();
    void sendToAStalledBoardEndsAtItsLimit();
    void boardLostWhileWaitingComesBack();
};

// The start-up search tries COM1 to COM20 and lists those that open, in
// order; a missing port fails at once, so the search is quick.
void TestComPorts::searchListsThePortsThatOpen()
{
    TbForm form(1.0);
    form.InitTimer->stop();
    QVERIFY(form.toolsPage()->board()->PortCandidates.isEmpty());
    QElapsedTimer took;
    took.start();
    form.InitTimerTimer(form.InitTimer);
    qInfo("the search of COM1 to COM20 took %lld ms", took.elapsed());
    QVERIFY2(took.elapsed() < 10000, qPrintable(QString::number(took.elapsed())));

    QCOMPARE(form.toolsPage()->StatusText->toPlainText().section(QLatin1Char('\n'), 0, 0),
             QStringLiteral("Nájdene 2 spojenia."));
    QCOMPARE(ComboEntries(form.toolsPage()->board()->ComSelector), QStringList({"COM3", "COM12"}));
    QCOMPARE(form.toolsPage()->board()->ComSelector->currentText(), QStringLiteral("COM3"));
    // The search leaves the ports closed.
    QVERIFY(!BoardLink::instance().isConnected());
    QVERIFY(BoardLink::canOpen(QStringLiteral("COM12")));
}

// The link opens COM12 and says so with its handle; the board gets the
// commands byte for byte, and its presses come back through the poll.
void TestComPorts::commandsAndPressesGoThrough()
{
    QSignalSpy log(m_link.get(), &BoardLink::logLine);
    QVERIFY(m_link->connectTo(QStringLiteral("COM12")));
    const SerialLine &line = m_link->line();
    const QString handle = QStringLiteral("%1").arg(line.handle(), 8, 16, QLatin1Char('0'));
    QCOMPARE(lines(log),
             QStringList{QStringLiteral("Pripojeny na port: COM12 [%1h].").arg(handle.toUpper())});
    const DCB dcb = lineSettings(line);
    QCOMPARE(dcb.BaudRate, DWORD(9600));
    QCOMPARE(dcb.ByteSize, BYTE(8));
    QCOMPARE(dcb.Parity, BYTE(NOPARITY));
    QCOMPARE(dcb.StopBits, BYTE(ONESTOPBIT));
    QCOMPARE(dcb.fOutxCtsFlow, DWORD(FALSE));
    QCOMPARE(dcb.fOutX, DWORD(FALSE));

    // The longer one goes out in pieces of the link's buffer.
    const QByteArray longer(600, 'z');
    for (const QByteArray &command : {QByteArray("11"), QByteArray("22"), QByteArray("33"),
                                      QByteArray("44"), QByteArray("00"), longer})
        m_link->send(command);
    const QByteArray wire = "1122334400" + longer;
    QTRY_COMPARE_WITH_TIMEOUT(m_twelve->received.size(), wire.size(), 10000);
    QCOMPARE(m_twelve->received, wire);
    QVERIFY(m_three->received.isEmpty());

    QSignalSpy pressed(m_link.get(), &BoardLink::pressed);
    for (const QByteArray &press : {QByteArray("A2"), QByteArray("B8")}) {
        const qsizetype before = pressed.size();
        QVERIFY(m_twelve->send(press));
        QTRY_VERIFY2_WITH_TIMEOUT(pressed.size() > before, press.constData(), 10000);
        QVERIFY(m_link->query());
    }
    QCOMPARE(pressed.size(), 2);
    QCOMPARE(m_link->player(1), quint8(2));
    QCOMPARE(m_link->player(2), quint8(4));
    QCOMPARE(log.size(), 1); // the connect line only
}

// A press is taken when it arrives, press after press, with no poll of the
// window: the line looks at the driver's queue by itself. How long each
// press took from the board's write to its signal is printed.
void TestComPorts::pressArrivesWithoutAPoll()
{
    QVERIFY(m_link->connectTo(QStringLiteral("COM3")));
    QSignalSpy pressed(m_link.get(), &BoardLink::pressed);
    QElapsedTimer clock;
    qint64 came = -1;
    QObject receiver;
    connect(m_link.get(), &BoardLink::pressed, &receiver, [&] { came = clock.elapsed(); });
    QList<qint64> took;
    for (int press = 1; press <= 20; ++press) {
        came = -1;
        clock.start();
        QVERIFY(m_three->send("C1"));
        // An event loop of its own: a wait that sleeps between its looks
        // would hold the line's looks back.
        QVERIFY(pressed.wait(10000));
        took << came;
        QCOMPARE(pressed.size(), press);
        QCOMPARE(pressed.last().mid(0, 2), (QList<QVariant>{3, 1}));
        QVERIFY(m_link->query());
        QCOMPARE(m_link->player(3), quint8(1));
        QCOMPARE(QByteArray(m_link->state().buffer, m_link->state().bufferBytes), QByteArray("C1"));
    }
    std::sort(took.begin(), took.end());
    qInfo("board's write -> pressed(), 20 presses: min %lld, median %lld, max %lld ms",
          took.first(), took.at(took.size() / 2), took.last());
}

// More than the line's queue holds comes in at once: the line takes its
// queue's worth, the rest from the driver once the queue has room again,
// and every press comes, in order.
void TestComPorts::everyPressAfterAFullQueue()
{
    QVERIFY(m_link->connectTo(QStringLiteral("COM3")));
    QByteArray got;
    QObject receiver;
    connect(m_link.get(), &BoardLink::pressed, &receiver, [&](int player, int button, qint64) {
        got += char('A' + player - 1);
        got += "1248"[button - 1];
    });
    const QByteArray sent = QByteArray("A1B2").repeated(1000);
    QVERIFY(m_three->send(sent));
    QTRY_COMPARE_WITH_TIMEOUT(got.size(), sent.size(), 20000);
    QCOMPARE(got, sent);
    QCOMPARE(m_link->player(1), quint8(1));
    QCOMPARE(m_link->player(2), quint8(2));
}

// A board that stops reading holds the station's bytes in the line: the
// send ends at its time limit and says so; what is still queued is dropped,
// and the next command goes out once the board reads again.
void TestComPorts::sendToAStalledBoardEndsAtItsLimit()
{
    m_link->setWriteTimeout(300);
    QSignalSpy log(m_link.get(), &BoardLink::logLine);
    QVERIFY(m_link->connectTo(QStringLiteral("COM3")));
    log.clear();
    m_three->stopReading();

    QElapsedTimer took;
    took.start();
    m_link->send(QByteArray(256 << 10, 'x'));
    const qint64 sendMs = took.elapsed();
    qInfo("the send gave up after %lld ms", sendMs);
    QCOMPARE(lines(log), QStringList{"Údaje sa nepodarilo odoslať na port COM3: zariadenie ich "
                                     "neprevzalo do 0.3 s."});
    QVERIFY2(sendMs >= 250 && sendMs < 3000, qPrintable(QString::number(sendMs)));
    QVERIFY(m_link->isConnected());
    QVERIFY(m_link->line().isOpen());

    // What was still queued was dropped; the board reads again.
    log.clear();
    m_three->startReading();
    m_link->send("33");
    QTRY_VERIFY_WITH_TIMEOUT(m_three->received.endsWith("33"), 10000);
    QVERIFY(m_three->received.size() < (256 << 10) + 2);
    QCOMPARE(m_three->received.count('x'), m_three->received.size() - 2);
    QCOMPARE(lines(log), QStringList{});
}

// The board's adapter is pulled out while the station waits for a press,
// with nothing sent: the station notices it by itself and says so, and
// once the board is back it says so too and takes the next press.
void TestComPorts::boardLostWhileWaitingComesBack()
{
    const QString ports = QStringLiteral("Z:") + QString::fromLocal8Bit(qgetenv("BZUK_WINE_PORTS"));
    if (ports.size() <= 2)
        QSKIP("the ports' folder is not known (tests/wine/run.sh gives it)");
    const auto ask = [&](const char *what) {
        QFile request(ports + QLatin1Char('/') + QLatin1String(what));
        QVERIFY(request.open(QIODevice::WriteOnly));
        request.close();
        QTRY_VERIFY_WITH_TIMEOUT(!request.exists(), 10000);
    };
    QSignalSpy log(m_link.get(), &BoardLink::logLine);
    QSignalSpy lost(m_link.get(), &BoardLink::deviceLostChanged);
    m_link->setRetryInterval(100);
    QVERIFY(m_link->connectTo(QStringLiteral("COM12")));
    log.clear();

    m_twelve.reset();
    ask("unplug-com12");
    QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, 10000);
    QVERIFY(m_link->deviceLost());
    QVERIFY(m_link->isConnected());
    QCOMPARE(lines(log),
             QStringList{"Zariadenie na porte COM12 je odpojené, čaká sa na jeho návrat."});

    ask("replug-com12");
    QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 2, 10000);
    QVERIFY(!m_link->deviceLost());
    QCOMPARE(lines(log).last(),
             QStringLiteral("Zariadenie na porte COM12 je späť, spojenie obnovené."));
    m_twelve = std::make_unique<ComPair>(1);
    QVERIFY2(m_twelve->ok(), qPrintable(m_twelve->problem()));
    QSignalSpy pressed(m_link.get(), &BoardLink::pressed);
    QVERIFY(m_twelve->send("D4"));
    QTRY_VERIFY_WITH_TIMEOUT(pressed.size() == 1, 10000);
    QCOMPARE(m_link->player(4), quint8(3));
    QCOMPARE(lines(log).size(), 2);
}

QTEST_MAIN(TestComPorts)
#include "tst_comports.moc"
