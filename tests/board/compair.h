#pragma once

// A buzzer board on a serial port of Windows, standing in where a test cannot
// make pseudo terminals of its own (a Windows build's tests under Wine): two
// COM ports joined by a pair made before the test starts (tests/wine/boards.sh
// names the pairs in BZUK_COM_PAIRS, "COM1=COM21 COM3=COM23"). The station
// opens stationPath(); the test holds the other end. Same face as PtyPair.

#include "platform/serialline.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTest>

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
        // The station's own line: Qt's port would break Wine's loader in
        // the test's process as well (see platform/serialline.h).
        m_line = std::make_unique<SerialLine>();
        if (!m_line->open(ends.at(1), 9600)) {
            m_problem = QStringLiteral("cannot open the board's end %1").arg(ends.at(1));
            m_line.reset();
            return;
        }
        // What an earlier user of the pair left in it is not this test's.
        QTest::qWait(20);
        drop();
        QObject::connect(m_line.get(), &SerialLine::readyRead, m_line.get(), [this] { pump(); });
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
        if (!m_line)
            return false;
        QString error;
        const QDeadlineTimer deadline(5000);
        return m_line->write(bytes.constData(), bytes.size(), deadline, &error) &&
               m_line->drain(deadline);
    }

    // Takes what has arrived at the board's end.
    void pump()
    {
        if (!m_line || !m_reading)
            return;
        QByteArray bytes;
        char buf[512];
        qint64 msecs = 0;
        for (qint64 n; (n = m_line->read(buf, sizeof buf, &msecs)) > 0;)
            bytes.append(buf, n);
        if (bytes.isEmpty())
            return;
        received += bytes;
        arrivals.append({now(), bytes});
    }

    // The board stops reading, as a stalled board does: what the station
    // sends stays in the line once the board's end has its queue full.
    void stopReading() { m_reading = false; }
    // It reads again, everything that waits.
    void startReading()
    {
        m_reading = true;
        pump();
    }

private:
    void drop()
    {
        char buf[512];
        qint64 msecs = 0;
        while (m_line->read(buf, sizeof buf, &msecs) > 0) {
        }
    }

    std::unique_ptr<SerialLine> m_line;
    bool m_reading = true;
    QElapsedTimer m_clock;
    QString m_station;
    QString m_problem;
};
