#include "board/bserial.h"

#include "board/portnames.h"
#include "platform/serialout.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QSerialPort>
#include <QTimer>

#include <cstring>
#include <type_traits>

quint8 sPlayer1 = 0;
quint8 sPlayer2 = 0;
quint8 sPlayer3 = 0;
quint8 sPlayer4 = 0;
quint8 sPlayer5 = 0;
quint8 sPlayer6 = 0;
char sPlayer = 0;
bool fOnlyOne = false;
bool fBlock = false;
bool fAutoReset = false;
bool cnt = false;

sLogSink sDbg;
QString sDev;
quint64 sPort = 0;
qint32 sSpeed = 0;
qint32 sBit = 0;
qint32 sStop = 0;
sParity sPar = sParNone;
char sRdBuf[256] = {};
qint32 sRdBufP = 0;

namespace {

// The one port object, created on demand and owned by the application.
QPointer<QSerialPort> sSerial;
// The device went away while connected: the link stays connected, but the
// port itself is closed so that its notifiers stop firing and the system can
// give the device's name to the adapter when it is plugged in again.
bool sGone = false;
// Counts opens and closes, so that a late close of a vanished device does
// not hit a port opened since.
quint32 sGen = 0;
// While the device is gone, tries its name again until it opens.
QPointer<QTimer> sRetry;

constexpr int sWriteTimeoutMs = 30000;
// An open of a missing device fails at once, so a try a second costs
// nothing, and an adapter plugged back in is in use again within a second.
constexpr int sRetryMs = 1000;
// What the port takes in before a poll reads it: the board's own driver
// queue. A board that floods the port then waits in its own queues instead
// of growing the station's memory.
constexpr qint64 sReadQueueBytes = 2048;

void sLog(const QString &line)
{
    if (sDbg)
        sDbg(line);
    else
        qInfo("%s", qUtf8Printable(line));
}

// The handle is a file descriptor on Unix and a HANDLE on Windows.
template <typename H> quint64 handleValue(H h)
{
    if constexpr (std::is_pointer_v<H>)
        return quint64(reinterpret_cast<quintptr>(h));
    else
        return quint64(h);
}

void closePort()
{
    ++sGen;
    sGone = false;
    if (sRetry)
        sRetry->stop();
    if (sSerial && sSerial->isOpen())
        sSerial->close();
    if (sSerial)
        sSerial->clearError();
}

void onPortError(QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError &&
        error != QSerialPort::WriteError)
        return;
    if (!cnt || sGone)
        return;
    // A read or write that fails on an open port means the device is gone
    // (an adapter pulled out). On Linux the system hangs the line up: reads
    // give nothing, writes fail with EIO, and Qt can report a read error at
    // every turn of the event loop. The port is closed once control is back
    // in the event loop, and the same name is tried again from then on.
    sGone = true;
    const quint32 gen = sGen;
    QMetaObject::invokeMethod(
        sSerial.data(),
        [gen] {
            if (gen != sGen || !sGone || !sSerial)
                return;
            if (sSerial->isOpen())
                sSerial->close();
            sSerial->clearError();
            sPort = 0;
            sLog(QStringLiteral("Zariadenie na porte ") + sDev +
                 QStringLiteral(" je odpojené, čaká sa na jeho návrat."));
            if (sRetry)
                sRetry->start();
        },
        Qt::QueuedConnection);
}

bool applyLineSettings(QSerialPort *port)
{
    bool ok = port->setBaudRate(sSpeed);
    ok = port->setDataBits(QSerialPort::DataBits(sBit)) && ok;
    ok = port->setParity(sPar == sParOdd    ? QSerialPort::OddParity
                         : sPar == sParEven ? QSerialPort::EvenParity
                                            : QSerialPort::NoParity) &&
         ok;
    ok = port->setStopBits(sStop == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) && ok;
    ok = port->setFlowControl(QSerialPort::NoFlowControl) && ok;
    return ok;
}

// Opens name with the board's line settings; leaves no error behind.
bool openDevice(QSerialPort *port, const QString &name)
{
    port->setPortName(name);
    applyLineSettings(port);
    bool opened = port->open(QIODevice::ReadWrite);
    if (opened && !applyLineSettings(port)) {
        port->close();
        opened = false;
    }
    if (opened) {
        // Modem lines are not supported on every device (a pseudo terminal
        // has none); that is no reason to refuse the port.
        port->setDataTerminalReady(false);
        port->setRequestToSend(false);
    }
    port->clearError();
    return opened;
}

// One try to open the vanished device again. A failed try says nothing: the
// log said once that the device is gone and says once that it is back.
void retryOpen()
{
    QSerialPort *port = sSerial.data();
    if (!cnt || !sGone || !port) {
        sRetry->stop();
        return;
    }
    // An open takes the port's lock file and puts it on the disk, which can
    // stall the window on a slow disk: only a device that is there is tried.
    if (port->isOpen() || !PortDeviceExists(sDev) || !openDevice(port, sDev))
        return;
    sPort = handleValue(port->handle());
    ++sGen;
    sGone = false;
    sRetry->stop();
    sLog(QStringLiteral("Zariadenie na porte ") + sDev +
         QStringLiteral(" je späť, spojenie obnovené."));
}

QSerialPort *serialPort()
{
    if (!sSerial) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return nullptr;
        sSerial = new QSerialPort(app);
        sSerial->setReadBufferSize(sReadQueueBytes);
        QObject::connect(sSerial.data(), &QSerialPort::errorOccurred, sSerial.data(), &onPortError);
        sRetry = new QTimer(sSerial.data());
        sRetry->setInterval(sRetryMs);
        QObject::connect(sRetry.data(), &QTimer::timeout, sSerial.data(), &retryOpen);
    }
    return sSerial.data();
}

} // namespace

void sInit(sLogSink log)
{
    sDbg = std::move(log);
    cnt = false;
    closePort();
    sPort = 0;
    fBlock = false;
    fOnlyOne = false;
    fAutoReset = false;
}

bool sConnect(const QString &COMStr)
{
    if (cnt) {
        cnt = false;
        closePort();
        sPort = 0;
        sLog(QStringLiteral("Odpojene."));
    }

    sSpeed = 9600;
    sBit = 8;
    sStop = 1;
    sPar = sParNone;
    sDev = COMStr;

    QSerialPort *port = serialPort();
    bool opened = false;
    if (port) {
        closePort();
        opened = openDevice(port, COMStr);
    }

    if (!opened) {
        sPort = 0;
        sLog(QStringLiteral("Nepodarilo sa otvorit port: ") + COMStr + QLatin1Char('.'));
        return false;
    }

    sPort = handleValue(port->handle());
    ++sGen;
    sGone = false;
    sLog(QStringLiteral("Pripojeny na port: ") + COMStr + QStringLiteral(" [") +
         QStringLiteral("%1").arg(sPort, 8, 16, QLatin1Char('0')).toUpper() +
         QStringLiteral("h]."));
    cnt = true;
    return true;
}

void sDisconnect()
{
    if (!cnt)
        return;
    cnt = false;
    closePort();
    sPort = 0;
    sLog(QStringLiteral("Odpojene."));
}

void sSend(const QByteArray &Text)
{
    if (!cnt) {
        sLog(QStringLiteral("Nemozno odoslat data. Rozhranie nie je pripojene."));
        return;
    }
    QSerialPort *port = sSerial.data();
    if (sGone || !port || !port->isOpen())
        return; // the device went away: the bytes go nowhere

    const QDeadlineTimer deadline(sWriteTimeoutMs);
    // The buffer holds 255 bytes and a terminator; a longer text goes out
    // in pieces of that size.
    qsizetype pos = 0;
    do {
        sRdBufP = qint32(qMin<qsizetype>(sizeof sRdBuf - 1, Text.size() - pos));
        std::memcpy(sRdBuf, Text.constData() + pos, size_t(sRdBufP));
        sRdBuf[sRdBufP] = 0;
        pos += sRdBufP;
        if (sRdBufP > 0)
            port->write(sRdBuf, sRdBufP);
        SerialOut::handOver(*port, deadline);
    } while (pos < Text.size() && !deadline.hasExpired() && !sGone && port->isOpen());

    if (sGone || !port->isOpen())
        return;
    // The drain keeps to the same time limit: a device that stops taking
    // bytes (a stalled USB board) would hold the system's drain for good.
    if (port->bytesToWrite() > 0 || !SerialOut::drain(*port, deadline)) {
        // Gave up: what is still queued would arrive too late to mean anything.
        port->clear(QSerialPort::Output);
    }
    port->clearError();
}

bool bAvrBrdQuery()
{
    if (!cnt)
        return false;
    QSerialPort *port = sSerial.data();
    if (sGone || !port || !port->isOpen())
        return false;

    // Pull in what the driver holds, without waiting; a time-out here only
    // means that nothing new has come.
    port->waitForReadyRead(0);
    if (sGone || !port->isOpen())
        return false;
    port->clearError();

    const qint64 n = port->read(sRdBuf, sizeof sRdBuf);
    port->clearError();
    if (n <= 0) {
        sRdBufP = 0;
        return false;
    }
    sRdBufP = qint32(n);
    return bAvrBrdParse(sRdBuf, n);
}

bool bAvrBrdParse(const char *data, qint64 n)
{
    quint8 *const players[6] = {&sPlayer1, &sPlayer2, &sPlayer3, &sPlayer4, &sPlayer5, &sPlayer6};
    bool result = false;
    for (qint64 i = 0; i < n; ++i) {
        const char b = data[i];
        if (b >= 'A' && b <= 'F') {
            sPlayer = b;
            continue;
        }
        quint8 v;
        switch (b) {
        case '1':
            v = 1;
            break;
        case '2':
            v = 2;
            break;
        case '4':
            v = 3;
            break;
        case '8':
            v = 4;
            break;
        case '0':
            if (!fAutoReset)
                continue;
            v = 0;
            break;
        default:
            continue;
        }
        result = true;
        if (fBlock || sPlayer < 'A' || sPlayer > 'F')
            continue;
        quint8 &latched = *players[sPlayer - 'A'];
        if (latched == 0 || !fOnlyOne)
            latched = v;
    }
    return result;
}

void bAvrBrdReset()
{
    sPlayer1 = 0;
    sPlayer2 = 0;
    sPlayer3 = 0;
    sPlayer4 = 0;
    sPlayer5 = 0;
    sPlayer6 = 0;
    sPlayer = ' ';

    // Presses that came before the reset are old: left queued, a board that
    // flooded the port would answer the next question from its backlog.
    QSerialPort *port = sSerial.data();
    if (!cnt || sGone || !port || !port->isOpen())
        return;
    port->clear(QSerialPort::Input);
    // A full queue has stopped the port reading from the driver; setting the
    // size starts it again.
    port->setReadBufferSize(sReadQueueBytes);
    port->clearError();
}

QMetaObject::Connection sOnArrival(QObject *context, std::function<void()> onArrival)
{
    QSerialPort *port = serialPort();
    if (!port)
        return {};
    return QObject::connect(port, &QSerialPort::readyRead, context, std::move(onArrival));
}

bool sDeviceLost()
{
    return cnt && sGone;
}

bool sHasInput()
{
    const QSerialPort *port = sSerial.data();
    return cnt && !sGone && port && port->isOpen() && port->bytesAvailable() > 0;
}
