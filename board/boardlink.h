#pragma once

#include "platform/serialline.h"

#include <QByteArray>
#include <QList>
#include <QObject>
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
// reports parsed as they arrive.
//
// Commands go out as their bare ASCII characters ("11", "22", "33", "44",
// "00"). Reports come in as a player letter "A".."F" followed by a button
// digit: "1", "2", "4", "8" for buttons 1..4, and "0" for released. Every
// other byte is skipped. The current player letter carries over from one
// read to the next.
//
// The link reads the port by itself whenever bytes arrive (its serial line
// stamps each read with the station's monotonic clock, Clock, the moment it
// is made), and then, in byte order, emits pressed() for every button digit
// that follows a player letter and latches it for the older face
// (bserial.h): one value per player, with fBlock, fOnlyOne and fAutoReset
// as that face has them.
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
        char buffer[256] = {};  // sRdBuf: the last piece parsed; what is sent
        qint32 bufferBytes = 0; // sRdBufP
        sLogSink log;           // sDbg
    };

    // What the line takes from the driver at one time. What came in waits
    // for the parser in the link's own queue, which holds at most
    // BacklogBytes; a board that floods the port faster than the station
    // parses then waits in the driver and its own queues instead of growing
    // the station's memory.
    static constexpr qint64 ReadQueueBytes = SerialLine::ReadQueueBytes;
    static constexpr qint64 BacklogBytes = 4096;

    explicit BoardLink(QObject *parent = nullptr);
    ~BoardLink() override;

    // The station's one link.
    static BoardLink &instance();

    State &state() { return m_state; }
    const State &state() const { return m_state; }
    // The serial line, for looking at; only the link opens, reads and
    // writes it.
    const SerialLine &line() const { return m_line; }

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
    // Whether a button digit came in since the last query (or reset); the
    // digits themselves were latched when they arrived.
    bool query();
    // Clears the latched values and forgets the current player letter and
    // the digits no query has reported.
    void reset();
    // Parses n bytes as a read that arrived now: latches, and emits
    // pressed() and released(). Returns whether a button digit came in.
    bool parse(const char *data, qint64 n);

    // Whether something from the board waits for a query: a digit not yet
    // reported, or bytes not yet parsed.
    bool hasInput() const;
    // The connected port's device went away (an adapter pulled out). The
    // link stays connected: nothing comes in and sends go nowhere, and the
    // same name is tried again every retryInterval() until it opens with
    // the board's line settings. A disconnect or a connect stops the tries.
    // Only the device decides: a read that finds nothing, or fails while
    // the device still answers, is no loss.
    bool deviceLost() const { return m_state.connected && m_gone; }

    // Whether a port of that name can be opened with the board's settings
    // now. Uses a port of its own: the link is left as it is.
    static bool canOpen(const QString &name);

    int retryInterval() const { return m_retry.interval(); }
    void setRetryInterval(int msecs) { m_retry.setInterval(msecs); }
    int writeTimeout() const { return m_writeTimeoutMs; }
    void setWriteTimeout(int msecs) { m_writeTimeoutMs = msecs; }

Q_SIGNALS:
    // A button digit (1..4) that followed the letter of player 1..6 (A..F);
    // msecs is when its read came in, on Clock::monotonicMsecs(). Emitted
    // for every such digit in the order of the bytes, whatever the face's
    // flags and latched values say. Presses of one read share its stamp.
    void pressed(int player, int button, qint64 msecs);
    // The release digit "0" after the letter of player 1..6.
    void released(int player, qint64 msecs);
    // One line for the status log; lines without a sink and without a
    // receiver go to the Qt message log, so that none is lost silently.
    void logLine(const QString &line);
    // Bytes from the board have come in and have been parsed. Emitted
    // outside the port's own read handling.
    void arrived();
    void connectedChanged(bool connected);
    void deviceLostChanged(bool lost);

private:
    // Bytes up to end (an offset into the backlog) came in at msecs.
    struct Arrival
    {
        qsizetype end;
        qint64 msecs;
    };

    static void closeAtExit();
    void log(const QString &line);
    void setConnected(bool connected);
    void openedPort();
    void closePort();
    void takeIn();
    void queueParse();
    void parseBacklog();
    bool parse(const char *data, qint64 n, qint64 msecs);
    void onLineFailed();
    bool deviceAnswers() const;
    void checkDevice(quint32 generation);
    void takeLostPort(quint32 generation);
    void retryOpen();

    State m_state;
    SerialLine m_line{this};
    // While the device is gone, tries its name again until it opens.
    QTimer m_retry{this};
    // What was read and is not parsed yet, with when each read came.
    QByteArray m_backlog;
    qsizetype m_parsed = 0;
    QList<Arrival> m_arrivals;
    bool m_parseQueued = false;
    bool m_parsing = false;
    bool m_checkQueued = false;
    // A button digit came in that no query has reported.
    bool m_digitCame = false;
    // The device went away while connected: the link stays connected, but
    // the line itself is closed so that it stops reporting and the system
    // can give the device's name to the adapter when it is plugged in
    // again.
    bool m_gone = false;
    // Counts opens and closes, so that a late close of a vanished device
    // does not hit a port opened since.
    quint32 m_generation = 0;
    int m_writeTimeoutMs = 30000;
};
