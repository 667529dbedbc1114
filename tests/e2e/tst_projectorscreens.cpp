// The projector's window on a desktop of two X screens, a laptop's with
// openbox and a projector's beside it (Xvfb of the test's own): the window
// lands on the second screen and covers it, the operator's window keeps the
// first screen and the keyboard, and a game played with real key presses
// shows on the projector panel by panel with nothing else of the station's
// on that screen.

#include "app/pages/boardpanel.h"
#include "app/pages/gamepage.h"
#include "app/pages/questionsetspanel.h"
#include "app/pages/registrationpage.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "board/bserial.h"
#include "projector/gameview.h"
#include "projector/projectorwindow.h"
#include "rankingview/rankingannouncement.h"
#include "rankingview/rankingpanel.h"
#include "settings/stationsetup.h"
#include "tests/app/formtesting.h"
#include "tests/e2e/privatexserver.h"
#include "tests/e2e/xuser.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <X11/Xlib.h>

#include <memory>

namespace {

// An X window's screen, place and whether it is mapped.
struct XPlace
{
    int screen = -1;
    QRect geometry;
    bool viewable = false;
};

XPlace placeOf(Display *display, unsigned long window)
{
    XPlace place;
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, Window(window), &a))
        return place;
    place.screen = XScreenNumberOfScreen(a.screen);
    place.geometry = QRect(a.x, a.y, a.width, a.height);
    place.viewable = a.map_state == IsViewable;
    return place;
}

// The windows shown on an X screen: its root's mapped children.
QList<unsigned long> viewableOn(Display *display, int screen)
{
    QList<unsigned long> shown;
    Window root = 0, parent = 0;
    Window *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, RootWindow(display, screen), &root, &parent, &children, &count))
        return shown;
    for (unsigned int i = 0; i < count; ++i) {
        if (placeOf(display, children[i]).viewable)
            shown.append(children[i]);
    }
    if (children)
        XFree(children);
    return shown;
}

// "L" for a lit panel, "D" for a dark one, A to D.
QString pattern(const GameView *view)
{
    QString p;
    for (int k = 1; k <= 4; ++k)
        p += PanelColor(view->answerPanel(k)) == GameView::ownColour(k) ? QLatin1Char('L')
                                                                        : QLatin1Char('D');
    return p;
}

} // namespace

class TestProjectorScreens : public QObject
{
    Q_OBJECT

private:
    TbForm &form() { return *m_form; }

    std::unique_ptr<XUser> m_user;
    std::unique_ptr<TbForm> m_form;
    Display *m_display = nullptr; // the test's own look at the X server
    QTemporaryDir m_dir;
    QString m_oldDir;

    QScreen *projectorScreen() const
    {
        const QList<QScreen *> screens = QGuiApplication::screens();
        return screens.size() == 2 ? screens.at(1) : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_user = std::make_unique<XUser>();
        QVERIFY2(m_user->problem().isEmpty(), qPrintable(m_user->problem()));
        m_display = XOpenDisplay(nullptr);
        QVERIFY(m_display);
        QCOMPARE(ScreenCount(m_display), 2);
        QVERIFY(m_dir.isValid());
        m_oldDir = QDir::currentPath();
    }
    void cleanupTestCase()
    {
        if (m_display)
            XCloseDisplay(m_display);
        QDir::setCurrent(m_oldDir);
    }
    void init()
    {
        QVERIFY(EnterFolderOfThisTest(m_dir));
        sPlayer1 = 0;
        m_form = std::make_unique<TbForm>(1.0);
        form().InitTimer->stop();
        TakePanelColours(form());
        form().show();
        QTRY_VERIFY(QApplication::activeWindow() == m_form.get() &&
                    m_user->activeWindow() == form().winId());
    }
    void cleanup() { m_form.reset(); }

    void landsOnTheSecondScreen();
    void followsAGamePlayedOnTheKeys();
    void announcementTakesTheProjectorsPlace_data();
    void announcementTakesTheProjectorsPlace();
};

// Qt sees both X screens; the station stays on the first and offers the
// second; the projector covers the second without a frame and takes
// nothing from the operator's window.
void TestProjectorScreens::landsOnTheSecondScreen()
{
    QCOMPARE(QGuiApplication::screens().size(), 2);
    QCOMPARE(form().screen(), QGuiApplication::primaryScreen());
    QVERIFY(!form().toolsPage()->ProjectorBtn->isHidden());
    QCOMPARE(form().ProjectorScreens(), QList<QScreen *>{projectorScreen()});

    form().OpenProjector(projectorScreen());
    ProjectorWindow *projector = form().projector();
    QVERIFY(projector);
    QVERIFY(QTest::qWaitForWindowExposed(projector));
    QCOMPARE(projector->windowHandle()->screen(), projectorScreen());
    QVERIFY(projector->isFullScreen());
    const XPlace place = placeOf(m_display, projector->winId());
    QCOMPARE(place.screen, 1);
    QTRY_COMPARE(placeOf(m_display, projector->winId()).geometry, QRect(0, 0, 1024, 768));
    QCOMPARE(viewableOn(m_display, 1), QList<unsigned long>{projector->winId()});
    QCOMPARE(placeOf(m_display, form().winId()).screen, 0);
    QVERIFY(!projector->showsGame());
    // The operator's window still has the keyboard.
    QTRY_VERIFY(QApplication::activeWindow() == m_form.get() &&
                m_user->activeWindow() == form().winId());

    form().CloseProjector();
    QTRY_VERIFY(viewableOn(m_display, 1).isEmpty());

    // Remembered by its name, it comes back on the second screen, though
    // Xvfb may give both screens one name.
    StationSetup setup = form().CurrentSetup();
    setup.projectorOn = true;
    setup.projectorScreen = projectorScreen()->name();
    form().ApplySetup(setup);
    QVERIFY(form().projector());
    QTRY_COMPARE(viewableOn(m_display, 1), QList<unsigned long>{form().projector()->winId()});
}

// A game answered on the keyboard (keys to the operator's window through the
// X server): the projector shows every step the game page shows, the same
// texts, with no mark of the correct answer; the game page marks it; the
// projector's screen holds only the projector; afterwards the waiting
// picture.
void TestProjectorScreens::followsAGamePlayedOnTheKeys()
{
    const QString file = QDir::current().filePath(QStringLiteral("question_s.csv"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("S\r\nKoľko nôh má pavúk?;6;8;10;12;2\r\nHlavné mesto?;Praha;Viedeň;Bratislava;"
            "Budapešť;3\r\n");
    f.close();
    QVERIFY(form().toolsPage()->questions()->LoadQuestionSet(
        file, form().toolsPage()->questions()->QuestionCheckList->count()));
    form().toolsPage()->questions()->numQuestion->setValue(2);
    form().toolsPage()->BlinkSpeed->setValue(10);
    form().toolsPage()->board()->KeyboardCheck->setChecked(true);
    form().registrationPage()->InputName->setText(QStringLiteral("Eva Malá"));
    form().registrationPage()->InputAddress->setEditText(QStringLiteral("Gymnázium Ľ. Štúra"));
    form().registrationPage()->InputEmail->setText(QStringLiteral("eva.mala@skola.sk"));
    form().registrationPage()->InputClass->setEditText(QStringLiteral("2.B"));
    const QStringList registered = {form().registrationPage()->InputName->text(),
                                    form().registrationPage()->InputEmail->text()};

    form().OpenProjector(projectorScreen());
    ProjectorWindow *projector = form().projector();
    QVERIFY(projector);
    QVERIFY(QTest::qWaitForWindowExposed(projector));
    const GameView *audience = projector->gameView();

    QStringList audienceSteps;
    QList<int> marks;
    bool same = true, onlyProjector = true, alwaysGame = true, noContact = true;
    connect(form().game(), &GameSession::panelsChanged, this, [&] {
        audienceSteps << pattern(audience);
        same = same && pattern(audience) == pattern(form().gamePage()->GamePageView) &&
               PanelTexts(audience) == PanelTexts(form().gamePage()->GamePageView) &&
               audience->markedAnswer() == 0;
        marks << form().gamePage()->GamePageView->markedAnswer();
        alwaysGame = alwaysGame && projector->showsGame();
        onlyProjector =
            onlyProjector && viewableOn(m_display, 1) == QList<unsigned long>{projector->winId()};
        for (const QString &t : PanelTexts(audience))
            noContact = noContact && !registered.contains(t);
    });

    // The contestant's keys, one per question, typed through the X server
    // once the question waits.
    QList<const char *> keys = {"w", "q"}; // B right, then A wrong
    connect(form().game(), &GameSession::phaseChanged, this, [&](GameSession::Phase phase) {
        if (phase == GameSession::Phase::Answering && !keys.isEmpty())
            QTimer::singleShot(0, this, [&] { m_user->key(keys.takeFirst()); });
    });
    form().BackPageControl->setCurrentIndex(TbForm::RegistrationTab);
    form().registrationPage()->BtnStart->click();
    QVERIFY(WaitForGameToEnd(form()));

    QVERIFY(keys.isEmpty());
    QCOMPARE(form().contestants()->rowCount(), 1);
    QVERIFY(same);
    QVERIFY(alwaysGame);
    QVERIFY(onlyProjector);
    QVERIFY(noContact);
    // Each question: all lit, the chosen panel and then the correct one
    // blinking five times each; all lit with the result.
    QCOMPARE(audienceSteps.size(), 2 * (1 + 10 + 10) + 1);
    QCOMPARE(audienceSteps.mid(0, 2), (QStringList{"LLLL", "LDLL"}));
    QCOMPARE(audienceSteps.mid(21, 2), (QStringList{"LLLL", "DLLL"}));
    QCOMPARE(marks.first(), 2);
    QCOMPARE(marks.at(21), 3);
    QCOMPARE(PanelTexts(audience).first(), QStringLiteral("Počet bodov: 1"));
    QCOMPARE(form().BackPageControl->currentIndex(), int(TbForm::RegistrationTab));
    QVERIFY(!projector->showsGame());
    QCOMPARE(placeOf(m_display, projector->winId()).screen, 1);
    QCOMPARE(viewableOn(m_display, 1), QList<unsigned long>{projector->winId()});
}

// "Vyhlásiť na projektore" with the projector open: the ranking fills the
// second screen in the projector's place, whether the screen box is left at
// its first entry or the second screen is picked in it, and takes the keys
// of the room (a presenter's, here the X server's); Esc gives the screen
// back to the projector and the keys to the station's window.
void TestProjectorScreens::announcementTakesTheProjectorsPlace_data()
{
    QTest::addColumn<int>("choice"); // the screen box's entry
    QTest::newRow("the first entry") << 0;
    QTest::newRow("the second screen") << 2;
}

void TestProjectorScreens::announcementTakesTheProjectorsPlace()
{
    QFETCH(int, choice);
    int points = 0;
    for (const char *name : {"Eva", "Ján", "Ida"}) {
        ContestantRow row;
        row.name = QString::fromUtf8(name);
        row.points = ++points;
        form().contestants()->appendRow(row);
    }
    form().OpenProjector(projectorScreen());
    ProjectorWindow *projector = form().projector();
    QVERIFY(projector);
    QTRY_COMPARE(viewableOn(m_display, 1), QList<unsigned long>{projector->winId()});
    const QList<unsigned long> laptop = viewableOn(m_display, 0);

    RankingPanel *page = form().rankingPage();
    form().BackPageControl->setCurrentIndex(TbForm::RankingTab);
    page->screenChoice()->setCurrentIndex(choice);
    QCOMPARE(page->chosenScreen(), projectorScreen());
    m_user->click(page->announceButton()->mapToGlobal(page->announceButton()->rect().center()));
    QTRY_VERIFY(form().announcement() && form().announcement()->isVisible());
    RankingAnnouncement *shown = form().announcement();
    const unsigned long wall = shown->winId();
    QTRY_COMPARE(viewableOn(m_display, 1), QList<unsigned long>{wall});
    QTRY_COMPARE(placeOf(m_display, wall).geometry, QRect(0, 0, 1024, 768));
    QCOMPARE(viewableOn(m_display, 0), laptop);
    // The keys of the room go to the announcement, wherever the X server
    // sends them (no window manager gives it the focus on that screen).
    m_user->key("space");
    QTRY_COMPARE(shown->revealedRows(), 1);
    // The projector stays on for the set-up, and its menu offers to
    // switch it off.
    QVERIFY(form().projector() == projector);
    QVERIFY(form().CurrentSetup().projectorOn);

    m_user->key("Escape");
    QTRY_VERIFY(!form().announcement());
    QTRY_COMPARE(viewableOn(m_display, 1), QList<unsigned long>{projector->winId()});
    QCOMPARE(placeOf(m_display, projector->winId()).geometry, QRect(0, 0, 1024, 768));
    QTRY_VERIFY(QApplication::activeWindow() == m_form.get() &&
                m_user->activeWindow() == form().winId());
}

int main(int argc, char *argv[])
{
    return execOnPrivateXServer<TestProjectorScreens>(
        PrivateXServer::Kind::TwoScreensWithWindowManager, argc, argv);
}

#include "tst_projectorscreens.moc"
