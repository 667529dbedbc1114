#pragma once

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QTimer>
#include <QtGlobal>

#include <functional>

// Where the link's log lines go besides its logLine signal.
using sLogSink = std::function<void(const QString &line)>;

// Parity setting of the line.
enum sParity : qint32
{
    sParNone = 0,
    sParOdd = 1,
    sParEven = 2
};

// The serial link to the buzzer board: one open port at a time, the board's
// reports parsed into one latched button value per player.
//
// Commands go out as their bare ASCII characters ("11", "22", "33", "44",
// "00"). Reports come in as a player letter "A".."F" followed by a button
// digit: "1", "2", "4", "8" for buttons 1..4, and "0" (released) when
// autoReset is set. Every other byte is skipped. The current player letter
// carries over from one read to the next.
//
// The station has one link, instance(), behind the procedural face of
// bserial.h; tests make links of their own. Everything runs on the thread
// the link lives in, the GUI thread in the station.
class BoardLink : public QObject
{
    Q_OBJECT

public:
    // Everything the link knows, field by field under the face's names.
    struct State
    {
        quint8 players[6] = {}; // sPlayer1..6: 0 none, 1..4 button 1..4
        char player = 0;        // sPlayer: the letter being received
        bool onlyOne = false;   // fOnlyOne: the first press wins until reset
        bool block = false;     // fBlock: reports change no latched value
        bool autoReset = false; // fAutoReset: "0" clears the latched value
        bool connected = false; // cnt: a port is open (or its device is away)
        QString device;         // sDev: the name last passed to connectTo
        quint64 handle = 0;     // sPort: the open port's handle, 0 = none
        qint32 speed = 0;       // sSpeed, sBit, sStop, sPar: 9600 8N1
        qint32 bits = 0;
        qint32 stop = 0;
        sParity parity = sParNone;
        char buffer[256] = {};  // sRdBuf: transfer buffer of both directions
        qint32 bufferBytes = 0; // sRdBufP
        sLogSink log;           // sDbg
    };

    // What the port takes in before a poll reads it: the board's own driver
    // queue. A board that floods the port then waits in its own queues
    // instead of growing the station's memory.
    static constexpr qint64 ReadQueueBytes = 2048;

    explicit BoardLink(QObject *parent = nullptr);
    ~BoardLink() override;

    // The station's one link.
    static BoardLink &instance();

    State &state() { return m_state; }
    const State &state() const { return m_state; }
    // The port, for looking at; only the link opens, reads and writes it.
    const QSerialPort &port() const { return m_port; }

    bool isConnected() const { return m_state.connected; }
    quint8 player(int n) const { return m_state.players[n - 1]; }
    void setPlayer(int n, quint8 value) { m_state.players[n - 1] = value; }

    // Takes the log sink; leaves the link not connected (closing a port that
    // is still open, without a log line) and clears the three flags.
    // Latched values and the player letter are left alone.
    void init(sLogSink log);
    // Closes the open port (logging "Odpojene."), then opens name with the
    // board's line settings. Returns whether the link is now connected.
    bool connectTo(const QString &name);
    // Closes the open port and logs "Odpojene."; does nothing when not
    // connected.
    void disconnectPort();
    // Writes the bytes of text and waits until they are out, within the
    // write time-out; a send that does not get out says so in the log.
    void send(const QByteArray &text);
    // Takes up to 256 bytes of what the board has sent, without waiting, and
    // parses them. Returns whether a button digit came in.
    bool query();
    // Clears the latched values and forgets the current player letter;
    // drops what the board sent that no poll has read yet.
    void reset();
    // Parses n received bytes into the latched values, as the poll does.
    bool parse(const char *data, qint64 n);

    // Whether bytes from the board are waiting for a poll.
    bool hasInput() const;
    // The connected port's device went away (an adapter pulled out). The
    // link stays connected: polls get nothing and sends go nowhere, and the
    // same name is tried again every retryInterval() until it opens with
    // the board's line settings. A disconnect or a connect stops the tries.
    bool deviceLost() const { return m_state.connected && m_gone; }

    // Whether a port of that name can be opened with the board's settings
    // now. Uses a port of its own: the link is left as it is.
    static bool canOpen(const QString &name);

    int retryInterval() const { return m_retry.interval(); }
    void setRetryInterval(int msecs) { m_retry.setInterval(msecs); }
    int writeTimeout() const { return m_writeTimeoutMs; }
    void setWriteTimeout(int msecs) { m_writeTimeoutMs = msecs; }

Q_SIGNALS:
    // One line for the status log; lines without a sink and without a
    // receiver go to the Qt message log, so that none is lost silently.
    void logLine(const QString &line);
    // Bytes from the board have come in. Emitted inside the port's own read
    // handling: a receiver must not read, close the port or process events
    // there, but post its work.
    void arrived();
    void connectedChanged(bool connected);
    void deviceLostChanged(bool lost);
    // A press of player (1 to 6, A to F) on button (1 to 4), its bytes read
    // at msecs on the station's clock; every press, in the order of its
    // bytes, whatever the latched values make of it.
    void pressed(int player, int button, qint64 msecs);

private:
    static void closeAtExit();
    void log(const QString &line);
    void setConnected(bool connected);
    void closePort();
    void onPortError(QSerialPort::SerialPortError error);
    void takeLostPort(quint32 generation);
    void retryOpen();

    State m_state;
    QSerialPort m_port{this};
    // While the device is gone, tries its name again until it opens.
    QTimer m_retry{this};
    // The device went away while connected: the link stays connected, but
    // the port itself is closed so that its notifiers stop firing and the
    // system can give the device's name to the adapter when it is plugged
    // in again.
    bool m_gone = false;
    // Counts opens and closes, so that a late close of a vanished device
    // does not hit a port opened since.
    quint32 m_generation = 0;
    int m_writeTimeoutMs = 30000;
};
