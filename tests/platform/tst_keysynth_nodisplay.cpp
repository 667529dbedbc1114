#include "platform/keysynth.h"

#include <QCoreApplication>
#include <QTest>

// Without an X server to talk to, key synthesis does nothing, and the
// caller's message processing still runs after each of the two events.
class TestKeySynthNoDisplay : public QObject
{
    Q_OBJECT

private slots:
    void doesNothingQuietly_data();
    void doesNothingQuietly();
};

void TestKeySynthNoDisplay::doesNothingQuietly_data()
{
    QTest::addColumn<int>("virtualKey");
    QTest::newRow("A") << 0x41;
    QTest::newRow("X") << 0x58;
    QTest::newRow("not a letter") << 0x20;
}

void TestKeySynthNoDisplay::doesNothingQuietly()
{
    QFETCH(int, virtualKey);
    int after = 0;
    KeySynth::pressLetter(virtualKey, [&after] { ++after; });
    QCOMPARE(after, 2);
    // An empty callback is allowed.
    KeySynth::pressLetter(virtualKey, {});
}

int main(int argc, char *argv[])
{
    // Before anything looks at it.
    qunsetenv("DISPLAY");
    QCoreApplication app(argc, argv);
    TestKeySynthNoDisplay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_keysynth_nodisplay.moc"
