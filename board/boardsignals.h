#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <array>

class BoardLink;

// The four signals the board and the speakers give, numbered as the signal
// buttons 1 to 4: wrong ("11", error.wav), correct ("22", good.wav), end of
// game ("33", winner.wav) and start of game ("44", start.wav). A signal sends
// its command while the link is connected and its command is allowed, starts
// the pulse, and asks for its sound while its sound is allowed and the file
// is in the working folder. About 100 ms after the first signal of a pulse
// the board gets "00", the end of the signal; a signal during a pulse does
// not lengthen it. The operator's buttons and the game give them the same
// way.
class BoardSignals : public QObject
{
    Q_OBJECT

public:
    static constexpr int PulseMsecs = 100;

    explicit BoardSignals(BoardLink &link, QObject *parent = nullptr);

    static QByteArray command(int signal);
    static QString soundFile(int signal);

    // Signal 1 to 4; any other number does nothing.
    void give(int signal);

    void setCommandEnabled(int signal, bool enabled);
    bool commandEnabled(int signal) const;
    void setSoundEnabled(int signal, bool enabled);
    bool soundEnabled(int signal) const;

    // Runs from the first signal of a pulse until "00" is due.
    QTimer *pulseTimer() { return &m_pulse; }

Q_SIGNALS:
    // A signal was given (before its command went out).
    void given(int signal);
    // A sound file of the working folder to play now.
    void soundRequested(const QString &fileName);

private:
    void endPulse();

    BoardLink &m_link;
    QTimer m_pulse{this};
    std::array<bool, 4> m_commands{{true, true, true, true}};
    std::array<bool, 4> m_sounds{{true, true, true, true}};
};
