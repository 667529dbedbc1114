#pragma once

#include "board/boardlink.h"

#include <QByteArray>
#include <QMetaObject>
#include <QString>
#include <QtGlobal>

#include <functional>

// The station's serial link to the buzzer board as procedures and variables:
// a face over the one BoardLink, BoardLink::instance(). Each variable names a
// field of that link's state, so reading or writing it reads or writes the
// link. See BoardLink for the protocol.
//
// Everything runs on the GUI thread.

// Latched button of player 1..6: 0 = none, 1..4 = button 1..4.
extern quint8 &sPlayer1;
extern quint8 &sPlayer2;
extern quint8 &sPlayer3;
extern quint8 &sPlayer4;
extern quint8 &sPlayer5;
extern quint8 &sPlayer6;
// Letter of the player whose report is coming in; NUL at start, space after
// bAvrBrdReset (no player).
extern char &sPlayer;
// First press wins: a non-zero latched value is kept until bAvrBrdReset.
extern bool &fOnlyOne;
// Reports change no latched value.
extern bool &fBlock;
// The release digit "0" clears the player's latched value.
extern bool &fAutoReset;
// Connected: a port is open.
extern bool &cnt;

// Where the link's log lines go. Until sInit has been given one, the lines
// go to the Qt message log (qInfo) so that nothing is lost silently.
extern sLogSink &sDbg;
extern QString &sDev;  // port name last passed to sConnect
extern quint64 &sPort; // handle of the open port, 0 = none
extern qint32 &sSpeed; // 9600
extern qint32 &sBit;   // 8
extern qint32 &sStop;  // 1
extern sParity &sPar;  // none
// Transfer buffer of both directions and the number of bytes in it.
extern char (&sRdBuf)[256];
extern qint32 &sRdBufP;

// Takes the log sink; leaves the link not connected (closing a port that is
// still open, without a log line) and clears the three flags. Latched
// values and sPlayer are left alone.
void sInit(sLogSink log);
// Closes the open port (logging "Odpojene."), then opens COMStr with the
// board's line settings. Returns whether the link is now connected.
bool sConnect(const QString &COMStr);
// Closes the open port and logs "Odpojene."; does nothing when not connected.
void sDisconnect();
// Writes the bytes of Text and waits until they are out, for 30 s at most;
// a send that does not get out says so in the log.
void sSend(const QByteArray &Text);
// Takes up to 256 bytes of what the board has sent, without waiting, and
// parses them. Returns whether a button digit came in. The port holds at
// most 2048 received bytes; beyond that the board's bytes wait in the
// driver and the board's own queues.
bool bAvrBrdQuery();
// Clears the latched values and forgets the current player letter; drops
// what the board sent that no poll has read yet.
void bAvrBrdReset();
// Calls onArrival, while context lives, whenever bytes from the board have
// come in. It runs inside the port's own read handling, so it must not
// read, close the port or process events there: it should post its work.
QMetaObject::Connection sOnArrival(QObject *context, std::function<void()> onArrival);
// Whether bytes from the board are waiting for a poll.
bool sHasInput();
// The connected port's device went away (an adapter pulled out); see
// BoardLink::deviceLost.
bool sDeviceLost();

// Parses n received bytes into the latched values, as the poll does.
// Returns whether a button digit came in.
bool bAvrBrdParse(const char *data, qint64 n);
