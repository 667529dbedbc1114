/*
 * Forwards each procedure to the one BoardLink and binds each variable as a reference into its
 * state, so both faces share the same storage.
 */
#include "board/bserial.h"

namespace {

BoardLink::State &linkState()
{
    return BoardLink::instance().state();
}

} // namespace

// The bindings run during static initialization and construct the link on first use; another
// file's static initializers may run before them.
quint8 &sPlayer1 = linkState().players[0];
quint8 &sPlayer2 = linkState().players[1];
quint8 &sPlayer3 = linkState().players[2];
quint8 &sPlayer4 = linkState().players[3];
quint8 &sPlayer5 = linkState().players[4];
quint8 &sPlayer6 = linkState().players[5];
char &sPlayer = linkState().player;
bool &fOnlyOne = linkState().onlyOne;
bool &fBlock = linkState().block;
bool &fAutoReset = linkState().autoReset;
// Assigning through this reference bypasses setConnected, so no connectedChanged signal goes out.
bool &cnt = linkState().connected;

sLogSink &sDbg = linkState().log;
QString &sDev = linkState().device;
quint64 &sPort = linkState().handle;
qint32 &sSpeed = linkState().speed;
qint32 &sBit = linkState().bits;
qint32 &sStop = linkState().stop;
sParity &sPar = linkState().parity;
char (&sRdBuf)[256] = linkState().buffer;
qint32 &sRdBufP = linkState().bufferBytes;

void sInit(sLogSink log)
{
    BoardLink::instance().init(std::move(log));
}

bool sConnect(const QString &COMStr)
{
    return BoardLink::instance().connectTo(COMStr);
}

void sDisconnect()
{
    BoardLink::instance().disconnectPort();
}

void sSend(const QByteArray &Text)
{
    BoardLink::instance().send(Text);
}

bool bAvrBrdQuery()
{
    return BoardLink::instance().query();
}

void bAvrBrdReset()
{
    BoardLink::instance().reset();
}

// "A4" makes sPlayer1 3, unless fBlock is set or fOnlyOne keeps an earlier press; the result is
// true either way.
bool bAvrBrdParse(const char *data, qint64 n)
{
    return BoardLink::instance().parse(data, n);
}

QMetaObject::Connection sOnArrival(QObject *context, std::function<void()> onArrival)
{
    return QObject::connect(&BoardLink::instance(), &BoardLink::arrived, context,
                            std::move(onArrival));
}

// Sees only bytes already in the port's buffer; bAvrBrdQuery also pulls from the driver.
bool sHasInput()
{
    return BoardLink::instance().hasInput();
}

bool sDeviceLost()
{
    return BoardLink::instance().deviceLost();
}
