#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QtGlobal>

#include <memory>

// The buzzer board's serial line, each system in its own way: a device
// opened for exclusive reading and writing with the board's settings (8
// data bits, no parity, 1 stop bit, no flow control, DTR and RTS low), what
// it receives read as it comes, and what is written handed to the driver
// within a time limit.
//
// Each read is stamped with Clock::monotonicMsecs() when it was made. On
// Unix a reader thread of the line's own waits for the device and reads
// it the moment bytes arrive, so that the stamp does not wait for the
// thread the line lives in, which may be busy drawing; Qt's QSerialPort
// holds the device (its lock file, its exclusive use, the settings) and
// writes. On Windows it is the system's own handle without overlapped
// input and output, whose driver queue is looked at every few
// milliseconds. Qt's port waits there for arrivals with an overlapped
// WaitCommEvent from the moment it opens, and under Wine (8.0) every such
// wait ends in a thread that leaves the loader's list of threads broken:
// the next library that the station loads with thread-local data (the
// question editor's image plugins) crashes in the loader or spins there for
// good.
class SerialLine : public QObject
{
    Q_OBJECT

public:
    // What the line takes from the driver and holds for read(): the rest
    // waits in the driver, and beyond it in the board's own queues.
    static constexpr qint64 ReadQueueBytes = 2048;

    explicit SerialLine(QObject *parent = nullptr);
    ~SerialLine() override;

    // Opens name at baud with the board's other settings; false when the
    // device is missing, held by another program or refuses the settings.
    bool open(const QString &name, qint32 baud);
    void close();
    bool isOpen() const;
    QString portName() const;
    // The system's handle: a file descriptor, or a HANDLE on Windows.
    quint64 handle() const;

    // Bytes read from the device that wait for read().
    qint64 bytesAvailable() const;
    // Takes at most maxSize bytes of one read, the oldest first; msecs is
    // when that read was made.
    qint64 read(char *data, qint64 maxSize, qint64 *msecs);
    // Bytes in the driver's input queue that the line has not taken yet;
    // -1 when the open device no longer answers (an adapter pulled out). A
    // read that found nothing says nothing about the device; this does.
    qint64 queuedInput() const;
    // Reading goes on after a failure that left the device as it was.
    void resume();

    // Hands size bytes to the driver, waiting for room in its queue until
    // the deadline. Returns whether all of them went; a failure of the
    // system leaves its text in error.
    bool write(const char *data, qint64 size, const QDeadlineTimer &deadline, QString *error);
    // Waits until the driver has sent what it holds; false at the deadline.
    bool drain(const QDeadlineTimer &deadline);
    // Drops what the driver still holds for sending.
    void dropOutput();

    // Whether a device of that name opens now with the board's settings at
    // baud. It is closed again at once and left as it was.
    static bool opens(const QString &name, qint32 baud);

Q_SIGNALS:
    // Bytes came in and wait for read(). Emitted on the line's own thread.
    void readyRead();
    // A read or a write failed: the device may be gone, or the system
    // reported nothing but an empty read. queuedInput() tells which.
    void failed();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
