#pragma once

// A buzzer board on a serial port of Windows, standing in where a test cannot
// make pseudo terminals of its own (a Windows build's tests under Wine): two
// COM ports joined by a pair made before the test starts (tests/wine/boards.sh
// names the pairs in BZUK_COM_PAIRS, "COM1=COM21 COM3=COM23"). The station
// opens stationPath(); the test holds the other end. Same face as PtyPair.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <memory>

class ComPair
{
public:
    struct Arrival
    {
        qint64 ms; // since the pair was taken
        QByteArray bytes;
    };

    // The index-th pair that the test was given.
    explicit ComPair(int index = 0)
    {
        m_clock.start();
        const QStringList pairs = QString::fromLocal8Bit(qgetenv("BZUK_COM_PAIRS"))
                                      .split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QStringList ends = pairs.value(index).split(QLatin1Char('='));
        if (ends.size() != 2) {
            m_problem = QStringLiteral("no port pair %1 in BZUK_COM_PAIRS (run the test through "
                                       "tests/wine/boards.sh)")
                            .arg(index);
            return;
        }
        m_station = ends.at(0);
        m_port = std::make_unique<QSerialPort>(ends.at(1));
        m_port->setBaudRate(9600);
        if (!m_port->open(QIODevice::ReadWrite)) {
            m_problem = QStringLiteral("cannot open the board's end %1: %2")
                            .arg(ends.at(1), m_port->errorString());
            m_port.reset();
            return;
        }
        // What an earlier user of the pair left in it is not this test's.
        m_port->clear();
        m_port->readAll();
        QObject::connect(m_port.get(), &QSerialPort::readyRead, m_port.get(), [this] { pump(); });
        // A read of everything starts the port's next read from the driver;
        // the driver's own arrival report may never come under Wine.
        m_poll = new QTimer(m_port.get());
        m_poll->setInterval(2);
        QObject::connect(m_poll, &QTimer::timeout, m_port.get(), [this] { pump(); });
        m_poll->start();
    }

    ComPair(const ComPair &) = delete;
    ComPair &operator=(const ComPair &) = delete;

    bool ok() const { return m_problem.isEmpty(); }
    QString problem() const { return m_problem; }
    QString stationPath() const { return m_station; }

    // What the board has been sent so far, and when each piece came.
    QByteArray received;
    QList<Arrival> arrivals;

    qint64 now() const { return m_clock.elapsed(); }

    // The board sends bytes.
    bool send(const QByteArray &bytes)
    {
        if (!m_port)
            return false;
        if (m_port->write(bytes) != bytes.size())
            return false;
        for (QDeadlineTimer deadline(5000); m_port->bytesToWrite() > 0 && !deadline.hasExpired();)
            m_port->waitForBytesWritten(int(deadline.remainingTime()));
        return m_port->bytesToWrite() == 0;
    }

    // Takes what has arrived at the board's end.
    void pump()
    {
        if (!m_port)
            return;
        const QByteArray bytes = m_port->readAll();
        if (bytes.isEmpty())
            return;
        received += bytes;
        arrivals.append({now(), bytes});
    }

    // The board stops reading, as a stalled board does: the port takes one
    // byte more, and the rest of what the station sends stays in the line.
    void stopReading()
    {
        m_poll->stop();
        m_port->blockSignals(true);
        m_port->setReadBufferSize(1);
    }
    // It reads again, everything that waits.
    void startReading()
    {
        m_port->setReadBufferSize(0);
        m_port->blockSignals(false);
        m_poll->start();
    }

private:
    std::unique_ptr<QSerialPort> m_port;
    QTimer *m_poll = nullptr;
    QElapsedTimer m_clock;
    QString m_station;
    QString m_problem;
};
