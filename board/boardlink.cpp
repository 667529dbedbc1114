#include "board/boardlink.h"

#include "board/portnames.h"
#include "platform/serialout.h"
#include "util/clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaMethod>

#include <cstring>
#include <type_traits>

namespace {

// An open of a missing device fails at once, so a try a second costs
// nothing, and an adapter plugged back in is in use again within a second.
constexpr int RetryMsecs = 1000;

// The handle is a file descriptor on Unix and a HANDLE on Windows.
template <typename H> quint64 handleValue(H h)
{
    if constexpr (std::is_pointer_v<H>)
        return quint64(reinterpret_cast<quintptr>(h));
    else
        return quint64(h);
}

bool applyLineSettings(QSerialPort &port, const BoardLink::State &s)
{
    bool ok = port.setBaudRate(s.speed);
    ok = port.setDataBits(QSerialPort::DataBits(s.bits)) && ok;
    ok = port.setParity(s.parity == sParOdd    ? QSerialPort::OddParity
                        : s.parity == sParEven ? QSerialPort::EvenParity
                                               : QSerialPort::NoParity) &&
         ok;
    ok = port.setStopBits(s.stop == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) && ok;
    ok = port.setFlowControl(QSerialPort::NoFlowControl) && ok;
    return ok;
}

// The board's line: 9600 baud, 8 data bits, no parity, 1 stop bit.
void setBoardLine(BoardLink::State &s)
{
    s.speed = 9600;
    s.bits = 8;
    s.stop = 1;
    s.parity = sParNone;
}

// Opens name with the line settings of s; leaves no error behind.
bool openDevice(QSerialPort &port, const QString &name, const BoardLink::State &s)
{
    port.setPortName(name);
    applyLineSettings(port, s);
    bool opened = port.open(QIODevice::ReadWrite);
    if (opened && !applyLineSettings(port, s)) {
        port.close();
        opened = false;
    }
    if (opened) {
        // Modem lines are not supported on every device (a pseudo terminal
        // has none); that is no reason to refuse the port.
        port.setDataTerminalReady(false);
        port.setRequestToSend(false);
    }
    port.clearError();
    return opened;
}

} // namespace

BoardLink::BoardLink(QObject *parent) : QObject(parent)
{
    m_port.setReadBufferSize(ReadQueueBytes);
    connect(&m_port, &QSerialPort::errorOccurred, this, &BoardLink::onPortError);
    connect(&m_port, &QSerialPort::readyRead, this, &BoardLink::arrived);
    m_retry.setInterval(RetryMsecs);
    connect(&m_retry, &QTimer::timeout, this, &BoardLink::retryOpen);
}

BoardLink::~BoardLink()
{
    if (m_port.isOpen())
        m_port.close();
}

BoardLink &BoardLink::instance()
{
    static BoardLink link;
    return link;
}

void BoardLink::log(const QString &line)
{
    Q_EMIT logLine(line);
    if (m_state.log)
        m_state.log(line);
    else if (!isSignalConnected(QMetaMethod::fromSignal(&BoardLink::logLine)))
        qInfo("%s", qUtf8Printable(line));
}

void BoardLink::setConnected(bool connected)
{
    const bool wasLost = deviceLost();
    const bool changed = m_state.connected != connected;
    m_state.connected = connected;
    if (changed)
        Q_EMIT connectedChanged(connected);
    if (wasLost != deviceLost())
        Q_EMIT deviceLostChanged(deviceLost());
}

void BoardLink::closePort()
{
    const bool wasLost = deviceLost();
    ++m_generation;
    m_gone = false;
    m_retry.stop();
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
    m_state.handle = 0;
    if (wasLost)
        Q_EMIT deviceLostChanged(false);
}

void BoardLink::onPortError(QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError &&
        error != QSerialPort::WriteError)
        return;
    if (!m_state.connected || m_gone)
        return;
    // A read or write that fails on an open port means the device is gone
    // (an adapter pulled out). On Linux the system hangs the line up: reads
    // give nothing, writes fail with EIO, and Qt can report a read error at
    // every turn of the event loop. The port is closed once control is back
    // in the event loop, and the same name is tried again from then on.
    m_gone = true;
    const quint32 generation = m_generation;
    QMetaObject::invokeMethod(
        this, [this, generation] { takeLostPort(generation); }, Qt::QueuedConnection);
}

void BoardLink::takeLostPort(quint32 generation)
{
    if (generation != m_generation || !m_gone)
        return;
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
    m_state.handle = 0;
    log(QStringLiteral("Zariadenie na porte ") + m_state.device +
        QStringLiteral(" je odpojené, čaká sa na jeho návrat."));
    m_retry.start();
    Q_EMIT deviceLostChanged(true);
}

// One try to open the vanished device again. A failed try says nothing: the
// log said once that the device is gone and says once that it is back.
void BoardLink::retryOpen()
{
    if (!m_state.connected || !m_gone) {
        m_retry.stop();
        return;
    }
    // An open takes the port's lock file and puts it on the disk, which can
    // stall the window on a slow disk: only a device that is there is tried.
    if (m_port.isOpen() || !PortDeviceExists(m_state.device) ||
        !openDevice(m_port, m_state.device, m_state))
        return;
    m_state.handle = handleValue(m_port.handle());
    ++m_generation;
    m_gone = false;
    m_retry.stop();
    log(QStringLiteral("Zariadenie na porte ") + m_state.device +
        QStringLiteral(" je späť, spojenie obnovené."));
    Q_EMIT deviceLostChanged(false);
}

// The station's link outlives the application: its port is closed while the
// event dispatcher that watches it is still there. Nothing is logged: the
// log and whoever kept it are gone.
void BoardLink::closeAtExit()
{
    BoardLink &link = instance();
    link.m_state.log = nullptr;
    link.closePort();
    link.m_state.connected = false;
}

void BoardLink::init(sLogSink log)
{
    m_state.log = std::move(log);
    closePort();
    setConnected(false);
    m_state.block = false;
    m_state.onlyOne = false;
    m_state.autoReset = false;
}

bool BoardLink::connectTo(const QString &name)
{
    if (m_state.connected) {
        closePort();
        setConnected(false);
        log(QStringLiteral("Odpojene."));
    }

    setBoardLine(m_state);
    m_state.device = name;

    closePort();
    if (this == &instance()) {
        static const bool closesAtExit = (qAddPostRoutine(&closeAtExit), true);
        Q_UNUSED(closesAtExit);
    }
    if (!openDevice(m_port, name, m_state)) {
        log(QStringLiteral("Nepodarilo sa otvorit port: ") + name + QLatin1Char('.'));
        return false;
    }

    m_state.handle = handleValue(m_port.handle());
    ++m_generation;
    log(QStringLiteral("Pripojeny na port: ") + name + QStringLiteral(" [") +
        QStringLiteral("%1").arg(m_state.handle, 8, 16, QLatin1Char('0')).toUpper() +
        QStringLiteral("h]."));
    setConnected(true);
    return true;
}

void BoardLink::disconnectPort()
{
    if (!m_state.connected)
        return;
    closePort();
    setConnected(false);
    log(QStringLiteral("Odpojene."));
}

void BoardLink::send(const QByteArray &text)
{
    if (!m_state.connected) {
        log(QStringLiteral("Nemozno odoslat data. Rozhranie nie je pripojene."));
        return;
    }
    // The device went away: the bytes go nowhere, and the log has said so.
    if (m_gone || !m_port.isOpen())
        return;

    const QDeadlineTimer deadline(m_writeTimeoutMs);
    // The buffer holds 255 bytes and a terminator; a longer text goes out
    // in pieces of that size.
    char *const buffer = m_state.buffer;
    QString failure;
    bool handedOver = true;
    qsizetype pos = 0;
    do {
        m_state.bufferBytes = qint32(qMin<qsizetype>(sizeof m_state.buffer - 1, text.size() - pos));
        std::memcpy(buffer, text.constData() + pos, size_t(m_state.bufferBytes));
        buffer[m_state.bufferBytes] = 0;
        pos += m_state.bufferBytes;
        if (m_state.bufferBytes > 0 && m_port.write(buffer, m_state.bufferBytes) < 0) {
            failure = m_port.errorString();
            break;
        }
        handedOver = SerialOut::handOver(m_port, deadline);
    } while (handedOver && pos < text.size() && !m_gone && m_port.isOpen());

    // A device that went away meanwhile has its own line in the log.
    if (m_gone || !m_port.isOpen())
        return;
    // The drain keeps to the same time limit: a device that stops taking
    // bytes (a stalled USB board) would hold the system's drain for good.
    if (failure.isEmpty() && (!handedOver || !SerialOut::drain(m_port, deadline)))
        failure = QStringLiteral("zariadenie ich neprevzalo do %1 s")
                      .arg(QString::number(m_writeTimeoutMs / 1000.0));
    if (!failure.isEmpty()) {
        // What is still queued would arrive too late to mean anything.
        m_port.clear(QSerialPort::Output);
        log(QStringLiteral("Údaje sa nepodarilo odoslať na port ") + m_state.device +
            QStringLiteral(": ") + failure + QLatin1Char('.'));
    }
    m_port.clearError();
}

bool BoardLink::query()
{
    if (!m_state.connected || m_gone || !m_port.isOpen())
        return false;

    // Have the port take from the driver what fits into its queue. It reads
    // by itself when the driver reports an arrival, but on Windows a read
    // of less than Qt's own chunk never starts one, so the report alone
    // keeps bytes coming: after a full queue, or where the report never
    // comes (Wine's ports on a pseudo terminal), the board's bytes would
    // wait in the driver for good. A read under way makes this a no-op.
    if (m_port.bytesAvailable() < ReadQueueBytes)
        m_port.setReadBufferSize(ReadQueueBytes);
    // Pull in what the driver holds, without waiting; a time-out here only
    // means that nothing new has come.
    m_port.waitForReadyRead(0);
    if (m_gone || !m_port.isOpen())
        return false;
    m_port.clearError();

    const qint64 n = m_port.read(m_state.buffer, sizeof m_state.buffer);
    m_port.clearError();
    if (n <= 0) {
        m_state.bufferBytes = 0;
        return false;
    }
    m_state.bufferBytes = qint32(n);
    return parse(m_state.buffer, n);
}

bool BoardLink::parse(const char *data, qint64 n)
{
    bool result = false;
    for (qint64 i = 0; i < n; ++i) {
        const char b = data[i];
        if (b >= 'A' && b <= 'F') {
            m_state.player = b;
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
            if (!m_state.autoReset)
                continue;
            v = 0;
            break;
        default:
            continue;
        }
        result = true;
        if (m_state.player < 'A' || m_state.player > 'F')
            continue;
        if (v != 0)
            Q_EMIT pressed(m_state.player - 'A' + 1, v, Clock::instance().monotonicMsecs());
        if (m_state.block)
            continue;
        quint8 &latched = m_state.players[m_state.player - 'A'];
        if (latched == 0 || !m_state.onlyOne)
            latched = v;
    }
    return result;
}

void BoardLink::reset()
{
    for (quint8 &p : m_state.players)
        p = 0;
    m_state.player = ' ';

    // Presses that came before the reset are old: left queued, a board that
    // flooded the port would answer the next question from its backlog.
    if (!m_state.connected || m_gone || !m_port.isOpen())
        return;
    m_port.clear(QSerialPort::Input);
    // A full queue has stopped the port reading from the driver; setting the
    // size starts it again.
    m_port.setReadBufferSize(ReadQueueBytes);
    m_port.clearError();
}

bool BoardLink::hasInput() const
{
    return m_state.connected && !m_gone && m_port.isOpen() && m_port.bytesAvailable() > 0;
}

bool BoardLink::canOpen(const QString &name)
{
    State line;
    setBoardLine(line);
    QSerialPort probe;
    if (!openDevice(probe, name, line))
        return false;
    probe.close();
    return true;
}
