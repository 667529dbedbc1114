#include "app/groupregistration.h"
#include "app/pages/boardpanel.h"
#include "app/pages/contestantspage.h"
#include "app/pages/gamepage.h"
#include "app/pages/questionsetspanel.h"
#include "app/pages/registrationpage.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "board/bserial.h"
#include "projector/answerkey.h"
#include "projector/gameview.h"
#include "projector/playertiles.h"
#include "projector/projectorwindow.h"
#include "rankingview/rankingannouncement.h"
#include "rankingview/rankingpanel.h"
#include "settings/stationsetup.h"
#include "tests/app/formtesting.h"
#include "tests/projector/offscreenscreens.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

const QRect OperatorScreen(0, 0, 1400, 900);
const QRect ProjectorScreen(1400, 0, 1024, 768);
const QString ProjectorName = QStringLiteral("Projektor");

bool plugProjector()
{
    return OffscreenScreens::set({{QString(), OperatorScreen}, {ProjectorName, ProjectorScreen}});
}

bool unplugProjector()
{
    return OffscreenScreens::set({{QString(), OperatorScreen}});
}

// "L" for a lit panel, "D" for a dark one, A to D.
QString pattern(const GameView *view, const QColor &dark)
{
    QString p;
    for (int k = 1; k <= 4; ++k) {
        const QColor c = PanelColor(view->answerPanel(k));
        p += c == GameView::ownColour(k) ? QLatin1Char('L')
             : c == dark                 ? QLatin1Char('D')
                                         : QLatin1Char('?');
    }
    return p;
}

// The contrast of two colours as the Web's accessibility guidelines count
// it: 1 (none) to 21 (black on white).
double contrast(const QColor &a, const QColor &b)
{
    auto luminance = [](const QColor &c) {
        auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

} // namespace

// The projector's window on the offscreen platform with a second screen
// plugged in and out: it opens full screen on the screen picked, follows a
// game step by step from the game's own signals, shows nothing of the
// operator's pages, waits with the station's name between games, and closes
// when its screen goes while the station plays on.
class TestProjector : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<TbForm> m_form;
    std::unique_ptr<QuickStepTimer> m_quick;
    QList<int> m_answers;           // the contestant's buttons, one per question
    std::function<void()> m_onWait; // instead of the next button

    TbForm &form() { return *m_form; }

    QScreen *projectorScreen() const
    {
        for (QScreen *s : QGuiApplication::screens()) {
            if (s->name() == ProjectorName)
                return s;
        }
        return nullptr;
    }

    void loadSet(const QString &name, const QStringList &questions)
    {
        const QString file = m_dir.filePath("question_" + name + ".csv");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write((name + "\r\n" + questions.join("\r\n") + "\r\n").toUtf8());
        f.close();
        QVERIFY(form().toolsPage()->questions()->LoadQuestionSet(
            file, form().toolsPage()->questions()->QuestionCheckList->count()));
    }

    // The game waits for the contestant's button: the next one comes.
    void answerTurn()
    {
        if (!m_form || form().game()->phase() != GameSession::Phase::Answering)
            return;
        if (m_onWait)
            m_onWait();
        else if (!m_answers.isEmpty())
            form().game()->press(1, m_answers.takeFirst(), Clock::instance().monotonicMsecs());
    }

    void play()
    {
        form().BackPageControl->setCurrentIndex(TbForm::RegistrationTab);
        form().registrationPage()->BtnStart->click();
        QVERIFY(WaitForGameToEnd(form()));
    }

    // Picks the screen in the button's menu, as the operator does.
    bool pickInMenu(const QString &actionName)
    {
        Q_EMIT form().toolsPage()->ProjectorMenu->aboutToShow();
        auto *action = form().toolsPage()->ProjectorMenu->findChild<QAction *>(actionName);
        if (!action || !action->isEnabled())
            return false;
        action->trigger();
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(OffscreenScreens::available(), "needs Qt's offscreen platform");
        QApplication::setQuitOnLastWindowClosed(false);
    }

    void init()
    {
        QVERIFY(plugProjector());
        QVERIFY(QDir::setCurrent(m_dir.path()));
        sPlayer1 = 0;
        m_form = std::make_unique<TbForm>(1.0);
        form().InitTimer->stop();
        TakePanelColours(form());
        form().registrationPage()->InputName->setText("Eva Malá");
        form().registrationPage()->InputAddress->setEditText("Gymnázium Ľ. Štúra");
        form().registrationPage()->InputEmail->setText("eva.mala@skola.sk");
        form().registrationPage()->InputClass->setEditText("2.B");
        // No board: the driver's answers stand for the keyboard's.
        form().toolsPage()->board()->KeyboardCheck->setChecked(true);
        form().show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
        m_quick = std::make_unique<QuickStepTimer>();
        form().game()->setStepTimer(m_quick.get());
        m_answers.clear();
        m_onWait = nullptr;
        connect(form().game(), &GameSession::phaseChanged, this, [this](GameSession::Phase p) {
            if (p == GameSession::Phase::Answering)
                QTimer::singleShot(0, this, &TestProjector::answerTurn);
        });
    }

    void cleanup()
    {
        m_form.reset();
        unplugProjector();
    }

    // The menu offers the second screen only; the window opens there, full
    // screen and frameless, and takes no focus from the operator's window.
    void opensOnTheScreenPicked()
    {
        QVERIFY(!form().toolsPage()->ProjectorBtn->isHidden());
        QVERIFY(!form().projector());
        Q_EMIT form().toolsPage()->ProjectorMenu->aboutToShow();
        QStringList offered;
        for (QAction *a : form().toolsPage()->ProjectorMenu->actions()) {
            if (a->objectName().startsWith("ProjectorScreen"))
                offered << a->text();
        }
        QCOMPARE(offered, QStringList{"Na obrazovke 2 (Projektor, 1024 × 768)"});

        QVERIFY(pickInMenu("ProjectorScreen2"));
        ProjectorWindow *projector = form().projector();
        QVERIFY(projector);
        QVERIFY(QTest::qWaitForWindowExposed(projector));
        QCOMPARE(projector->targetScreen(), projectorScreen());
        QCOMPARE(projector->windowHandle()->screen(), projectorScreen());
        QCOMPARE(projector->geometry(), ProjectorScreen);
        QVERIFY(projector->isFullScreen());
        QVERIFY(projector->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(projector->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(!projector->showsGame());
        QCOMPARE(qobject_cast<WaitingPicture *>(projector->waitingWidget())->name(),
                 QStringLiteral("Bzuk 2"));
        QCOMPARE(form().toolsPage()->ProjectorBtn->text(), QStringLiteral("Projektor: 2"));
        QVERIFY(form().toolsPage()->StatusText->toPlainText().endsWith(
            "Projektor je zapnutý na obrazovke 2 (Projektor, 1024 × 768)."));
        // The game page's panels grow with the screen: the design's 60 of
        // 600 lines on 768 lines of a 1024 wide screen.
        QCOMPARE(projector->gameView()->font().pixelSize(), qRound(60 * 1024 / 1145.0));

        // Off again from the menu.
        QVERIFY(pickInMenu("ProjectorOff"));
        QVERIFY(!form().projector());
        QVERIFY(projector->isHidden());
        QCOMPARE(form().toolsPage()->ProjectorBtn->text(), QStringLiteral("Projektor"));
        QVERIFY(form().toolsPage()->StatusText->toPlainText().endsWith("Projektor je vypnutý."));
        // The operator's own screen is never offered, nor taken.
        form().OpenProjector(form().screen());
        QVERIFY(!form().projector());
    }

    // Step by step, the audience sees what the game page shows: the same
    // texts and the same panels lit and dark at every change; the game
    // page alone marks the correct answer. Between games the waiting
    // picture.
    void followsAGamePanelByPanel()
    {
        loadSet("S", {"Koľko nôh má pavúk?;6;8;10;12;2", "Hlavné mesto?;Praha;Viedeň;Bratislava;"
                                                         "Budapešť;3"});
        form().toolsPage()->questions()->numQuestion->setValue(2);
        form().OpenProjector(projectorScreen());
        ProjectorWindow *projector = form().projector();
        QVERIFY(projector);
        const GameView *audience = projector->gameView();
        const QColor audienceDark = PanelColor(audience->TextPanel);

        QStringList operatorSteps, audienceSteps;
        QList<int> marks;
        bool alwaysGame = true;
        // Connected after both views: each sees the step before this does.
        connect(form().game(), &GameSession::panelsChanged, this, [&] {
            operatorSteps << pattern(form().gamePage()->GamePageView, form().gamePage()->cBack);
            audienceSteps << pattern(audience, audienceDark);
            alwaysGame = alwaysGame && projector->showsGame();
            QCOMPARE(PanelTexts(audience), PanelTexts(form().gamePage()->GamePageView));
            marks << form().gamePage()->GamePageView->markedAnswer();
            QCOMPARE(audience->markedAnswer(), 0);
        });
        m_answers = {2, 1}; // right, then wrong
        play();

        QCOMPARE(form().contestants()->rowCount(), 1);
        QCOMPARE(audienceSteps, operatorSteps);
        // Question 1: all lit, the chosen B blinks, the correct B blinks;
        // question 2 likewise with A chosen and C correct; all lit at the end.
        QCOMPARE(audienceSteps.size(), 2 * (1 + 10 + 10) + 1);
        QCOMPARE(audienceSteps.mid(0, 4), (QStringList{"LLLL", "LDLL", "LLLL", "LDLL"}));
        QCOMPARE(audienceSteps.mid(21, 4), (QStringList{"LLLL", "DLLL", "LLLL", "DLLL"}));
        QCOMPARE(audienceSteps.at(32), QStringLiteral("DDLD"));
        QCOMPARE(audienceSteps.last(), QStringLiteral("LLLL"));
        QVERIFY(alwaysGame);
        QCOMPARE(marks.mid(0, 21), QList<int>(21, 2));
        QCOMPARE(marks.mid(21, 21), QList<int>(21, 3));
        QCOMPARE(marks.last(), 0); // the result marks nothing
        QCOMPARE(PanelTexts(audience).at(0), QStringLiteral("Počet bodov: 1"));

        // Back at the registration: the waiting picture.
        QCOMPARE(form().BackPageControl->currentIndex(), int(TbForm::RegistrationTab));
        QVERIFY(!projector->showsGame());
        QVERIFY(projector->waitingWidget()->isVisible());

        // Closed, the projector leaves no mark on the game page.
        form().CloseProjector();
        QVERIFY(!form().gamePage()->GamePageView->marksCorrectAnswer());
    }

    // Nothing of the operator's is on the audience's screen: no page of
    // the window, and no text of the registration (the contact least of
    // all), before, during and after a game.
    void showsNothingOfTheOperator()
    {
        loadSet("S", {"Otázka;a;b;c;d;1"});
        form().toolsPage()->questions()->numQuestion->setValue(1);
        form().OpenProjector(projectorScreen());
        ProjectorWindow *projector = form().projector();
        QVERIFY(projector);
        const QStringList registered = {form().registrationPage()->InputName->text(),
                                        form().registrationPage()->InputEmail->text(),
                                        form().registrationPage()->InputAddress->currentText(),
                                        form().registrationPage()->InputClass->currentText()};
        const QList<QWidget *> operatorPages = {form().toolsPage(), form().contestantsPage(),
                                                form().gamePage(), form().registrationPage()};
        int looked = 0;
        auto look = [&] {
            ++looked;
            for (QWidget *w : projector->findChildren<QWidget *>()) {
                QVERIFY(!operatorPages.contains(w));
                QCOMPARE(w->window(), projector);
                QString shown;
                if (auto *label = qobject_cast<QLabel *>(w))
                    shown = label->text();
                for (const QString &text : registered)
                    QVERIFY2(!shown.contains(text), qPrintable(shown));
            }
            for (QWidget *page : operatorPages)
                QVERIFY(!projector->isAncestorOf(page));
        };
        look();
        connect(form().game(), &GameSession::panelsChanged, this, look);
        m_answers = {1};
        play();
        look();
        QVERIFY(looked > 10);
        QCOMPARE(PersonRow(form(), 0).at(6), QStringLiteral("eva.mala@skola.sk"));
    }

    // A game stopped with Esc sends the audience back to the waiting
    // picture, though the game page keeps its question for the operator.
    void stoppedGame()
    {
        loadSet("S", {"Otázka;a;b;c;d;1"});
        form().OpenProjector(projectorScreen());
        ProjectorWindow *projector = form().projector();
        bool sawGame = false;
        m_onWait = [&] {
            sawGame = projector->showsGame();
            QTest::keyClick(m_form.get(), Qt::Key_Escape);
        };
        play();
        QVERIFY(sawGame);
        QCOMPARE(form().contestants()->rowCount(), 0);
        QCOMPARE(form().gamePage()->TextPanel->text(), QStringLiteral("Otázka"));
        QVERIFY(!projector->showsGame());
    }

    // A group round's ranking stays on the projector for the room to read
    // until the next game begins, whose question then shows; one contestant's
    // result gives way to the waiting picture, as does a round stopped with
    // Esc.
    void groupRoundRankingStays()
    {
        loadSet("S", {"Otázka;a;b;c;d;1"});
        form().toolsPage()->questions()->numQuestion->setValue(1);
        form().toolsPage()->EmptyDataCheck->setChecked(true);
        form().OpenProjector(projectorScreen());
        ProjectorWindow *projector = form().projector();
        GameView *audience = projector->gameView();
        form().BackPageControl->setCurrentIndex(TbForm::RegistrationTab);
        form().registrationPage()->GroupGameCheck->setChecked(true);
        form().registrationPage()->GroupPanel->nameEdit(1)->setText("Anna");
        form().registrationPage()->GroupPanel->nameEdit(2)->setText("Boris");
        m_onWait = [this] {
            const qint64 now = Clock::instance().monotonicMsecs();
            form().game()->press(2, 3, now);
            form().game()->press(1, 1, now);
        };
        play();
        QCOMPARE(form().BackPageControl->currentIndex(), int(TbForm::RegistrationTab));
        QVERIFY(projector->showsGame());
        QVERIFY(audience->TextPanel->text().startsWith(
            QStringLiteral("Výsledky kola\n1. Anna — 1 bod, ")));
        QVERIFY(audience->tiles()->tileText(1).startsWith(QStringLiteral("1. Anna — 1 bod, ")));
        QVERIFY(audience->tiles()->tileText(2).startsWith(QStringLiteral("2. Boris — 0 bodov, ")));

        // The next game, one contestant's, shows its question, then the
        // waiting picture after its result.
        form().registrationPage()->GroupGameCheck->setChecked(false);
        m_onWait = nullptr;
        m_answers = {1};
        bool questionShown = false;
        connect(form().game(), &GameSession::phaseChanged, this, [&](GameSession::Phase p) {
            if (p == GameSession::Phase::Answering)
                questionShown = projector->showsGame() &&
                                audience->TextPanel->text() == QStringLiteral("Otázka");
        });
        play();
        QVERIFY(questionShown);
        QVERIFY(!projector->showsGame());

        // A round stopped with Esc has no ranking to keep.
        form().registrationPage()->GroupGameCheck->setChecked(true);
        form().toolsPage()->board()->KeyboardCheck->setChecked(true);
        m_onWait = [this] { QTest::keyClick(m_form.get(), Qt::Key_Escape); };
        play();
        QCOMPARE(form().contestants()->rowCount(), 3);
        QVERIFY(!projector->showsGame());
    }

    // Another waiting picture (the day's ranking, say) takes the place of
    // the station's name, and the name's picture is gone.
    void anotherWaitingPicture()
    {
        loadSet("S", {"Otázka;a;b;c;d;1"});
        form().toolsPage()->questions()->numQuestion->setValue(1);
        form().OpenProjector(projectorScreen());
        ProjectorWindow *projector = form().projector();
        const QPointer<QWidget> before = projector->waitingWidget();
        auto *ranking = new QLabel("Poradie");
        projector->setWaitingWidget(ranking);
        QVERIFY(before.isNull());
        QCOMPARE(projector->waitingWidget(), ranking);
        QVERIFY(ranking->isVisible());
        m_answers = {1};
        bool rankingDuringGame = false;
        connect(form().game(), &GameSession::panelsChanged, this,
                [&] { rankingDuringGame = rankingDuringGame || ranking->isVisible(); });
        play();
        QVERIFY(!rankingDuringGame);
        QVERIFY(ranking->isVisible());
    }

    // The projector pulled out while its window is open: the window closes,
    // the log says so, the menu loses the screen, and the next game plays
    // on the operator's window as before.
    void screenUnplugged()
    {
        loadSet("S", {"Otázka;a;b;c;d;1"});
        form().toolsPage()->questions()->numQuestion->setValue(1);
        form().OpenProjector(projectorScreen());
        const QPointer<ProjectorWindow> projector = form().projector();
        QVERIFY(projector);
        QSignalSpy lost(projector.data(), &ProjectorWindow::screenLost);

        QVERIFY(unplugProjector());
        QCOMPARE(lost.size(), 1);
        QCOMPARE(lost.first().first().toString(), ProjectorName);
        QVERIFY(!form().projector());
        QVERIFY(projector->isHidden());
        QVERIFY(form().toolsPage()->StatusText->toPlainText().endsWith(
            "Obrazovka projektora Projektor sa odpojila; projektor sa zavrel."));
        QVERIFY(!form().gamePage()->GamePageView->marksCorrectAnswer());
        QTRY_VERIFY(form().toolsPage()->ProjectorBtn->isHidden());
        QCOMPARE(form().toolsPage()->ProjectorBtn->text(), QStringLiteral("Projektor"));

        m_answers = {1};
        play();
        QCOMPARE(form().contestants()->rowCount(), 1);
        QVERIFY(projector->isHidden());

        // Plugged in again, the screen is offered again.
        QVERIFY(plugProjector());
        QTRY_VERIFY(!form().toolsPage()->ProjectorBtn->isHidden());
        QVERIFY(pickInMenu("ProjectorScreen2"));
        QVERIFY(form().projector());
    }

    void comesBackOnItsScreen_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("logged");
        QTest::newRow("on its screen") << true << ProjectorName << true
                                       << "Projektor je zapnutý na obrazovke 2 (Projektor, "
                                          "1024 × 768).";
        QTest::newRow("its screen gone")
            << true << "HDMI-9" << false
            << "Obrazovka projektora HDMI-9 nie je pripojená; projektor je vypnutý.";
        // The window's own screen (which has no name here) is never taken.
        QTest::newRow("the window's screen")
            << true << QString() << false
            << "Obrazovka projektora  nie je pripojená; projektor je vypnutý.";
        QTest::newRow("off") << false << ProjectorName << false << QString();
    }

    // A remembered projector opens again on the screen of that name, when
    // it is there and is not the window's own.
    void comesBackOnItsScreen()
    {
        QFETCH(bool, on);
        QFETCH(QString, screen);
        QFETCH(bool, opens);
        QFETCH(QString, logged);
        StationSetup setup = form().CurrentSetup();
        setup.projectorOn = on;
        setup.projectorScreen = screen;
        form().ApplySetup(setup);
        QCOMPARE(form().projector() != nullptr, opens);
        if (opens)
            QCOMPARE(form().projector()->targetScreen(), projectorScreen());
        if (!logged.isEmpty())
            QVERIFY2(form().toolsPage()->StatusText->toPlainText().endsWith(logged),
                     qPrintable(form().toolsPage()->StatusText->toPlainText()));
        QCOMPARE(form().CurrentSetup().projectorOn, opens);
    }

    // With one screen the station is as it always was: no projector button,
    // nothing to open.
    void oneScreen()
    {
        QVERIFY(unplugProjector());
        QTRY_VERIFY(form().toolsPage()->ProjectorBtn->isHidden());
        Q_EMIT form().toolsPage()->ProjectorMenu->aboutToShow();
        for (QAction *a : form().toolsPage()->ProjectorMenu->actions())
            QVERIFY(!a->objectName().startsWith("ProjectorScreen"));
        TbForm fresh(1.0);
        fresh.InitTimer->stop();
        QVERIFY(fresh.toolsPage()->ProjectorBtn->isHidden());
    }

    // On the projector each answer carries its letter on a shape of its
    // own, so that pupils who do not tell the colours apart can answer; the
    // texts keep clear of them and read at 7:1 at least, on a dark desktop
    // theme too. The game page keeps its look.
    void answerPanelsCarryLettersAndShapes()
    {
        const QPalette before = QApplication::palette();
        const auto paletteBack = qScopeGuard([&] { QApplication::setPalette(before); });
        QPalette dark = before;
        dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
        dark.setColor(QPalette::WindowText, Qt::white);
        QApplication::setPalette(dark);

        form().OpenProjector(projectorScreen());
        ProjectorWindow *projector = form().projector();
        QVERIFY(projector);
        projector->showGame();
        const GameView *wall = projector->gameView();
        const QStringList answers = {"Praha", "Viedeň", "Bratislava", "Budapešť"};
        form().game()->questionShown("Hlavné mesto Slovenska?", answers, 3);
        QVERIFY(QTest::qWaitForWindowExposed(projector));
        QTRY_VERIFY(wall->AnswerPanelA->width() > 300);

        const QColor unlit = wall->TextPanel->palette().color(QPalette::Window);
        QVERIFY(contrast(wall->TextPanel->palette().color(QPalette::WindowText), unlit) >= 7);
        QList<QImage> shapes;
        for (int k = 1; k <= 4; ++k) {
            const QLabel *panel = wall->answerPanel(k);
            auto *key = panel->findChild<AnswerKey *>();
            QVERIFY(key && key->isVisible());
            QCOMPARE(key->letter(), QChar(u'A' + k - 1));
            // In the panel's top left corner, apart from the text.
            QVERIFY(key->geometry().right() < panel->width() / 4 &&
                    key->geometry().top() < panel->height() / 10 &&
                    key->geometry().bottom() < panel->height());
            QVERIFY(key->height() >= panel->height() / 5);
            const QRect text = QFontMetrics(panel->font())
                                   .boundingRect(GameView::textRoom(panel),
                                                 Qt::AlignCenter | Qt::TextWordWrap, panel->text());
            QVERIFY2(!text.intersects(key->geometry()), qPrintable(answers.at(k - 1)));
            // The answer's text on its own colour, lit and dark.
            const QColor ink = panel->palette().color(QPalette::WindowText);
            QVERIFY2(contrast(ink, GameView::ownColour(k)) >= 7, qPrintable(ink.name()));
            QVERIFY(contrast(ink, unlit) >= 7);

            // The letter on its shape as drawn: the most common colour is
            // the shape's, the lightest the letter's.
            QImage drawn(key->size(), QImage::Format_ARGB32);
            drawn.fill(Qt::transparent);
            key->render(&drawn, QPoint(), QRegion(), QWidget::RenderFlags());
            QHash<QRgb, int> counts;
            QColor lightest = Qt::black;
            for (int y = 0; y < drawn.height(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    const QColor c = drawn.pixelColor(x, y);
                    if (c.alpha() != 255)
                        continue;
                    ++counts[c.rgb()];
                    if (c.lightness() > lightest.lightness())
                        lightest = c;
                }
            }
            QRgb shapeColour = 0;
            for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
                if (it.value() > counts.value(shapeColour))
                    shapeColour = it.key();
            }
            QVERIFY2(contrast(QColor(shapeColour), lightest) >= 7,
                     qPrintable(QColor(shapeColour).name() + " " + lightest.name()));
            shapes << drawn.convertToFormat(QImage::Format_Alpha8);
        }
        // Every two shapes differ in a good part of their area: no two
        // panels are told apart by the letter alone.
        for (int a = 0; a < 4; ++a) {
            for (int b = a + 1; b < 4; ++b) {
                QCOMPARE(shapes.at(a).size(), shapes.at(b).size());
                int differ = 0;
                for (int y = 0; y < shapes.at(a).height(); ++y) {
                    for (int x = 0; x < shapes.at(a).width(); ++x)
                        differ += (qAlpha(shapes.at(a).pixel(x, y)) > 127) !=
                                  (qAlpha(shapes.at(b).pixel(x, y)) > 127);
                }
                QVERIFY2(differ * 8 > shapes.at(a).width() * shapes.at(a).height(),
                         qPrintable(QStringLiteral("%1 and %2").arg(a + 1).arg(b + 1)));
            }
        }
        // The operator's game page: colours only, as designed.
        QVERIFY(!form().gamePage()->GamePageView->showsAnswerKeys());
        for (int k = 1; k <= 4; ++k)
            QVERIFY(form()
                        .gamePage()
                        ->GamePageView->answerPanel(k)
                        ->findChild<AnswerKey *>()
                        ->isHidden());
    }

    // With the projector on, the ranking is announced on its screen by
    // default, in its place; the keys typed into the station's window go to
    // the announcement; Esc gives the screen back to the projector. The
    // laptop's screen picked instead leaves the projector as it is, and a
    // projector switched off meanwhile stays off.
    void announcementOnTheProjectorsScreen()
    {
        for (int points = 1; points <= 3; ++points) {
            ContestantRow row;
            row.name = QStringLiteral("Žiak %1").arg(points);
            row.points = points;
            form().contestants()->appendRow(row);
        }
        RankingPanel *page = form().rankingPage();
        QCOMPARE(page->screenChoice()->itemText(0), QStringLiteral("okna stanice"));
        QCOMPARE(page->chosenScreen(), nullptr);
        form().OpenProjector(projectorScreen());
        ProjectorWindow *projector = form().projector();
        QVERIFY(QTest::qWaitForWindowExposed(projector));
        QCOMPARE(page->screenChoice()->itemText(0), QStringLiteral("projektora"));
        QCOMPARE(page->chosenScreen(), projectorScreen());

        form().BackPageControl->setCurrentIndex(TbForm::RankingTab);
        page->announceButton()->setFocus();
        QTest::mouseClick(page->announceButton(), Qt::LeftButton);
        QPointer<RankingAnnouncement> shown = form().announcement();
        QVERIFY(shown);
        QTRY_VERIFY(shown->isVisible());
        QCOMPARE(shown->windowHandle()->screen(), projectorScreen());
        QCOMPARE(shown->geometry(), ProjectorScreen);
        QVERIFY(projector->isHidden());
        QCOMPARE(form().projector(), projector);
        QVERIFY(form().CurrentSetup().projectorOn);
        // The space bar on the station's focused button reveals a place and
        // starts no second announcement.
        QTest::keyClick(page->announceButton(), Qt::Key_Space);
        QCOMPARE(shown->revealedRows(), 1);
        QCOMPARE(form().announcement(), shown.data());
        // Typed into a field, the keys are the field's.
        form().BackPageControl->setCurrentIndex(TbForm::RegistrationTab);
        form().registrationPage()->InputName->setFocus();
        form().registrationPage()->InputName->clear();
        QTest::keyClicks(form().registrationPage()->InputName, "Ema Nova");
        QCOMPARE(form().registrationPage()->InputName->text(), QStringLiteral("Ema Nova"));
        QCOMPARE(shown->revealedRows(), 1);
        form().BackPageControl->setCurrentIndex(TbForm::RankingTab);
        page->announceButton()->setFocus();
        QTest::keyClick(page->announceButton(), Qt::Key_Escape);
        QTRY_VERIFY(!shown);
        QTRY_VERIFY(projector->isVisible());
        QCOMPARE(projector->geometry(), ProjectorScreen);

        // The laptop's own screen, picked: the projector stays.
        page->screenChoice()->setCurrentIndex(1);
        QCOMPARE(page->chosenScreen(), form().screen());
        QTest::mouseClick(page->announceButton(), Qt::LeftButton);
        shown = form().announcement();
        QTRY_VERIFY(shown && shown->isVisible());
        QCOMPARE(shown->windowHandle()->screen(), form().screen());
        QVERIFY(projector->isVisible());
        shown->close();
        QTRY_VERIFY(!shown);

        // Switched off while the ranking stands in its place: off for good.
        page->screenChoice()->setCurrentIndex(0);
        QTest::mouseClick(page->announceButton(), Qt::LeftButton);
        shown = form().announcement();
        QTRY_VERIFY(shown && shown->isVisible());
        QVERIFY(projector->isHidden());
        QVERIFY(pickInMenu("ProjectorOff"));
        QVERIFY(!form().projector());
        QCOMPARE(page->screenChoice()->itemText(0), QStringLiteral("okna stanice"));
        shown->close();
        QTRY_VERIFY(!shown);
        QCoreApplication::processEvents();
        QVERIFY(projector->isHidden());
        QVERIFY(!form().projector());
    }

    // On the audience's large font, a long answer shrinks to fit its panel;
    // the game page keeps the design's font.
    void longTextsFit()
    {
        form().OpenProjector(projectorScreen());
        ProjectorWindow *projector = form().projector();
        projector->showGame();
        const QString longAnswer =
            "Gymnázium Ľudovíta Štúra v Trenčíne a Stredná priemyselná škola stavebná";
        projector->gameView()->showQuestion("Kde?", {"a", longAnswer, "c", "d"}, 2);
        form().gamePage()->GamePageView->showQuestion("Kde?", {"a", longAnswer, "c", "d"}, 2);
        const QLabel *panel = projector->gameView()->AnswerPanelB;
        QTRY_VERIFY(panel->width() > 100);
        const QRect room = panel->contentsRect();
        const QRect needed =
            QFontMetrics(panel->font())
                .boundingRect(room, Qt::AlignCenter | Qt::TextWordWrap, longAnswer);
        QVERIFY(needed.height() <= room.height());
        QVERIFY(panel->font().pixelSize() < projector->gameView()->font().pixelSize());
        // A short one keeps the full size.
        QCOMPARE(projector->gameView()->AnswerPanelA->font().pixelSize(),
                 projector->gameView()->font().pixelSize());
        QCOMPARE(form().gamePage()->AnswerPanelB->font().pixelSize(), 60);
    }
};

QTEST_MAIN(TestProjector)
#include "tst_projector.moc"
