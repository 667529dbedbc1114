#include "app/iconimagelist.h"
#include "app/indicatorshape.h"
#include "app/messagebox.h"
#include "app/pages/boardpanel.h"
#include "app/pages/gamepage.h"
#include "app/pages/questionsetspanel.h"
#include "app/pages/registrationpage.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "board/boardlink.h"
#include "board/bserial.h"
#include "game/gamesession.h"
#include "platform/sound.h"
#include "projector/gameview.h"
#include "projector/projectorwindow.h"
#include "tests/app/formtesting.h"

#include "../board/linkport.h"
#include "../board/ptypair.h"
#include "tests/trywait.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSerialPort>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <QtTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/resource.h>

// The window's board handlers: connect button, poll and indicator, mode
// boxes, signals and the start-up port search, against a board stand-in on
// a pseudo-terminal pair.
class TestTbFormBoard : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_oldDir;
    // The board's stand-in on a pseudo-terminal pair, made when a test
    // first touches it: many of the board handlers need no board.
    class LazyPty
    {
    public:
        PtyPair *operator->() const
        {
            if (!m_pty)
                m_pty = std::make_unique<PtyPair>();
            return m_pty.get();
        }
        void reset() { m_pty.reset(); }

    private:
        mutable std::unique_ptr<PtyPair> m_pty;
    };
    LazyPty pty;
    std::unique_ptr<TbForm> form;
    // The board's controls on the tools page of form.
    BoardPanel *panel() const { return form->toolsPage()->board(); }
    QuickStepTimer m_quick; // the games' steps

    static const QColor Silver;
    // How often the station looks for a lost device again; tests look more
    // often.
    static constexpr int StationRetryMsecs = 1000;
    static constexpr int FastRetryMsecs = 50;

    // A window after its start-up sequence, which found no port. Its poll
    // ticks every 10 ms instead of 100, so that tests that wait for a tick
    // wait less; the interval itself is tst_tbform_window's.
    std::unique_ptr<TbForm> makeForm()
    {
        auto f = std::make_unique<TbForm>(1.0);
        f->toolsPage()->board()->PortCandidates = {QStringLiteral("/nonexistent/ttyNONE")};
        f->InitTimerTimer();
        f->toolsPage()->board()->KbMonTimer->setInterval(10);
        return f;
    }
    // The commands the board got, each signal's command in order, and the
    // end of a pulse ("00") after the last command of each pulse. Games on
    // a quick pacer give their signals closer together than a pulse lasts,
    // so where a pulse ends between two commands is left open.
    static bool signalledInOrder(const QByteArray &wire, const QList<QByteArray> &commands)
    {
        QString pattern = QStringLiteral("^");
        for (const QByteArray &c : commands)
            pattern += QString::fromLatin1(c) + QStringLiteral("(00)?");
        pattern += QLatin1Char('$');
        return wire.endsWith("00") && QRegularExpression(pattern).match(wire).hasMatch();
    }
    QStringList logLines() const
    {
        return form->toolsPage()->StatusText->toPlainText().split(QLatin1Char('\n'));
    }
    bool hasPicture(const QPushButton *button, int index) const
    {
        const QSize size(IconImageList::Size, IconImageList::Size);
        return button->icon().pixmap(size).toImage() ==
               form->Icons->icon(index).pixmap(size).toImage();
    }
    // The poll's ticks a minute apart, and counted: what the board sends
    // in a test is then taken on its arrival or not at all.
    void slowPoll()
    {
        panel()->KbMonTimer->setInterval(60000);
        panel()->KbMonTimer->start();
        panel()->KbMonTimer->installEventFilter(this);
        m_ticks = 0;
    }
    // Counts the poll's ticks from now on, at its own interval.
    void countPollTicks()
    {
        panel()->KbMonTimer->installEventFilter(this);
        m_ticks = 0;
    }
    // Waits until the poll has ticked n more times: what those ticks would
    // change, they have had their chance to.
    bool pollTicks(int n)
    {
        const int until = m_ticks + n;
        return QTest::qWaitFor([&] { return m_ticks >= until; });
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (form && watched == panel()->KbMonTimer && event->type() == QEvent::Timer)
            ++m_ticks;
        return QObject::eventFilter(watched, event);
    }
    int m_ticks = 0; // ticks of KbMonTimer, once counted
    // The log lines of the device at the board's port going and coming back.
    QString lostLine() const
    {
        return QStringLiteral("Zariadenie na porte ") + pty->stationPath() +
               QStringLiteral(" je odpojené, čaká sa na jeho návrat.");
    }
    QString backLine() const
    {
        return QStringLiteral("Zariadenie na porte ") + pty->stationPath() +
               QStringLiteral(" je späť, spojenie obnovené.");
    }
    // Processor time of the whole process, in milliseconds.
    static qint64 processorMsecs()
    {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000 +
               (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
    }
    static long residentKiB()
    {
        std::FILE *status = std::fopen("/proc/self/status", "r");
        if (!status)
            return -1;
        long kib = -1;
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            if (std::strncmp(line, "VmRSS:", 6) == 0)
                kib = std::strtol(line + 6, nullptr, 10);
        }
        std::fclose(status);
        return kib;
    }
    // A game of the given question lines, answers after the last ';'.
    void prepareGame(const QByteArray &lines, int questions)
    {
        QFile set(QStringLiteral("question_board.csv"));
        QVERIFY(set.open(QIODevice::WriteOnly));
        set.write("Doska\r\n" + lines);
        set.close();
        QVERIFY(form->toolsPage()->questions()->LoadQuestionSet(
            QStringLiteral("question_board.csv"), 0));
        form->toolsPage()->questions()->numQuestion->setValue(questions);
        form->toolsPage()->BlinkSpeed->setValue(10);
        form->game()->setStepTimer(&m_quick);
        form->registrationPage()->InputName->setText(QStringLiteral("Eva"));
        form->registrationPage()->InputAddress->setEditText(QStringLiteral("Škola"));
        form->registrationPage()->InputEmail->setText(QStringLiteral("eva@x"));
        form->registrationPage()->InputClass->setEditText(QStringLiteral("2B"));
        form->BackPageControl->setCurrentIndex(TbForm::RegistrationTab);
    }
    bool waitingForAnswer() const { return form->game()->phase() == GameSession::Phase::Answering; }
    void connectBoard()
    {
        panel()->ComSelector->setEditText(pty->stationPath());
        panel()->BtnConnect->click();
        QVERIFY(cnt);
    }
    // Waits until everything the station sent before has reached the board.
    void settleWire()
    {
        const bool wasConnected = cnt;
        if (!wasConnected)
            QVERIFY(sConnect(pty->stationPath()));
        sSend("!!");
        TRY_VERIFY(pty->received.endsWith("!!"));
        pty->received.chop(2);
        if (!wasConnected)
            sDisconnect();
    }
    static void writeWav(const QString &name)
    {
        // 8 kHz, 8-bit mono, a few samples of silence.
        QByteArray data(16, char(0x80));
        QByteArray wav = "RIFF";
        auto le32 = [](quint32 v) {
            QByteArray b(4, 0);
            qToLittleEndian(v, b.data());
            return b;
        };
        auto le16 = [](quint16 v) {
            QByteArray b(2, 0);
            qToLittleEndian(v, b.data());
            return b;
        };
        wav += le32(36 + data.size()) + "WAVEfmt " + le32(16) + le16(1) + le16(1) + le32(8000) +
               le32(8000) + le16(1) + le16(8) + "data" + le32(data.size()) + data;
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(wav);
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void connectButton();
    void connectButtonFailure();
    void signal_data();
    void signal();
    void secondSignalDoesNotLengthenPulse();
    void indicatorColour_data();
    void indicatorColour();
    void boardReportTurnsIndicator();
    void blockedButtonsKeepIndicator();
    void indicatorReset();
    void modeBoxes_data();
    void modeBoxes();
    void keyboardControlBlocksBoard();
    void keyEmulationClearsValues();
    void pollTimerOffWhileRunning();
    void portSearch();
    void portSearchFindsNothing();
    void connectDuringPortSearch_data();
    void connectDuringPortSearch();
    void linkOutlivesWindow();
    void boardAnswersGame();
    void pressTakenOnArrival_data();
    void pressTakenOnArrival();
    void pressDuringTickTakenAfterIt();
    void arrivalWhilePollIsOff();
    void floodKeepsMemoryFlat();
    void pressReleasePairsThroughTheWindow();
    void backlogNeverAnswersAQuestion();
    void deviceGoneDuringQuestion();
    void disconnectWhileDeviceGone();
    void clockStandsWhileDeviceGone();
    void startAsksWithoutTheBoard_data();
    void startAsksWithoutTheBoard();
    void lostIndicatorUnlikeAnyButton_data();
    void lostIndicatorUnlikeAnyButton();
};

const QColor TestTbFormBoard::Silver(0xC0, 0xC0, 0xC0);

void TestTbFormBoard::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_oldDir = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
}

void TestTbFormBoard::cleanupTestCase()
{
    QDir::setCurrent(m_oldDir);
}

void TestTbFormBoard::init()
{
    if (QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty())
        QSKIP("socat is not installed");
    form = makeForm();
    bAvrBrdReset();
}

void TestTbFormBoard::cleanup()
{
    sDisconnect();
    BoardLink::instance().setRetryInterval(StationRetryMsecs);
    form.reset();
    pty.reset();
    bAvrBrdReset();
    RemoveFilesIn(m_dir.path());
}

void TestTbFormBoard::connectButton()
{
    QCOMPARE(panel()->BtnConnect->text(), QStringLiteral("Pripojiť"));
    QVERIFY(hasPicture(panel()->BtnConnect, 147));

    connectBoard();
    QCOMPARE(panel()->BtnConnect->text(), QStringLiteral("Odpojiť"));
    QVERIFY(hasPicture(panel()->BtnConnect, 165));
    QVERIFY(logLines().last().startsWith("Pripojeny na port: " + pty->stationPath() + " ["));
    QVERIFY(logLines().last().endsWith("h]."));

    panel()->BtnConnect->click();
    QVERIFY(!cnt);
    QCOMPARE(panel()->BtnConnect->text(), QStringLiteral("Pripojiť"));
    QVERIFY(hasPicture(panel()->BtnConnect, 147));
    QCOMPARE(logLines().last(), QStringLiteral("Odpojene."));
}

void TestTbFormBoard::connectButtonFailure()
{
    panel()->ComSelector->setEditText(QStringLiteral("/nonexistent/ttyBOARD"));
    const QString failed = QStringLiteral("Nepodarilo sa otvorit port: /nonexistent/ttyBOARD.");
    panel()->BtnConnect->click();
    QCOMPARE(panel()->BtnConnect->text(), QStringLiteral("Pripojiť"));
    QVERIFY(hasPicture(panel()->BtnConnect, 147));
    QCOMPARE(logLines().last(), failed);
    panel()->BtnConnect->click();
    QCOMPARE(logLines().mid(logLines().size() - 2), QStringList({failed, failed}));
    QVERIFY(!cnt);
}

void TestTbFormBoard::signal_data()
{
    QTest::addColumn<int>("signal");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("commandBox");
    QTest::addColumn<bool>("soundBox");
    QTest::addColumn<bool>("soundFile");
    QTest::addColumn<QByteArray>("wire");
    QTest::addColumn<QString>("sound");

    const struct
    {
        int n;
        const char *command;
        const char *file;
    } signals_[] = {{1, "11", "error.wav"},
                    {2, "22", "good.wav"},
                    {3, "33", "winner.wav"},
                    {4, "44", "start.wav"}};
    for (const auto &s : signals_) {
        const QByteArray cmd(s.command);
        const QString file = QString::fromLatin1(s.file);
        QTest::addRow("%d connected", s.n)
            << s.n << true << true << true << true << cmd + "00" << file;
        QTest::addRow("%d command not allowed", s.n)
            << s.n << true << false << true << true << QByteArray("00") << file;
        QTest::addRow("%d sound not allowed", s.n)
            << s.n << true << true << false << true << cmd + "00" << QString();
        QTest::addRow("%d no sound file", s.n)
            << s.n << true << true << true << false << cmd + "00" << QString();
        QTest::addRow("%d not connected", s.n)
            << s.n << false << true << true << true << QByteArray() << file;
    }
}

void TestTbFormBoard::signal()
{
    QFETCH(int, signal);
    QFETCH(bool, connected);
    QFETCH(bool, commandBox);
    QFETCH(bool, soundBox);
    QFETCH(bool, soundFile);
    QFETCH(QByteArray, wire);
    QFETCH(QString, sound);

    QPushButton *const buttons[] = {panel()->BtnSig1, panel()->BtnSig2, panel()->BtnSig3,
                                    panel()->BtnSig4};
    QCheckBox *const commandBoxes[] = {panel()->chSigAEnable, panel()->chSigBEnable,
                                       panel()->chSigCEnable, panel()->chSigDEnable};
    QCheckBox *const soundBoxes[] = {panel()->chSndAEnable, panel()->chSndBEnable,
                                     panel()->chSndCEnable, panel()->chSndDEnable};
    const char *const files[] = {"error.wav", "good.wav", "winner.wav", "start.wav"};
    if (soundFile)
        writeWav(QString::fromLatin1(files[signal - 1]));
    commandBoxes[signal - 1]->setChecked(commandBox);
    soundBoxes[signal - 1]->setChecked(soundBox);
    if (connected)
        connectBoard();
    // The pulse's length is secondSignalDoesNotLengthenPulse's.
    panel()->SigTimer->setInterval(10);
    const QStringList logBefore = logLines();
    Sound::play(QString()); // silence, so that current() tells what the click played

    buttons[signal - 1]->click();
    QVERIFY(panel()->SigTimer->isActive());
    QCOMPARE(Sound::current(), sound.isEmpty() ? QString() : QDir(m_dir.path()).filePath(sound));
    TRY_VERIFY(!panel()->SigTimer->isActive());
    QCOMPARE(logLines(), logBefore);
    settleWire();
    QCOMPARE(pty->received, wire);
}

void TestTbFormBoard::secondSignalDoesNotLengthenPulse()
{
    connectBoard();
    const qint64 clicked = pty->now();
    panel()->BtnSig4->click();
    const int remaining = panel()->SigTimer->remainingTime();
    // Time passes without messages being processed, so the pulse cannot end
    // before the second click.
    QThread::msleep(30);
    panel()->BtnSig2->click();
    QVERIFY(panel()->SigTimer->isActive());
    // Restarted, it would have about 100 ms to go again.
    QVERIFY2(
        panel()->SigTimer->remainingTime() <= remaining - 20,
        qPrintable(
            QStringLiteral("%1 of %2").arg(panel()->SigTimer->remainingTime()).arg(remaining)));
    TRY_VERIFY(!panel()->SigTimer->isActive());
    settleWire();
    QCOMPARE(pty->received, QByteArray("442200"));
    for (const PtyPair::Arrival &a : pty->arrivals) {
        if (a.bytes.contains("00"))
            qInfo("pulse end arrived %lld ms after the first click", a.ms - clicked);
    }

    // Two clicks in one go give one pulse end as well.
    pty->received.clear();
    panel()->BtnSig1->click();
    panel()->BtnSig3->click();
    TRY_VERIFY(!panel()->SigTimer->isActive());
    settleWire();
    QCOMPARE(pty->received, QByteArray("113300"));
}

void TestTbFormBoard::indicatorColour_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("none") << 0 << Silver;
    QTest::newRow("1 red") << 1 << QColor(0xFF, 0, 0);
    QTest::newRow("2 green") << 2 << QColor(0, 0x80, 0);
    QTest::newRow("3 yellow") << 3 << QColor(0xFF, 0xFF, 0);
    QTest::newRow("4 blue") << 4 << QColor(0, 0, 0xFF);
    QTest::newRow("5 unchanged") << 5 << QColor(Qt::black);
    QTest::newRow("255 unchanged") << 255 << QColor(Qt::black);
}

void TestTbFormBoard::indicatorColour()
{
    QFETCH(int, value);
    QFETCH(QColor, colour);
    // Not connected: the poll runs all the same and repaints on request.
    panel()->Indicator->setBrushColor(Qt::black);
    sPlayer1 = quint8(value);
    panel()->IndikatorView = true;
    TRY_VERIFY(!panel()->IndikatorView);
    QCOMPARE(panel()->Indicator->brushColor(), colour);
    QCOMPARE(int(sPlayer1), value);
}

void TestTbFormBoard::boardReportTurnsIndicator()
{
    connectBoard();
    QVERIFY(pty->send("A2"));
    TRY_COMPARE(sPlayer1, quint8(2));
    TRY_COMPARE(panel()->Indicator->brushColor(), QColor(0, 0x80, 0));
    // The value stays for the game.
    countPollTicks();
    QVERIFY(pollTicks(2));
    QCOMPARE(sPlayer1, quint8(2));
    QVERIFY(panel()->KbMonTimer->isActive());

    QVERIFY(pty->send("A8"));
    TRY_COMPARE(panel()->Indicator->brushColor(), QColor(0, 0, 0xFF));
    QCOMPARE(sPlayer1, quint8(4));
}

void TestTbFormBoard::blockedButtonsKeepIndicator()
{
    connectBoard();
    panel()->KbBlokCheck->setChecked(true);
    panel()->Indicator->setBrushColor(Qt::black);
    panel()->IndikatorView = true;
    QVERIFY(pty->send("A4"));
    TRY_COMPARE(sPlayer1, quint8(3));
    countPollTicks();
    QVERIFY(pollTicks(2));
    QCOMPARE(panel()->Indicator->brushColor(), QColor(Qt::black));
    QVERIFY(panel()->IndikatorView); // left set while blocked

    // Unblocked, the indicator catches up at the next tick.
    panel()->KbBlokCheck->setChecked(false);
    TRY_COMPARE(panel()->Indicator->brushColor(), QColor(0xFF, 0xFF, 0));
    QVERIFY(!panel()->IndikatorView);
    QCOMPARE(sPlayer1, quint8(3));
}

void TestTbFormBoard::indicatorReset()
{
    panel()->Indicator->setBrushColor(Qt::black);
    sPlayer1 = 2;
    sPlayer4 = 3;
    sPlayer = 'D';
    panel()->BtnIndicatorReset->click();
    QCOMPARE(QList<int>({sPlayer1, sPlayer2, sPlayer3, sPlayer4, sPlayer5, sPlayer6}),
             QList<int>({0, 0, 0, 0, 0, 0}));
    QCOMPARE(sPlayer, ' ');
    QVERIFY(panel()->IndikatorView);
    TRY_COMPARE(panel()->Indicator->brushColor(), Silver);
    QVERIFY(!panel()->IndikatorView);
}

void TestTbFormBoard::modeBoxes_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("onLine");
    QTest::addColumn<QString>("offLine");
    QTest::newRow("EnumCheck") << "EnumCheck"
                               << "Zapnutá emulácia tlačidiel."
                               << "Vypnutá emulácia tlačidiel.";
    QTest::newRow("KeyboardCheck") << "KeyboardCheck"
                                   << "Povolenie ovládania hry pomocou klávesnice."
                                   << "Zakazanie ovládania hry pomocou klávesnice";
}

void TestTbFormBoard::modeBoxes()
{
    QFETCH(QString, box);
    QFETCH(QString, onLine);
    QFETCH(QString, offLine);
    auto *check = form->findChild<QCheckBox *>(box);
    QVERIFY(check);
    bool &flag = box == QLatin1String("EnumCheck") ? fAutoReset : fBlock;
    bool &other = box == QLatin1String("EnumCheck") ? fBlock : fAutoReset;
    QVERIFY(!flag);

    check->click();
    QCOMPARE(logLines().last(), onLine);
    QVERIFY(flag);
    QVERIFY(!other);
    check->click();
    QCOMPARE(logLines().last(), offLine);
    QVERIFY(!flag);
    check->setChecked(true);
    QCOMPARE(logLines().last(), onLine);
    QVERIFY(flag);
    QCOMPARE(logLines().size(), 4); // the port search's line and these three
    check->setChecked(false);
}

void TestTbFormBoard::keyboardControlBlocksBoard()
{
    connectBoard();
    panel()->KeyboardCheck->setChecked(true);
    panel()->Indicator->setBrushColor(Qt::black);
    QVERIFY(pty->send("A1"));
    // The digit still makes the tick repaint, from the unchanged value.
    TRY_COMPARE(panel()->Indicator->brushColor(), Silver);
    QCOMPARE(sPlayer1, quint8(0));
    QCOMPARE(sPlayer, 'A');

    panel()->KeyboardCheck->setChecked(false);
    QVERIFY(pty->send("A1"));
    TRY_COMPARE(sPlayer1, quint8(1));
}

void TestTbFormBoard::keyEmulationClearsValues()
{
    connectBoard();
    panel()->EnumCheck->setChecked(true);
    panel()->Indicator->setBrushColor(Qt::black);
    QVERIFY(pty->send("C4"));
    TRY_COMPARE(panel()->Indicator->brushColor(), Silver);
    QCOMPARE(sPlayer3, quint8(0));

    // Pressed and released in one read: nothing left, the indicator silver.
    panel()->Indicator->setBrushColor(Qt::black);
    QVERIFY(pty->send("A1A0"));
    TRY_COMPARE(panel()->Indicator->brushColor(), Silver);
    QCOMPARE(sPlayer1, quint8(0));

    // A key press from the keyboard control is emulated and cleared too.
    panel()->Indicator->setBrushColor(Qt::black);
    sPlayer1 = 4;
    sPlayer2 = 2;
    panel()->IndikatorView = true;
    TRY_VERIFY(!panel()->IndikatorView);
    QCOMPARE(panel()->Indicator->brushColor(), QColor(0, 0, 0xFF));
    QCOMPARE(sPlayer1, quint8(0));
    QCOMPARE(sPlayer2, quint8(0));
}

void TestTbFormBoard::pollTimerOffWhileRunning()
{
    panel()->EnumCheck->setChecked(true);
    sPlayer1 = 1;
    sPlayer6 = 4;
    panel()->IndikatorView = true;
    QList<bool> activeInside;
    // Runs in the key emulation's message processing.
    QTimer::singleShot(0, form.get(), [&] { activeInside << panel()->KbMonTimer->isActive(); });
    panel()->KbMonTimerTimer();
    QCOMPARE(activeInside, QList<bool>{false});
    QVERIFY(panel()->KbMonTimer->isActive());
    QCOMPARE(panel()->KbMonTimer->remainingTime() > 0, true);
    QCOMPARE(sPlayer1, quint8(0));
    QCOMPARE(sPlayer6, quint8(0));
}

void TestTbFormBoard::portSearch()
{
    PtyPair second;
    PtyPair held;
    QVERIFY(second.ok() && held.ok());
    QSerialPort holder;
    holder.setPortName(held.stationPath());
    QVERIFY(holder.open(QIODevice::ReadWrite));

    auto f = std::make_unique<TbForm>(1.0);
    f->toolsPage()->board()->ComSelector->addItem(QStringLiteral("old entry"));
    f->toolsPage()->board()->PortCandidates = {
        QStringLiteral("/nonexistent/ttyA"), pty->stationPath(), held.stationPath(),
        second.stationPath(), QStringLiteral("/nonexistent/ttyB")};
    QElapsedTimer took;
    took.start();
    f->InitTimerTimer();
    qInfo("start-up search of %lld candidates took %lld ms",
          qint64(f->toolsPage()->board()->PortCandidates.size()), took.elapsed());

    QCOMPARE(f->toolsPage()->board()->ComSelector->count(), 2);
    QCOMPARE(f->toolsPage()->board()->ComSelector->itemText(0), pty->stationPath());
    QCOMPARE(f->toolsPage()->board()->ComSelector->itemText(1), second.stationPath());
    QCOMPARE(f->toolsPage()->board()->ComSelector->currentText(), pty->stationPath());
    QCOMPARE(f->toolsPage()->StatusText->toPlainText(), QStringLiteral("Nájdene 2 spojenia."));
    QVERIFY(!cnt);
    QCOMPARE(f->toolsPage()->board()->BtnConnect->text(), QStringLiteral("Pripojiť"));
    QVERIFY(!f->InitTimer->isActive());

    // The link now writes into this window's log.
    sSend("11");
    QCOMPARE(f->toolsPage()->StatusText->toPlainText().split(QLatin1Char('\n')).last(),
             QStringLiteral("Nemozno odoslat data. Rozhranie nie je pripojene."));

    // The box connects to the port it shows.
    f->toolsPage()->board()->BtnConnect->click();
    QVERIFY(cnt);
    sDisconnect();
}

void TestTbFormBoard::portSearchFindsNothing()
{
    auto f = std::make_unique<TbForm>(1.0);
    f->toolsPage()->board()->ComSelector->addItem(QStringLiteral("old entry"));
    f->toolsPage()->board()->ComSelector->setEditText(QStringLiteral("COM7"));
    f->toolsPage()->board()->PortCandidates = {QStringLiteral("/nonexistent/ttyA"),
                                               QStringLiteral("COM1")};
    f->InitTimerTimer();
    QCOMPARE(f->toolsPage()->board()->ComSelector->count(), 0);
    QCOMPARE(f->toolsPage()->board()->ComSelector->currentText(), QStringLiteral("COM7"));
    QCOMPARE(f->toolsPage()->StatusText->toPlainText(), QStringLiteral("Nájdene 0 spojenia."));
    QVERIFY(!cnt);
}

// "Pripojiť" clicked while the start-up search tries the ports (it lets
// the window handle events between two tries): the link stays connected to
// the port the operator chose, the button offers to disconnect, and the box
// shows that port. A port the link holds by then counts as found.
void TestTbFormBoard::connectDuringPortSearch_data()
{
    QTest::addColumn<bool>("candidate"); // the operator's port is one the search tries
    QTest::newRow("a port of its own") << false;
    QTest::newRow("a port the search tries later") << true;
}

void TestTbFormBoard::connectDuringPortSearch()
{
    QFETCH(bool, candidate);
    PtyPair second;
    PtyPair chosen;
    QVERIFY(second.ok() && chosen.ok());
    auto f = std::make_unique<TbForm>(1.0);
    f->toolsPage()->board()->PortCandidates = {pty->stationPath(), second.stationPath()};
    if (candidate)
        f->toolsPage()->board()->PortCandidates << chosen.stationPath();
    f->toolsPage()->board()->ComSelector->setEditText(chosen.stationPath());
    int clicks = 0;
    // Runs at the search's first turn of the event loop, after one try.
    QTimer::singleShot(0, f.get(), [&] {
        ++clicks;
        f->toolsPage()->board()->BtnConnect->click();
    });
    f->InitTimerTimer();

    QCOMPARE(clicks, 1);
    QVERIFY(cnt);
    QCOMPARE(sDev, chosen.stationPath());
    QCOMPARE(f->toolsPage()->board()->BtnConnect->text(), QStringLiteral("Odpojiť"));
    QCOMPARE(f->toolsPage()->board()->ComSelector->currentText(), chosen.stationPath());
    QStringList listed = {pty->stationPath(), second.stationPath()};
    if (candidate)
        listed << chosen.stationPath();
    QCOMPARE(ComboEntries(f->toolsPage()->board()->ComSelector), listed);
    QCOMPARE(f->toolsPage()->StatusText->toPlainText(),
             QStringLiteral("Nájdene %1 spojenia.").arg(listed.size()));

    // The link works, and the button takes it down.
    sSend("44");
    TRY_COMPARE(chosen.received, QByteArray("44"));
    f->toolsPage()->board()->BtnConnect->click();
    QVERIFY(!cnt);
    QCOMPARE(f->toolsPage()->board()->BtnConnect->text(), QStringLiteral("Pripojiť"));
}

void TestTbFormBoard::linkOutlivesWindow()
{
    form.reset();
    // The window the link wrote to is gone; its lines go nowhere.
    sSend("11");
    QVERIFY(!sConnect(QStringLiteral("/nonexistent/ttyA")));
    form = makeForm();
    sSend("11");
    QCOMPARE(logLines().last(),
             QStringLiteral("Nemozno odoslat data. Rozhranie nie je pripojene."));
}

void TestTbFormBoard::boardAnswersGame()
{
    // Three questions; the board answers right, wrong, right.
    prepareGame("Otázka 1;A;B;C;D;2\r\nOtázka 2;A;B;C;D;3\r\nOtázka 3;A;B;C;D;4\r\n", 3);
    connectBoard();
    pty->received.clear();

    const QList<QByteArray> answers = {"A2", "A1", "A8"};
    int answered = 0;
    QString lastQuestion;
    QElapsedTimer clock;
    clock.start();
    QTimer board;
    board.setInterval(5);
    connect(&board, &QTimer::timeout, this, [&] {
        if (clock.elapsed() > 60000) {
            form->game()->stop(); // something is stuck: end the game
            return;
        }
        const QString question = form->gamePage()->TextPanel->text();
        // The board answers a question once it is shown and waited for, and
        // after the pulse of the signal before has ended.
        if (!waitingForAnswer() || panel()->SigTimer->isActive() || question == lastQuestion ||
            answered >= answers.size())
            return;
        lastQuestion = question;
        pty->send(answers.at(answered++));
    });
    board.start();
    QVERIFY(form->registrationPage()->BtnStart->isEnabled());
    form->registrationPage()->BtnStart->click();
    QVERIFY(WaitForGameToEnd(*form, 60000));
    board.stop();

    QCOMPARE(answered, 3);
    QVERIFY(logLines().contains(QStringLiteral("Počet bodov: 2")));
    TRY_VERIFY2(signalledInOrder(pty->received, {"44", "22", "11", "22", "33"}),
                pty->received.constData());
    QVERIFY(!panel()->SigTimer->isActive());
}

// Bytes from the board run the poll's tick when they arrive, with the
// tick's own effects on the latched values, the indicator and the key
// emulation; the timer's tick, a minute away, plays no part.
void TestTbFormBoard::pressTakenOnArrival_data()
{
    QTest::addColumn<QList<QByteArray>>("sends");
    QTest::addColumn<QString>("mode"); // the check box ticked, if any
    QTest::addColumn<int>("latched");  // sPlayer1 afterwards
    QTest::addColumn<QColor>("indicator");

    using B = QList<QByteArray>;
    QTest::newRow("a press") << B{"A2"} << QString() << 2 << QColor(0, 0x80, 0);
    QTest::newRow("letter and digit apart")
        << B{"A", "4"} << QString() << 3 << QColor(0xFF, 0xFF, 0);
    // The letter ends the first read of 256 bytes, the digit starts the next.
    QTest::newRow("digit past one read") << B{QByteArray(255, 'x') + "A1" + QByteArray(43, 'y')}
                                         << QString() << 1 << QColor(0xFF, 0, 0);
    QTest::newRow("buttons blocked") << B{"A8"} << "KbBlokCheck" << 4 << QColor(Qt::black);
    QTest::newRow("key emulation") << B{"A1"} << "EnumCheck" << 0 << QColor(0xFF, 0, 0);
    QTest::newRow("keyboard control") << B{"A1"} << "KeyboardCheck" << 0 << Silver;
}

void TestTbFormBoard::pressTakenOnArrival()
{
    QFETCH(QList<QByteArray>, sends);
    QFETCH(QString, mode);
    QFETCH(int, latched);
    QFETCH(QColor, indicator);
    connectBoard();
    if (!mode.isEmpty())
        form->findChild<QCheckBox *>(mode)->setChecked(true);
    slowPoll();
    panel()->Indicator->setBrushColor(Qt::black);

    for (const QByteArray &bytes : sends) {
        QVERIFY(pty->send(bytes));
        if (bytes == "A")
            TRY_COMPARE(sPlayer, 'A');
    }
    // The press is latched when it arrives, and the tick it brings along
    // takes it from there.
    TRY_VERIFY(sPlayer1 == latched && panel()->Indicator->brushColor() == indicator &&
               !sHasInput());
    QCOMPARE(m_ticks, 0);
    QVERIFY(panel()->KbMonTimer->isActive());
}

// A press that comes while a tick runs (its key emulation handles events)
// is latched when it arrives, but the tick leaves it alone: the tick right
// after it takes it.
void TestTbFormBoard::pressDuringTickTakenAfterIt()
{
    connectBoard();
    slowPoll();
    panel()->EnumCheck->setChecked(true);
    panel()->Indicator->setBrushColor(Qt::black);
    sPlayer1 = 1;
    panel()->IndikatorView = true;
    bool arrived = false;
    QTimer::singleShot(0, form.get(), [&] {
        pty->send("A4");
        arrived = QTest::qWaitFor([] { return sPlayer1 == 3; }, 5000);
    });
    panel()->KbMonTimerTimer();
    QVERIFY(arrived);
    QCOMPARE(panel()->Indicator->brushColor(), QColor(0xFF, 0, 0));
    QCOMPARE(sPlayer1, quint8(3));
    TRY_COMPARE(panel()->Indicator->brushColor(), QColor(0xFF, 0xFF, 0));
    QCOMPARE(sPlayer1, quint8(0));
    QCOMPARE(m_ticks, 0);
}

// Tests stop KbMonTimer to keep polls out: a press is still latched when it
// arrives, and the indicator waits for the poll.
void TestTbFormBoard::arrivalWhilePollIsOff()
{
    connectBoard();
    panel()->Indicator->setBrushColor(Qt::black);
    panel()->KbMonTimer->stop();
    QSignalSpy pressed(&BoardLink::instance(), &BoardLink::pressed);
    QVERIFY(pty->send("A2"));
    QVERIFY(pressed.wait());
    QCOMPARE(sPlayer1, quint8(2));
    QCoreApplication::processEvents();
    QCOMPARE(panel()->Indicator->brushColor(), QColor(Qt::black));
    QVERIFY(!panel()->KbMonTimer->isActive());

    panel()->KbMonTimer->start();
    TRY_COMPARE(panel()->Indicator->brushColor(), QColor(0, 0x80, 0));
}

// A board floods the port with presses. The station takes them as they
// come, its memory stays flat, the window goes on with its other events,
// and the press after the flood is taken the first time.
void TestTbFormBoard::floodKeepsMemoryFlat()
{
    connectBoard();
    const long before = residentKiB();
    int fired = 0; // ticks of another timer while the flood came in
    QTimer other;
    connect(&other, &QTimer::timeout, this, [&] { ++fired; });
    other.start(10);
    qint64 presses = 0;
    QObject counter;
    connect(&BoardLink::instance(), &BoardLink::pressed, &counter, [&] { ++presses; });

    constexpr qint64 Flood = 1 << 19;
    const qint64 sent = pty->flood("A1", Flood);
    QCOMPARE(sent, Flood);
    TRY_COMPARE(presses, Flood / 2);
    QVERIFY(pty->send("B2"));
    TRY_COMPARE(sPlayer2, quint8(2));
    QCOMPARE(presses, Flood / 2 + 1);
    const long grown = residentKiB() - before;
    qInfo("resident memory grew by %ld KiB", grown);
    QVERIFY2(grown < 2048, qPrintable(QString::number(grown)));
    QCOMPARE(sPlayer1, quint8(1));
    QVERIFY(fired > 0);
    QVERIFY(!logLines().contains(lostLine()));
}

// Press and release pairs of players B to F, 0 to 4 ms apart, while the
// window polls: no lost board in the status log and no press lost.
void TestTbFormBoard::pressReleasePairsThroughTheWindow()
{
    connectBoard();
    panel()->KbMonTimer->setInterval(100); // the station's own poll
    constexpr int Pairs = 300;
    const PressReleasePairs script = pressReleasePairs(Pairs, 7);
    int presses = 0;
    QObject counter;
    connect(&BoardLink::instance(), &BoardLink::pressed, &counter, [&] { ++presses; });
    bool all = false;
    {
        PacedBoard board(pty->boardEnd(), script);
        all = QTest::qWaitFor([&] { return board.done() && presses >= Pairs; }, Pairs * 20 + 10000);
    }
    QVERIFY2(all, qPrintable(QString::number(presses)));
    QCOMPARE(presses, Pairs);
    QVERIFY(!logLines().contains(lostLine()));
    QVERIFY(!panel()->Indicator->deviceLost());
}

// Presses that reached the station before a question was shown are dropped
// with the latched values when the question is shown: the question waits
// through poll ticks until the board presses again.
void TestTbFormBoard::backlogNeverAnswersAQuestion()
{
    prepareGame("Otázka 1;A;B;C;D;2\r\n", 1);
    connectBoard();
    // The backlog: more presses than the line's queue holds, all latched.
    panel()->KbMonTimer->stop();
    qint64 presses = 0;
    QObject counter;
    connect(&BoardLink::instance(), &BoardLink::pressed, &counter, [&] { ++presses; });
    QVERIFY(pty->send(QByteArray("A1").repeated(1500)));
    TRY_COMPARE(presses, 1500);
    QCOMPARE(sPlayer1, quint8(1));
    panel()->KbMonTimer->start();
    panel()->KbMonTimer->installEventFilter(this);
    m_ticks = 0;
    pty->received.clear();

    int ticksAtQuestion = -1;
    int ticksWaited = -1;
    QElapsedTimer clock;
    clock.start();
    QTimer board;
    board.setInterval(5);
    connect(&board, &QTimer::timeout, this, [&] {
        if (clock.elapsed() > 60000)
            form->game()->stop(); // something is stuck: end the game
        if (!waitingForAnswer() || ticksWaited >= 0)
            return;
        if (ticksAtQuestion < 0)
            ticksAtQuestion = m_ticks;
        else if (m_ticks - ticksAtQuestion >= 3) {
            ticksWaited = m_ticks - ticksAtQuestion;
            pty->send("A2");
        }
    });
    board.start();
    form->registrationPage()->BtnStart->click();
    QVERIFY(WaitForGameToEnd(*form, 60000));
    board.stop();

    QVERIFY(ticksWaited >= 3);
    QCOMPARE(form->contestants()->rowCount(), 1);
    QCOMPARE(form->contestants()->row(0).points, 1);
    TRY_VERIFY2(signalledInOrder(pty->received, {"44", "22", "33"}), pty->received.constData());
}

// The board's adapter is pulled out while a question waits, and plugged
// back in; twice, once per question. The status log says when it goes and
// when it is back, the indicator shows the loss meanwhile, the button still
// offers to disconnect, the question keeps waiting with the processor idle,
// and a press after the return answers it.
void TestTbFormBoard::deviceGoneDuringQuestion()
{
    prepareGame("Otázka 1;A;B;C;D;2\r\nOtázka 2;A;B;C;D;3\r\n", 2);
    connectBoard();
    pty->received.clear();
    const QList<QByteArray> answers = {"A2", "A4"};
    BoardLink::instance().setRetryInterval(FastRetryMsecs);
    // Past several tries of the port.
    const qint64 IdleWait = 6 * FastRetryMsecs;

    enum Stage
    {
        Asked,     // waiting for the next question
        Gone,      // unplugged, waiting for the station to notice
        Replugged, // plugged back in, waiting for the station to take it
        Busy       // the board's own steps run
    } stage = Asked;
    int answered = 0;
    int noticed = 0;         // losses the station showed with every sign
    int stillWaiting = 0;    // ... while the question waited
    double idleShare = -1;   // processor time / wall time while gone
    int linesWhileGone = -1; // log lines about the port while gone
    QString lastQuestion;
    QElapsedTimer clock, gone;
    qint64 processorAtUnplug = 0;
    clock.start();
    QTimer board;
    board.setInterval(20);
    connect(&board, &QTimer::timeout, this, [&] {
        if (clock.elapsed() > 60000) {
            form->game()->stop(); // something is stuck: end the game
            return;
        }
        const QStringList lines = logLines();
        switch (stage) {
        case Asked:
            if (!waitingForAnswer() || panel()->SigTimer->isActive() ||
                form->gamePage()->TextPanel->text() == lastQuestion || answered >= answers.size())
                return;
            lastQuestion = form->gamePage()->TextPanel->text();
            stage = Busy;
            pty->unplug();
            gone.start();
            processorAtUnplug = processorMsecs();
            stage = Gone;
            return;
        case Gone:
            if (lines.last() != lostLine() || !panel()->Indicator->deviceLost())
                return;
            if (answered == 0 && gone.elapsed() < IdleWait)
                return;
            if (answered == 0) {
                idleShare = double(processorMsecs() - processorAtUnplug) / gone.elapsed();
                linesWhileGone = int(lines.filter(pty->stationPath()).size());
            }
            if (cnt && panel()->BtnConnect->text() == QStringLiteral("Odpojiť"))
                ++noticed;
            if (waitingForAnswer() && form->gamePage()->TextPanel->text() == lastQuestion)
                ++stillWaiting;
            stage = Busy;
            pty->replug();
            stage = Replugged;
            return;
        case Replugged:
            if (lines.last() != backLine() || panel()->Indicator->deviceLost())
                return;
            stage = Asked;
            pty->send(answers.at(answered++));
            return;
        case Busy:
            return;
        }
    });
    board.start();
    form->registrationPage()->BtnStart->click();
    QVERIFY(WaitForGameToEnd(*form, 60000));
    board.stop();

    qInfo("processor time while the device was gone: %.1f %% of the wall time", idleShare * 100);
    QCOMPARE(answered, 2);
    QCOMPARE(noticed, 2);
    QCOMPARE(stillWaiting, 2);
    QVERIFY2(idleShare >= 0 && idleShare < 0.25, qPrintable(QString::number(idleShare)));
    // One line when it went, none for the tries that failed since (the
    // game cleared the connect line).
    QCOMPARE(linesWhileGone, 1);
    QVERIFY(logLines().contains(QStringLiteral("Počet bodov: 2")));
    QCOMPARE(logLines().filter(pty->stationPath()),
             QStringList({lostLine(), backLine(), lostLine(), backLine()}));
    TRY_VERIFY2(signalledInOrder(pty->received, {"44", "22", "22", "33"}),
                pty->received.constData());
    QVERIFY(cnt);
    QVERIFY(!panel()->Indicator->deviceLost());
}

// "Odpojiť" while the device is gone disconnects as ever, and the indicator
// no longer shows a loss.
void TestTbFormBoard::disconnectWhileDeviceGone()
{
    connectBoard();
    pty->unplug();
    // The poll shows the loss at its next tick, the log line comes once the
    // port is let go; either can be first.
    TRY_VERIFY(panel()->Indicator->deviceLost() && logLines().last() == lostLine());
    QCOMPARE(panel()->BtnConnect->text(), QStringLiteral("Odpojiť"));

    panel()->BtnConnect->click();
    QVERIFY(!cnt);
    QCOMPARE(panel()->BtnConnect->text(), QStringLiteral("Pripojiť"));
    QVERIFY(hasPicture(panel()->BtnConnect, 147));
    QCOMPARE(logLines().last(), QStringLiteral("Odpojene."));
    QVERIFY(!panel()->Indicator->deviceLost());
    countPollTicks();
    QVERIFY(pollTicks(2));
    QVERIFY(!panel()->Indicator->deviceLost());
}

// The board is pulled out while a question waits and plugged back in: the
// game page says in large type that the game waits, so does the projector
// instead of the question, and the time the board was away is not in the
// game's time. The clock moves only when the test
// moves it: 2 s before the board goes, a minute while it is away, 3 s after
// it is back, and the flashes' steps.
void TestTbFormBoard::clockStandsWhileDeviceGone()
{
    prepareGame("Otázka 1;A;B;C;D;2\r\n", 1);
    form->show(); // the page is laid out, the notice takes its size
    ManualClock clock;
    Clock::setInstance(&clock);
    m_quick.setClock(&clock);
    const auto clockBack = qScopeGuard([this] {
        m_quick.setClock(nullptr);
        Clock::setInstance(nullptr);
    });
    connectBoard();
    BoardLink::instance().setRetryInterval(FastRetryMsecs);
    // The audience's window, as the projector's screen has it.
    ProjectorWindow audience(QStringLiteral("Bzuk 2"), form.get());
    audience.follow(form->game());
    audience.resize(1024, 768);
    audience.show();
    const GameView *wall = audience.gameView();

    enum Stage
    {
        Asked,
        Gone,
        Replugged,
        Answered
    } stage = Asked;
    bool shownWhileGone = false;
    bool onTheWallWhileGone = false;
    bool questionBackOnTheWall = false;
    QElapsedTimer watchdog;
    watchdog.start();
    QTimer board;
    board.setInterval(10);
    connect(&board, &QTimer::timeout, this, [&] {
        if (watchdog.elapsed() > 30000) {
            form->game()->stop(); // something is stuck: end the game
            return;
        }
        QLabel *waitPanel = form->gamePage()->BoardWaitPanel;
        switch (stage) {
        case Asked:
            if (!waitingForAnswer())
                return;
            QVERIFY(!waitPanel->isVisible());
            QVERIFY(!wall->BoardWaitPanel->isVisible());
            clock.msecs += 2000;
            pty->unplug();
            stage = Gone;
            return;
        case Gone:
            if (!waitPanel->isVisible())
                return;
            shownWhileGone = form->game()->waitingForBoard() &&
                             waitPanel->text() == GamePage::BoardWaitText() &&
                             waitPanel->geometry() == form->gamePage()->rect() &&
                             waitPanel->font().pixelSize() >= 40;
            // Over the whole game page of the wall: the question cannot be
            // read there meanwhile.
            onTheWallWhileGone = audience.showsGame() && wall->showsBoardWait() &&
                                 wall->BoardWaitPanel->isVisible() &&
                                 wall->BoardWaitPanel->text() == GamePage::BoardWaitText() &&
                                 wall->BoardWaitPanel->geometry() == wall->rect() &&
                                 wall->BoardWaitPanel->font().pixelSize() >= 60;
            clock.msecs += 60000;
            pty->replug();
            stage = Replugged;
            return;
        case Replugged:
            if (waitPanel->isVisible() || form->game()->waitingForBoard())
                return;
            questionBackOnTheWall = !wall->BoardWaitPanel->isVisible() &&
                                    wall->TextPanel->isVisible() &&
                                    wall->TextPanel->text() == QStringLiteral("Otázka 1");
            clock.msecs += 3000;
            pty->send("A2");
            stage = Answered;
            return;
        case Answered:
            return;
        }
    });
    board.start();
    form->registrationPage()->BtnStart->click();
    QVERIFY(WaitForGameToEnd(*form, 60000));
    board.stop();

    QCOMPARE(stage, Answered);
    QVERIFY(shownWhileGone);
    QVERIFY(onTheWallWhileGone);
    QVERIFY(questionBackOnTheWall);
    QCOMPARE(form->contestants()->rowCount(), 1);
    QCOMPARE(form->contestants()->row(0).points, 1);
    // 2 s + 3 s + 60 steps of 10 ms.
    QCOMPARE(form->contestants()->row(0).tenths, qint64(56));
    QVERIFY(!form->gamePage()->BoardWaitPanel->isVisible());
}

// Štart of a game answered on the board while the board is not connected
// asks first: connect (the game then starts with its start signal on the
// board), play on the keyboard, or not start. A board that cannot be
// connected starts nothing and says why. Nothing is asked when the game is
// played on the keyboard anyway, or has no question to answer.
void TestTbFormBoard::startAsksWithoutTheBoard_data()
{
    QTest::addColumn<QString>("situation"); // "ticked", "keyboard" or "no set"
    QTest::addColumn<QString>("port");      // "board": the board's; else the box's text
    QTest::addColumn<int>("reply");         // -1: not asked
    QTest::addColumn<bool>("played");
    QTest::newRow("connect") << "ticked"
                             << "board" << 0 << true;
    QTest::newRow("connect fails") << "ticked"
                                   << "/nonexistent/ttyNONE" << 0 << false;
    QTest::newRow("on the keyboard") << "ticked"
                                     << "board" << 1 << true;
    QTest::newRow("not started") << "ticked"
                                 << "board" << 2 << false;
    QTest::newRow("played on the keyboard anyway") << "keyboard"
                                                   << "board" << -1 << true;
    QTest::newRow("no ticked set") << "no set"
                                   << "board" << -1 << true;
}

void TestTbFormBoard::startAsksWithoutTheBoard()
{
    QFETCH(QString, situation);
    QFETCH(QString, port);
    QFETCH(int, reply);
    QFETCH(bool, played);
    prepareGame("Otázka 1;A;B;C;D;2\r\n", 1);
    if (situation == QLatin1String("keyboard"))
        panel()->KeyboardCheck->setChecked(true);
    if (situation == QLatin1String("no set"))
        form->toolsPage()->questions()->QuestionCheckList->item(0)->setCheckState(Qt::Unchecked);
    const QString portName = port == QLatin1String("board") ? pty->stationPath() : port;
    panel()->ComSelector->setEditText(portName);
    QVERIFY(!cnt);

    QStringList asked, errors;
    QList<QStringList> offered;
    MessageBox::setChoiceHandler([&](const QString &, const QString &text, const QStringList &b) {
        asked << text;
        offered << b;
        return reply;
    });
    MessageBox::setHandler([&](const QString &, const QString &text) { errors << text; });
    const auto handlersBack = qScopeGuard([] {
        MessageBox::setChoiceHandler(nullptr);
        MessageBox::setHandler(nullptr);
    });
    // The contestant answers as soon as the question waits: on the board
    // when it is connected, else on the keyboard.
    QTimer contestant;
    contestant.setInterval(5);
    connect(&contestant, &QTimer::timeout, this, [&] {
        if (!waitingForAnswer() || panel()->SigTimer->isActive())
            return;
        if (cnt)
            pty->send("A2");
        else
            QTest::keyClick(form.get(), 'w');
        contestant.stop();
    });
    contestant.start();
    form->registrationPage()->BtnStart->click();
    QVERIFY(WaitForGameToEnd(*form, 60000));
    contestant.stop();

    QCOMPARE(asked.size(), reply < 0 ? 0 : 1);
    if (reply >= 0) {
        QVERIFY2(asked.first().startsWith(QStringLiteral("Doska nie je pripojená")),
                 qPrintable(asked.first()));
        QVERIFY(asked.first().contains(portName));
        QCOMPARE(offered.first(),
                 (QStringList{QStringLiteral("Pripojiť dosku (%1)").arg(portName),
                              QStringLiteral("Hrať na klávesnici"), QStringLiteral("Nezačať")}));
    }
    QCOMPARE(form->contestants()->rowCount(), played ? 1 : 0);
    if (!played) {
        QCOMPARE(form->BackPageControl->currentIndex(), int(TbForm::RegistrationTab));
        QVERIFY(!panel()->KeyboardCheck->isChecked());
    }
    if (situation == QLatin1String("ticked") && played)
        QCOMPARE(form->contestants()->row(0).points, 1);
    QCOMPARE(errors.size(), port == QLatin1String("board") ? 0 : 1);
    if (!errors.isEmpty())
        QVERIFY2(errors.first().contains(portName), qPrintable(errors.first()));
    QCOMPARE(bool(cnt), reply == 0 && played);
    QCOMPARE(panel()->KeyboardCheck->isChecked(), reply == 1 || situation == "keyboard");
    if (reply == 0 && played)
        TRY_VERIFY2(signalledInOrder(pty->received, {"44", "22", "33"}), pty->received.constData());
}

// The loss shows as a dark field with a white cross, whatever button the
// indicator showed; that button's colour comes back with the device.
void TestTbFormBoard::lostIndicatorUnlikeAnyButton_data()
{
    QTest::addColumn<QColor>("button");
    QTest::newRow("none") << Silver;
    QTest::newRow("1 red") << QColor(0xFF, 0, 0);
    QTest::newRow("2 green") << QColor(0, 0x80, 0);
    QTest::newRow("3 yellow") << QColor(0xFF, 0xFF, 0);
    QTest::newRow("4 blue") << QColor(0, 0, 0xFF);
}

void TestTbFormBoard::lostIndicatorUnlikeAnyButton()
{
    QFETCH(QColor, button);
    IndicatorShape *indicator = panel()->Indicator;
    indicator->setBrushColor(button);
    indicator->setDeviceLost(true);
    const QImage lost = indicator->grab().toImage();
    // Inside the circle, above the cross; and the cross's middle.
    const QPoint centre(lost.width() / 2, lost.height() / 2);
    const QPoint field = centre - QPoint(0, lost.height() * 3 / 10);
    const QColor fill = lost.pixelColor(field);
    QVERIFY2(fill.lightness() < 64, qPrintable(fill.name()));
    for (const QColor &c : {Silver, QColor(0xFF, 0, 0), QColor(0, 0x80, 0), QColor(0xFF, 0xFF, 0),
                            QColor(0, 0, 0xFF)})
        QVERIFY(fill != c);
    QVERIFY2(lost.pixelColor(centre).lightness() > 224, qPrintable(lost.pixelColor(centre).name()));
    QVERIFY(!indicator->toolTip().isEmpty());

    indicator->setDeviceLost(false);
    const QImage shown = indicator->grab().toImage();
    QCOMPARE(shown.pixelColor(field), button);
    QCOMPARE(shown.pixelColor(centre), button);
    QCOMPARE(indicator->brushColor(), button);
    QVERIFY(indicator->toolTip().isEmpty());
}

QTEST_MAIN(TestTbFormBoard)
#include "tst_tbform_board.moc"
