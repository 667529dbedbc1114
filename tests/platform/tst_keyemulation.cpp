#include "app/indicatorshape.h"
#include "app/pages/boardpanel.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "board/bserial.h"

#include "../board/ptypair.h"
#include "keyrecorder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

// Board presses turned into key presses, through a real X server, into the
// station's own window.
class TestKeyEmulation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void boardPressBecomesKey_data();
    void boardPressBecomesKey();
    void blockedButtonsEmulateNothing();

private:
    QTemporaryDir dir;
    std::unique_ptr<PtyPair> pty;
    std::unique_ptr<TbForm> form;
    // A child of form, which deletes it; the pointer is stale from cleanup() until the next
    // init().
    KeyRecorder *recorder = nullptr;
};

void TestKeyEmulation::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server (run under xvfb-run)");
    QVERIFY(dir.isValid());
    QDir::setCurrent(dir.path());
}

void TestKeyEmulation::init()
{
    pty = std::make_unique<PtyPair>();
    if (!pty->ok())
        QSKIP(qPrintable(pty->problem()));
    form = std::make_unique<TbForm>(1.0);
    form->toolsPage()->board()->PortCandidates = {pty->stationPath()};
    form->InitTimerTimer();
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    recorder = new KeyRecorder(form.get());
    form->windowHandle()->installEventFilter(recorder);

    form->toolsPage()->board()->ComSelector->setEditText(pty->stationPath());
    form->toolsPage()->board()->BtnConnect->click();
    QVERIFY(cnt);
    form->toolsPage()->board()->EnumCheck->setChecked(true);
    QVERIFY(fAutoReset);
}

void TestKeyEmulation::cleanup()
{
    // Disconnects while both the form and the terminal still exist.
    sDisconnect();
    form.reset();
    pty.reset();
    bAvrBrdReset();
}

void TestKeyEmulation::boardPressBecomesKey_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QColor>("indicator");
    const QColor silver(0xC0, 0xC0, 0xC0);
    // "4" is button 3, so player 3's key is K.
    QTest::newRow("C4") << QByteArray("C4") << QStringList{"k"} << silver;
    // The digit is a bit, 1, 2, 4 or 8 for buttons 1 to 4, and each player has four letters in a
    // row. C8 is player 3, button 4: 2 * 4 + 3 = 11 letters after "a", so "l".
    QTest::newRow("C8") << QByteArray("C8") << QStringList{"l"} << silver;
    QTest::newRow("A1 and B8 in one read")
        << QByteArray("A1B8") << QStringList{"a", "h"} << QColor(0xFF, 0, 0);
    // Reported from F down to A, yet the keys are expected in player order.
    QTest::newRow("every player") << QByteArray("F8E4D2C1B1A8")
                                  << QStringList{"d", "e", "i", "n", "s", "x"}
                                  << QColor(0, 0, 0xFF);
    QTest::newRow("pressed and released in one read")
        << QByteArray("A1A0") << QStringList{} << silver;
}

void TestKeyEmulation::boardPressBecomesKey()
{
    QFETCH(QByteArray, report);
    QFETCH(QStringList, keys);
    QFETCH(QColor, indicator);
    recorder->events.clear();
    form->toolsPage()->board()->Indicator->setBrushColor(Qt::black);

    // The tick that takes the report paints the indicator before it
    // emulates the keys.
    QVERIFY(pty->send(report));
    QTRY_COMPARE(form->toolsPage()->board()->Indicator->brushColor(), indicator);
    QCOMPARE(QList<int>({sPlayer1, sPlayer2, sPlayer3, sPlayer4, sPlayer5, sPlayer6}),
             QList<int>({0, 0, 0, 0, 0, 0}));
    QVERIFY(form->toolsPage()->board()->KbMonTimer->isActive());

    // A later press comes after all of them, and nothing else came between.
    QVERIFY(pty->send("B1"));
    keys << "e";
    QTRY_COMPARE(recorder->presses(), keys);
    QTRY_COMPARE(recorder->events.size(), 2 * keys.size());
    QCOMPARE(recorder->events.last(), QStringLiteral("-e"));
}

void TestKeyEmulation::blockedButtonsEmulateNothing()
{
    form->toolsPage()->board()->KbBlokCheck->setChecked(true);
    recorder->events.clear();
    QVERIFY(pty->send("C4"));
    QTRY_COMPARE(sPlayer3, quint8(3));
    // Unblocked, the next tick after a digit emulates what is latched.
    form->toolsPage()->board()->KbBlokCheck->setChecked(false);
    QVERIFY(pty->send("A2"));
    QTRY_COMPARE(recorder->presses(), QStringList({"b", "k"}));
    QCOMPARE(sPlayer3, quint8(0));
}

QTEST_MAIN(TestKeyEmulation)
#include "tst_keyemulation.moc"
