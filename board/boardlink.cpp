#include "board/boardlink.h"

#include "board/portnames.h"
#include "util/clock.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaMethod>
#include <QPointer>

#include <cstring>

namespace {

// An open of a missing device fails at once, so a try a second costs
// nothing, and an adapter plugged back in is in use again within a second.
constexpr int RetryMsecs = 1000;

// The board's line: 9600 baud, 8 data bits, no parity, 1 stop bit.
void setBoardLine(BoardLink::State &s)
{
    s.speed = 9600;
    s.bits = 8;
    s.stop = 1;
    s.parity = sParNone;
}

} // namespace

BoardLink::BoardLink(QObject *parent) : QObject(parent)
{
    connect(&m_line, &SerialLine::readyRead, this, &BoardLink::takeIn);
    connect(&m_line, &SerialLine::failed, this, &BoardLink::onLineFailed);
    m_retry.setInterval(RetryMsecs);
    connect(&m_retry, &QTimer::timeout, this, &BoardLink::retryOpen);
    m_backlog.reserve(BacklogBytes);
}

BoardLink::~BoardLink()
{
    m_line.close();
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

// The port has just opened, by a connect or by the device's return.
void BoardLink::openedPort()
{
    m_state.handle = m_line.handle();
    ++m_generation;
}

void BoardLink::closePort()
{
    const bool wasLost = deviceLost();
    // Whatever the board sent before is parsed first: a press that came in
    // is never lost with the port.
    if (m_line.isOpen())
        takeIn();
    parseBacklog();
    ++m_generation;
    m_gone = false;
    m_retry.stop();
    m_line.close();
    m_state.handle = 0;
    if (wasLost)
        Q_EMIT deviceLostChanged(false);
}

// Takes what the line has read into the backlog, each read with the moment
// it was made, and leaves the parsing, and whatever the receivers of
// pressed() do, to a call of its own.
void BoardLink::takeIn()
{
    while (m_line.isOpen() && m_line.bytesAvailable() > 0) {
        const qint64 room = BacklogBytes - (m_backlog.size() - m_parsed);
        if (room <= 0)
            break; // the rest waits in the line, and beyond it in the driver
        // The parsed front goes; the rest moves to the start.
        if (m_parsed > 0) {
            m_backlog.remove(0, m_parsed);
            for (Arrival &a : m_arrivals)
                a.end -= m_parsed;
            m_parsed = 0;
        }
        const qsizetype at = m_backlog.size();
        m_backlog.resize(at + room);
        qint64 msecs = 0;
        const qint64 n = m_line.read(m_backlog.data() + at, room, &msecs);
        m_backlog.resize(at + qMax<qint64>(n, 0));
        if (n <= 0)
            break;
        if (!m_arrivals.isEmpty() && m_arrivals.last().msecs == msecs)
            m_arrivals.last().end = m_backlog.size();
        else
            m_arrivals.append({m_backlog.size(), msecs});
    }
    if (m_parsed < m_backlog.size())
        queueParse();
}

void BoardLink::queueParse()
{
    if (m_parseQueued)
        return;
    m_parseQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_parseQueued = false;
            parseBacklog();
        },
        Qt::QueuedConnection);
}

// Parses the backlog piece by piece, each piece of one read with its stamp.
// A receiver of pressed() may do anything meanwhile, a nested event loop
// among it: what comes in then joins the backlog and is parsed by this
// same loop, in order.
void BoardLink::parseBacklog()
{
    if (m_parsing)
        return;
    m_parsing = true;
    const QPointer<BoardLink> self(this);
    bool parsedAny = false;
    for (;;) {
        if (m_parsed >= m_backlog.size()) {
            m_backlog.resize(0);
            m_arrivals.clear();
            m_parsed = 0;
            // What the line held back while the backlog was full.
            if (m_line.isOpen() && m_line.bytesAvailable() > 0) {
                takeIn();
                if (m_parsed < m_backlog.size())
                    continue;
            }
            break;
        }
        while (!m_arrivals.isEmpty() && m_arrivals.first().end <= m_parsed)
            m_arrivals.removeFirst();
        if (m_arrivals.isEmpty()) // not to be: every read has its arrival
            m_arrivals.append({m_backlog.size(), Clock::instance().monotonicMsecs()});
        const Arrival arrival = m_arrivals.first();
        const qint32 n = qint32(qMin<qsizetype>(sizeof m_state.buffer, arrival.end - m_parsed));
        // The piece is parsed from a copy of its own: a receiver's send
        // fills the transfer buffer, and what comes in meanwhile moves the
        // backlog.
        char piece[sizeof m_state.buffer];
        std::memcpy(piece, m_backlog.constData() + m_parsed, size_t(n));
        std::memcpy(m_state.buffer, piece, size_t(n));
        m_state.bufferBytes = n;
        m_parsed += n;
        parse(piece, n, arrival.msecs);
        if (!self)
            return;
        parsedAny = true;
    }
    m_parsing = false;
    if (parsedAny)
        Q_EMIT arrived();
}

void BoardLink::onLineFailed()
{
    if (!m_state.connected || m_gone || !m_line.isOpen() || m_checkQueued)
        return;
    // A read that found nothing reports "Resource temporarily unavailable",
    // and a read of nothing may report the error of some earlier call:
    // neither means that the device is gone. The device is asked once
    // control is back in the event loop, outside the line's own handling.
    m_checkQueued = true;
    const quint32 generation = m_generation;
    QMetaObject::invokeMethod(
        this, [this, generation] { checkDevice(generation); }, Qt::QueuedConnection);
}

// The device decides whether it is gone: its open descriptor no longer
// answers, or its name is no longer there.
bool BoardLink::deviceAnswers() const
{
    return m_line.queuedInput() >= 0 && PortDeviceExists(m_state.device);
}

void BoardLink::checkDevice(quint32 generation)
{
    m_checkQueued = false;
    if (generation != m_generation || !m_state.connected || m_gone || !m_line.isOpen())
        return;
    if (deviceAnswers()) {
        // The device is there, and what it sends is still to come.
        m_line.resume();
        takeIn();
        return;
    }
    takeLostPort(generation);
}

void BoardLink::takeLostPort(quint32 generation)
{
    if (generation != m_generation || m_gone)
        return;
    m_gone = true;
    // What came in before the device went is still the board's.
    takeIn();
    parseBacklog();
    if (generation != m_generation || !m_gone)
        return; // a receiver disconnected or connected meanwhile
    m_line.close();
    m_state.handle = 0;
    ++m_generation;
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
    if (m_line.isOpen() || !PortDeviceExists(m_state.device) ||
        !m_line.open(m_state.device, m_state.speed))
        return;
    openedPort();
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
    if (!m_line.open(name, m_state.speed)) {
        log(QStringLiteral("Nepodarilo sa otvorit port: ") + name + QLatin1Char('.'));
        return false;
    }

    openedPort();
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
    m_digitCame = false;
    log(QStringLiteral("Odpojene."));
}

void BoardLink::send(const QByteArray &text)
{
    if (!m_state.connected) {
        log(QStringLiteral("Nemozno odoslat data. Rozhranie nie je pripojene."));
        return;
    }
    // The device went away: the bytes go nowhere, and the log has said so.
    if (m_gone || !m_line.isOpen())
        return;

    const quint32 generation = m_generation;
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
        handedOver = m_line.write(buffer, m_state.bufferBytes, deadline, &failure);
    } while (handedOver && pos < text.size() && m_line.isOpen());

    // The drain keeps to the same time limit: a device that stops taking
    // bytes (a stalled USB board) would hold the system's drain for good.
    if (failure.isEmpty() && m_line.isOpen() && (!handedOver || !m_line.drain(deadline)))
        failure = QStringLiteral("zariadenie ich neprevzalo do %1 s")
                      .arg(QString::number(m_writeTimeoutMs / 1000.0));
    if (generation != m_generation || !m_line.isOpen() || failure.isEmpty())
        return;
    // A device that went away has its own line in the log.
    if (!deviceAnswers()) {
        takeLostPort(generation);
        return;
    }
    // What is still queued would arrive too late to mean anything.
    m_line.dropOutput();
    log(QStringLiteral("Údaje sa nepodarilo odoslať na port ") + m_state.device +
        QStringLiteral(": ") + failure + QLatin1Char('.'));
}

bool BoardLink::query()
{
    const bool came = m_digitCame;
    m_digitCame = false;
    return came && m_state.connected;
}

bool BoardLink::parse(const char *data, qint64 n)
{
    return parse(data, n, Clock::instance().monotonicMsecs());
}

bool BoardLink::parse(const char *data, qint64 n, qint64 msecs)
{
    const QPointer<BoardLink> self(this);
    bool result = false;
    for (qint64 i = 0; i < n; ++i) {
        const char b = data[i];
        if (b >= 'A' && b <= 'F') {
            m_state.player = b;
            continue;
        }
        int v;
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
            v = 0;
            break;
        default:
            continue;
        }
        const bool known = m_state.player >= 'A' && m_state.player <= 'F';
        const int who = known ? m_state.player - 'A' + 1 : 0;
        // The face latches first: a receiver that resets it on the press
        // clears this one too.
        if (v > 0 || m_state.autoReset) {
            result = true;
            m_digitCame = true;
            if (known && !m_state.block) {
                quint8 &latched = m_state.players[who - 1];
                if (latched == 0 || !m_state.onlyOne)
                    latched = quint8(v);
            }
        }
        if (!known)
            continue;
        if (v > 0)
            Q_EMIT pressed(who, v, msecs);
        else
            Q_EMIT released(who, msecs);
        if (!self)
            return result;
    }
    return result;
}

void BoardLink::reset()
{
    for (quint8 &p : m_state.players)
        p = 0;
    m_state.player = ' ';
    m_digitCame = false;
}

bool BoardLink::hasInput() const
{
    return m_state.connected && (m_digitCame || m_parsed < m_backlog.size());
}

bool BoardLink::canOpen(const QString &name)
{
    State line;
    setBoardLine(line);
    return SerialLine::opens(name, line.speed);
}
