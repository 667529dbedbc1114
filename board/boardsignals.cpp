/*
 * Turns a signal number into up to three effects in a fixed order: the given() notice, a command
 * over the link with its pulse, and a sound request. The per-signal switches hold back only the
 * command or the sound, not the notice or the pulse. All signals share one timer, whose timeout
 * leads to endPulse().
 */
#include "board/boardsignals.h"

#include "board/boardlink.h"

#include <QFileInfo>

BoardSignals::BoardSignals(BoardLink &link, QObject *parent) : QObject(parent), m_link(link)
{
    m_pulse.setObjectName(QStringLiteral("SigTimer"));
    m_pulse.setInterval(PulseMsecs);
    m_pulse.setTimerType(Qt::PreciseTimer);
    connect(&m_pulse, &QTimer::timeout, this, &BoardSignals::endPulse);
}

QByteArray BoardSignals::command(int signal)
{
    switch (signal) {
    case 1:
        return QByteArrayLiteral("11");
    case 2:
        return QByteArrayLiteral("22");
    case 3:
        return QByteArrayLiteral("33");
    case 4:
        return QByteArrayLiteral("44");
    default:
        return QByteArray();
    }
}

QString BoardSignals::soundFile(int signal)
{
    switch (signal) {
    case 1:
        return QStringLiteral("error.wav");
    case 2:
        return QStringLiteral("good.wav");
    case 3:
        return QStringLiteral("winner.wav");
    case 4:
        return QStringLiteral("start.wav");
    default:
        return QString();
    }
}

void BoardSignals::give(int signal)
{
    if (signal < 1 || signal > 4)
        return;
    Q_EMIT given(signal);
    // The switches count from 0, so signal 4 reads m_commands[3]; the range check above keeps the
    // index inside the array.
    if (m_link.isConnected() && m_commands[signal - 1])
        m_link.send(command(signal));
    // A running pulse is not lengthened by a second signal.
    if (!m_pulse.isActive())
        m_pulse.start();
    const QString file = soundFile(signal);
    if (m_sounds[signal - 1] && QFileInfo::exists(file))
        Q_EMIT soundRequested(file);
}

void BoardSignals::endPulse()
{
    // A QTimer repeats unless told otherwise, so without this stop "00" would go out every 100 ms.
    m_pulse.stop();
    // The link may have closed since the pulse began. A pulse whose command was switched off still
    // ends with "00".
    if (m_link.isConnected())
        m_link.send(QByteArrayLiteral("00"));
}

void BoardSignals::setCommandEnabled(int signal, bool enabled)
{
    if (signal >= 1 && signal <= 4)
        m_commands[signal - 1] = enabled;
}

bool BoardSignals::commandEnabled(int signal) const
{
    return signal >= 1 && signal <= 4 && m_commands[signal - 1];
}

void BoardSignals::setSoundEnabled(int signal, bool enabled)
{
    if (signal >= 1 && signal <= 4)
        m_sounds[signal - 1] = enabled;
}

bool BoardSignals::soundEnabled(int signal) const
{
    return signal >= 1 && signal <= 4 && m_sounds[signal - 1];
}
