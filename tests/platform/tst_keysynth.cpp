/*
 * Sends synthetic letters to a focused line edit and checks both the events its window receives
 * and the text that results. One edit and one recorder serve all tests, so each test clears the
 * recorded events first. The callback given to KeySynth::pressLetter() lets the tests process
 * events between press and release; it runs twice a call, even for a code that gives no key.
 */
#include "platform/keysynth.h"

#include "keyrecorder.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

// Synthesised letter keys, as the window system (an X server, Windows)
// delivers them to the window that has the focus.
class TestKeySynth : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pressesLetter_data();
    void pressesLetter();
    void keepsOrder();
    void ignoresNonLetters_data();
    void ignoresNonLetters();

private:
    QLineEdit *edit = nullptr;
    KeyRecorder *recorder = nullptr;
    // Owns the edit, which in turn owns the recorder. QTEST_MAIN destroys the test object before
    // the application, as a widget requires.
    std::unique_ptr<QLineEdit> owner;
};

void TestKeySynth::initTestCase()
{
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && platform != QLatin1String("windows"))
        QSKIP("needs an X server (run under xvfb-run) or Windows");
    owner = std::make_unique<QLineEdit>();
    edit = owner.get();
    edit->show();
    edit->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(edit));
    edit->setFocus();
    recorder = new KeyRecorder(edit);
    edit->windowHandle()->installEventFilter(recorder);
}

void TestKeySynth::pressesLetter_data()
{
    QTest::addColumn<int>("virtualKey");
    QTest::addColumn<QString>("text");
    // The codes equal the capital letters' ASCII codes, but the text is small since no Shift is
    // held.
    QTest::newRow("A") << 0x41 << "a";
    QTest::newRow("H") << 0x48 << "h";
    QTest::newRow("L") << 0x4C << "l";
    QTest::newRow("X") << 0x58 << "x";
    QTest::newRow("Z") << 0x5A << "z";
}

void TestKeySynth::pressesLetter()
{
    QFETCH(int, virtualKey);
    QFETCH(QString, text);
    edit->clear();
    recorder->events.clear();

    QStringList seenAfter;
    KeySynth::pressLetter(virtualKey, [&] {
        QCoreApplication::processEvents();
        seenAfter << recorder->events.join(QLatin1Char(' '));
    });
    // Only the number of calls is checked, not what was seen in each: the window system may
    // deliver an event later, so the events are waited for below.
    QCOMPARE(seenAfter.size(), 2);
    QTRY_COMPARE(recorder->events, QStringList({"+" + text, "-" + text}));
    QCOMPARE(edit->text(), text);
}

void TestKeySynth::keepsOrder()
{
    edit->clear();
    recorder->events.clear();
    const auto pump = [] { QCoreApplication::processEvents(); };
    for (int key : {0x41, 0x48, 0x43, 0x42})
        KeySynth::pressLetter(key, pump);
    QTRY_COMPARE(recorder->presses(), QStringList({"a", "h", "c", "b"}));
    // The last press can arrive before its release; four letters make eight events.
    QTRY_COMPARE(recorder->events.size(), 8);
    QCOMPARE(edit->text(), QStringLiteral("ahcb"));
}

void TestKeySynth::ignoresNonLetters_data()
{
    QTest::addColumn<int>("virtualKey");
    QTest::newRow("zero") << 0;
    QTest::newRow("below A") << 0x40;
    QTest::newRow("above Z") << 0x5B;
    QTest::newRow("negative") << -1;
    // Its low 16 bits are 0x41, so a code cut to 16 bits would wrongly type "a".
    QTest::newRow("large") << 0x10041;
}

void TestKeySynth::ignoresNonLetters()
{
    QFETCH(int, virtualKey);
    recorder->events.clear();
    int after = 0;
    KeySynth::pressLetter(virtualKey, [&after] { ++after; });
    QCOMPARE(after, 2);
    // A letter afterwards is the first thing to arrive.
    KeySynth::pressLetter(0x51, [] { QCoreApplication::processEvents(); });
    // Waiting for Q avoids a fixed delay: a stray key from the rejected code would stand before it
    // in the list.
    QTRY_COMPARE(recorder->events.size(), 2);
    QCOMPARE(recorder->events, QStringList({"+q", "-q"}));
}

QTEST_MAIN(TestKeySynth)
#include "tst_keysynth.moc"
