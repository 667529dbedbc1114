#include "app/pages/boardpanel.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "board/boardlink.h"
#include "tests/app/formtesting.h"

#include "compair.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QSerialPort>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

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

    // Polls until a button digit comes in, as the station's poll does.
    bool pollUntilPressed()
    {
        bool pressed = false;
        return QTest::qWaitFor([&] { return pressed || (pressed = m_link->query()); }, 10000);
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
    void everyByteAfterAFullQueue();
    void sendToAStalledBoardEndsAtItsLimit();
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
    QSerialPort again(QStringLiteral("COM12"));
    QVERIFY2(again.open(QIODevice::ReadWrite), qPrintable(again.errorString()));
}

// The link opens COM12 and says so with its handle; the board gets the
// commands byte for byte, and its presses come back through the poll.
void TestComPorts::commandsAndPressesGoThrough()
{
    QSignalSpy log(m_link.get(), &BoardLink::logLine);
    QVERIFY(m_link->connectTo(QStringLiteral("COM12")));
    const QSerialPort &port = m_link->port();
    const QString handle =
        QStringLiteral("%1").arg(quint64(quintptr(port.handle())), 8, 16, QLatin1Char('0'));
    QCOMPARE(lines(log),
             QStringList{QStringLiteral("Pripojeny na port: COM12 [%1h].").arg(handle.toUpper())});
    QCOMPARE(port.baudRate(), 9600);
    QCOMPARE(port.dataBits(), QSerialPort::Data8);
    QCOMPARE(port.parity(), QSerialPort::NoParity);
    QCOMPARE(port.stopBits(), QSerialPort::OneStop);

    // The longer one goes out in pieces of the link's buffer.
    const QByteArray longer(600, 'z');
    for (const QByteArray &command : {QByteArray("11"), QByteArray("22"), QByteArray("33"),
                                      QByteArray("44"), QByteArray("00"), longer})
        m_link->send(command);
    const QByteArray wire = "1122334400" + longer;
    QTRY_COMPARE_WITH_TIMEOUT(m_twelve->received.size(), wire.size(), 10000);
    QCOMPARE(m_twelve->received, wire);
    QVERIFY(m_three->received.isEmpty());

    for (const QByteArray &press : {QByteArray("A2"), QByteArray("B8")}) {
        QVERIFY(m_twelve->send(press));
        QVERIFY2(pollUntilPressed(), press.constData());
    }
    QCOMPARE(m_link->player(1), quint8(2));
    QCOMPARE(m_link->player(2), quint8(4));
    QCOMPARE(log.size(), 1); // the connect line only
}

// A press is taken when it arrives, not at the poll's next tick: the port
// reports it by itself, press after press.
void TestComPorts::pressArrivesWithoutAPoll()
{
    QVERIFY(m_link->connectTo(QStringLiteral("COM3")));
    QSignalSpy arrivals(m_link.get(), &BoardLink::arrived);
    // The poll the station runs from the start.
    QVERIFY(!m_link->query());
    for (int press = 1; press <= 3; ++press) {
        QVERIFY(m_three->send("C1"));
        QTRY_VERIFY_WITH_TIMEOUT(arrivals.size() >= press, 10000);
        QVERIFY(m_link->hasInput());
        QVERIFY(m_link->query());
        QCOMPARE(m_link->player(3), quint8(1));
        QCOMPARE(QByteArray(m_link->state().buffer, m_link->state().bufferBytes), QByteArray("C1"));
    }
}

// More than the port's queue holds comes in while nothing polls: the port
// takes its queue's worth, and the polls then get every byte, in order, the
// rest from the driver once the queue has room again.
void TestComPorts::everyByteAfterAFullQueue()
{
    QVERIFY(m_link->connectTo(QStringLiteral("COM3")));
    QVERIFY(!m_link->query());
    const QByteArray sent = QByteArray("A1B2").repeated(1000);
    QVERIFY(m_three->send(sent));
    QTRY_COMPARE_WITH_TIMEOUT(m_link->port().bytesAvailable(), BoardLink::ReadQueueBytes, 10000);

    QByteArray got;
    for (QDeadlineTimer deadline(20000); got.size() < sent.size() && !deadline.hasExpired();) {
        m_link->query();
        if (m_link->state().bufferBytes > 0)
            got += QByteArray(m_link->state().buffer, m_link->state().bufferBytes);
        else
            QTest::qWait(5);
    }
    QCOMPARE(got.size(), sent.size());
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
    QVERIFY(m_link->port().isOpen());

    // Windows aborts the write under way; Wine lets it finish.
    log.clear();
    m_three->startReading();
    QTRY_COMPARE_WITH_TIMEOUT(m_link->port().bytesToWrite(), qint64(0), 30000);
    m_link->send("33");
    QTRY_VERIFY_WITH_TIMEOUT(m_three->received.endsWith("33"), 10000);
    QVERIFY(m_three->received.size() < (256 << 10) + 2);
    QCOMPARE(m_three->received.count('x'), m_three->received.size() - 2);
    QCOMPARE(lines(log), QStringList{});
}

QTEST_MAIN(TestComPorts)
#include "tst_comports.moc"
