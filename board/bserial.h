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
// Transfer buffer of both directions and the number of bytes in it: the
// last piece of up to 256 received bytes parsed, or the last piece sent.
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
// Returns whether a button digit came in since the last call (or
// bAvrBrdReset). The link reads and parses the board's bytes by itself as
// they arrive, and latches them then; this only reports it.
bool bAvrBrdQuery();
// Clears the latched values and forgets the current player letter and the
// digits that no bAvrBrdQuery has reported.
void bAvrBrdReset();
// Calls onArrival, while context lives, whenever bytes from the board have
// come in and have been parsed. It runs while the link hands out what it
// parsed, so it should post work that takes long or processes events.
QMetaObject::Connection sOnArrival(QObject *context, std::function<void()> onArrival);
// Whether something from the board waits for bAvrBrdQuery: a digit it has
// not reported, or bytes not yet parsed.
bool sHasInput();
// The connected port's device went away (an adapter pulled out); see
// BoardLink::deviceLost.
bool sDeviceLost();

// Parses n bytes as if they had just come in: latches them and reports
// their presses. Returns whether a button digit came in.
bool bAvrBrdParse(const char *data, qint64 n);
