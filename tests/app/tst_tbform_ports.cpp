#include "app/messagebox.h"
#include "app/pages/boardpanel.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "board/bserial.h"
#include "settings/stationsetup.h"
#include "tests/app/formtesting.h"

#include "../board/ptypair.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

// The port box: the names the start-up search puts in it, a list wide enough
// to read them, and the port that the connect button then opens.
class TestTbFormPorts : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<PtyPair> m_a, m_b;
    std::unique_ptr<TbForm> m_form;
    // The board's controls on the tools page of m_form.
    BoardPanel *board() const { return m_form->toolsPage()->board(); }
    // The start-up sequence looks at the working folder.
    OwnWorkingFolder m_folder;

    // "a" and "b" stand for the two boards' devices by their paths; "pts:a"
    // and "pts:b" by the short names of the terminals behind them
    // ("pts/3", which the link opens as /dev/pts/3).
    QString device(const QString &token) const
    {
        const PtyPair &pair = token.endsWith(QLatin1Char('a')) ? *m_a : *m_b;
        if (!token.startsWith(QLatin1String("pts:")))
            return pair.stationPath();
        const QString target = QFileInfo(pair.stationPath()).symLinkTarget();
        return target.mid(QStringLiteral("/dev/").size());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_folder.isValid()); }
    void init()
    {
        m_a = std::make_unique<PtyPair>();
        m_b = std::make_unique<PtyPair>();
        QVERIFY2(m_a->ok(), qPrintable(m_a->problem()));
        QVERIFY2(m_b->ok(), qPrintable(m_b->problem()));
        QVERIFY(QFileInfo(m_a->stationPath()).symLinkTarget().startsWith(QLatin1String("/dev/")));
        m_form = std::make_unique<TbForm>(1.0);
        m_form->InitTimer->stop();
    }
    void cleanup()
    {
        if (cnt)
            sDisconnect();
        m_form.reset();
        m_a.reset();
        m_b.reset();
    }

    void connectOpensThePortChosen_data();
    void connectOpensThePortChosen();
    void listWideEnough();
    void boxShowsTheWholeName_data();
    void boxShowsTheWholeName();
    void rememberedBoardAtStart_data();
    void rememberedBoardAtStart();
};

void TestTbFormPorts::connectOpensThePortChosen_data()
{
    QTest::addColumn<QStringList>("found"); // what the start-up search finds
    QTest::addColumn<int>("downKeys");      // entries the operator goes down
    QTest::addColumn<QString>("typed");     // then typed into the box, if any
    QTest::addColumn<QString>("opened");    // the board that gets the signal

    QTest::newRow("first entry by short name")
        << QStringList{"pts:a", "pts:b"} << 0 << QString() << "a";
    QTest::newRow("second entry by short name")
        << QStringList{"pts:a", "pts:b"} << 1 << QString() << "b";
    QTest::newRow("entry by path") << QStringList{"a", "b"} << 1 << QString() << "b";
    QTest::newRow("typed path not in the list") << QStringList{"pts:a"} << 0 << "b"
                                                << "b";
    QTest::newRow("typed short name not in the list") << QStringList{"pts:a"} << 0 << "pts:b"
                                                      << "b";
}

void TestTbFormPorts::connectOpensThePortChosen()
{
    QFETCH(QStringList, found);
    QFETCH(int, downKeys);
    QFETCH(QString, typed);
    QFETCH(QString, opened);

    QStringList names;
    for (const QString &token : found)
        names << device(token);
    board()->PortCandidates = names;
    m_form->InitTimerTimer(m_form->InitTimer);
    QCOMPARE(m_form->toolsPage()->StatusText->toPlainText(),
             QStringLiteral("Nájdene %1 spojenia.").arg(names.size()));
    QCOMPARE(board()->ComSelector->count(), names.size());
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(board()->ComSelector->itemText(i), names.at(i));
    QCOMPARE(board()->ComSelector->currentText(), names.first());

    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    board()->ComSelector->setFocus();
    for (int i = 0; i < downKeys; ++i)
        QTest::keyClick(board()->ComSelector, Qt::Key_Down);
    if (!typed.isEmpty()) {
        QTest::keyClick(board()->ComSelector, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(board()->ComSelector, device(typed));
    }
    const QString shown = board()->ComSelector->currentText();
    QCOMPARE(shown, typed.isEmpty() ? names.at(downKeys) : device(typed));

    board()->BtnConnect->click();
    QVERIFY(cnt);
    const QString log = m_form->toolsPage()->StatusText->toPlainText();
    QVERIFY2(log.section(QLatin1Char('\n'), -1)
                 .startsWith(QStringLiteral("Pripojeny na port: ") + shown + QStringLiteral(" [")),
             qPrintable(log));
    board()->BtnSig1->click();
    PtyPair &board = opened == QLatin1String("a") ? *m_a : *m_b;
    PtyPair &other = opened == QLatin1String("a") ? *m_b : *m_a;
    QTRY_VERIFY(board.received.startsWith("11"));
    QVERIFY(other.received.isEmpty());
}

// The box keeps its design width; its list shows every name whole, also
// with more names than it shows at once, beside its scroll bar.
void TestTbFormPorts::listWideEnough()
{
    // Twelve ways to name the two boards' terminals.
    QStringList names;
    for (const QString &token : {QStringLiteral("a"), QStringLiteral("b")}) {
        const QString pts = device(QStringLiteral("pts:") + token);
        names << device(token) << pts << QStringLiteral("/dev/") + pts
              << QStringLiteral("/dev/./") + pts << QStringLiteral("/dev/../dev/") + pts
              << QStringLiteral("/dev//") + pts;
    }
    board()->PortCandidates = names;
    m_form->InitTimerTimer(m_form->InitTimer);
    QCOMPARE(board()->ComSelector->count(), names.size());
    QVERIFY(names.size() > board()->ComSelector->maxVisibleItems());
    QCOMPARE(board()->ComSelector->width(), 72);

    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    board()->ComSelector->showPopup();
    QAbstractItemView *view = board()->ComSelector->view();
    QTRY_VERIFY(view->isVisible());
    for (int i = 0; i < board()->ComSelector->count(); ++i) {
        const QModelIndex index = view->model()->index(i, 0);
        const int needed = view->sizeHintForIndex(index).width();
        QVERIFY2(view->visualRect(index).width() >= needed,
                 qPrintable(QStringLiteral("%1: %2 wide, needs %3")
                                .arg(index.data().toString())
                                .arg(view->visualRect(index).width())
                                .arg(needed)));
    }
    board()->ComSelector->hidePopup();
}

QTEST_MAIN(TestTbFormPorts)
// The box itself keeps the design's width; a short port name picked or typed
// there shows whole, from its first letter, at the design's size and at the
// 96 pixels per inch of most screens.
void TestTbFormPorts::boxShowsTheWholeName_data()
{
    QTest::addColumn<double>("scale");
    QTest::addColumn<QString>("name");
    for (const double scale : {1.0, 0.8}) {
        for (const char *name : {"ttyUSB0", "ttyACM0", "ttyS12", "COM20"})
            QTest::addRow("%s at %.1f", name, scale) << scale << QString::fromLatin1(name);
    }
}

void TestTbFormPorts::boxShowsTheWholeName()
{
    QFETCH(double, scale);
    QFETCH(QString, name);
    TbForm form(scale);
    form.InitTimer->stop();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QLineEdit *edit = form.toolsPage()->board()->ComSelector->lineEdit();
    form.toolsPage()->board()->ComSelector->addItem(name);
    form.toolsPage()->board()->ComSelector->setCurrentIndex(0);
    edit->end(false);
    // Scrolled text would put the cursor short of the text's own width.
    const QRect cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int textWidth = edit->fontMetrics().horizontalAdvance(name);
    QVERIFY2(cursor.center().x() >= textWidth && cursor.center().x() < edit->width(),
             qPrintable(QStringLiteral("cursor at %1, the name is %2 wide in a field of %3")
                            .arg(cursor.center().x())
                            .arg(textWidth)
                            .arg(edit->width())));
}

// The board the last run left connected is connected again at the next
// start when its port is there, and the log says so; a port that is gone
// is named and the box keeps the search's choice; a port only chosen in the
// box comes back chosen, not connected. "Pôvodné nastavenia" disconnects
// the board and forgets its port: the next start is a first start.
void TestTbFormPorts::rememberedBoardAtStart_data()
{
    QTest::addColumn<bool>("connected"); // the last run left the board connected
    QTest::addColumn<bool>("there");     // its port is there at the next start
    QTest::addColumn<bool>("defaults");  // "Pôvodné nastavenia" before the close
    QTest::newRow("connected, there") << true << true << false;
    QTest::newRow("connected, gone") << true << false << false;
    QTest::newRow("only chosen") << false << true << false;
    QTest::newRow("connected, then the first start's settings") << true << true << true;
}

void TestTbFormPorts::rememberedBoardAtStart()
{
    QFETCH(bool, connected);
    QFETCH(bool, there);
    QFETCH(bool, defaults);
    const QString settings =
        QDir(m_folder.path()).filePath(QStringLiteral("setup-%1.ini").arg(QTest::currentDataTag()));
    const QString a = device(QStringLiteral("a"));
    const QString b = device(QStringLiteral("b"));
    {
        TbForm first(1.0);
        first.InitTimer->stop();
        first.setSetupStore(SetupStore::inFile(settings));
        first.toolsPage()->board()->PortCandidates = {b, a};
        first.InitTimerTimer(first.InitTimer);
        first.toolsPage()->board()->ComSelector->setCurrentIndex(1);
        QCOMPARE(first.toolsPage()->board()->ComSelector->currentText(), a);
        if (connected)
            first.toolsPage()->board()->BtnConnect->click();
        QCOMPARE(bool(cnt), connected);
        if (defaults) {
            MessageBox::setChoiceHandler(
                [](const QString &, const QString &, const QStringList &) { return 0; });
            first.toolsPage()->DefaultsBtn->click();
            MessageBox::setChoiceHandler(nullptr);
            QVERIFY(!cnt);
            QCOMPARE(first.toolsPage()->board()->BtnConnect->text(), QStringLiteral("Pripojiť"));
            QCOMPARE(first.toolsPage()->board()->ComSelector->currentText(), b);
        }
        QVERIFY(first.close());
        QVERIFY(!cnt);
    }
    if (!there)
        m_a.reset();

    auto next = std::make_unique<TbForm>(1.0);
    next->InitTimer->stop();
    next->setSetupStore(SetupStore::inFile(settings));
    next->toolsPage()->board()->PortCandidates = there ? QStringList{b, a} : QStringList{b};
    next->InitTimerTimer(next->InitTimer);
    const QStringList log = next->toolsPage()->StatusText->toPlainText().split(QLatin1Char('\n'));
    if (connected && there && !defaults) {
        QVERIFY(cnt);
        QCOMPARE(sDev, a);
        QCOMPARE(next->toolsPage()->board()->BtnConnect->text(), QStringLiteral("Odpojiť"));
        QVERIFY2(log.filter(QStringLiteral("Pripojeny na port: ") + a).size() == 1,
                 qPrintable(log.join('\n')));
        QCOMPARE(
            log.last(),
            QStringLiteral("Zariadenie na porte %1 je pripojené ako pri minulom spustení.").arg(a));
        // Connected to that board, not another.
        next->toolsPage()->board()->BtnSig1->click();
        QTRY_VERIFY(m_a->received.startsWith("11"));
        QVERIFY(m_b->received.isEmpty());
        return;
    }
    QVERIFY(!cnt);
    QCOMPARE(next->toolsPage()->board()->BtnConnect->text(), QStringLiteral("Pripojiť"));
    QCOMPARE(next->toolsPage()->board()->ComSelector->currentText(), there && !defaults ? a : b);
    if (!there)
        QVERIFY2(log.contains(QStringLiteral("Port %1, ktorý bol minule vybraný, sa nenašiel; v "
                                             "zozname portov je %2.")
                                  .arg(a, b)),
                 qPrintable(log.join('\n')));
}

#include "tst_tbform_ports.moc"
