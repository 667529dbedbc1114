// The station's window on a desktop with a window manager (openbox on an X
// server of the test's own), driven by real pointer and key input: what
// depends on activation, focus and window state, which Qt's offscreen
// platform cannot show. The registration page in a window and in full
// screen, its fields' own popups, full screen and back, and the close by the
// window manager.

#include "app/pages/registrationpage.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "tests/app/formtesting.h"
#include "tests/e2e/privatexserver.h"
#include "tests/e2e/xuser.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

// Whether w lies in a popup window that belongs to owner.
bool IsPopupOf(const QWidget *w, const QWidget *owner)
{
    for (; w; w = w->parentWidget()) {
        if (w == owner)
            return true;
    }
    return false;
}

} // namespace

class TestWindowManager : public QObject
{
    Q_OBJECT

private:
    TbForm &form() { return *m_form; }
    RegistrationPage *page() { return m_form->registrationPage(); }
    unsigned long window() { return m_form->winId(); }

    // The window manager has given the window this size, and Qt has taken
    // in the place and size, so the controls are where Qt says.
    bool settledAt(QSize size)
    {
        return QTest::qWaitFor([&] {
            const QRect onScreen = m_user->geometry(window());
            return onScreen.size() == size && form().geometry() == onScreen &&
                   form().centralWidget()->size() == size;
        });
    }
    // Left of the middle, clear of a drop-down box's arrow.
    void click(QWidget *w)
    {
        m_user->click(w->mapToGlobal(QPoint(qMin(w->width() / 4, 40), w->height() / 2)));
    }
    bool showPage(int page)
    {
        QTabBar *bar = form().BackPageControl->tabBar();
        m_user->click(bar->mapToGlobal(bar->tabRect(page).center()));
        return QTest::qWaitFor([&] { return form().BackPageControl->currentIndex() == page; });
    }
    // Ticks or unticks "Celá obrazovka" and waits for the window manager to
    // have done it: the state, the frame and the place. Empty when it has;
    // otherwise what the window manager shows.
    QString clickFullScreen()
    {
        QCheckBox *box = form().toolsPage()->FullScreenCheck;
        const bool full = !box->isChecked();
        if (!showPage(TbForm::ToolsTab))
            return QStringLiteral("the tools page cannot be shown");
        m_user->click(box->mapToGlobal(QPoint(8, box->height() / 2)));
        // Full screen covers the screen; back, the window has its size from
        // before full screen again.
        const QSize size = full ? QApplication::primaryScreen()->size() : m_normalSize;
        const bool done = QTest::qWaitFor([&] {
            return box->isChecked() == full &&
                   m_user->atoms(window(), "_NET_WM_STATE")
                           .contains(QStringLiteral("_NET_WM_STATE_FULLSCREEN")) == full &&
                   (m_user->frameExtents(window()).top() == 0) == full;
        });
        if (done && settledAt(size))
            return QString();
        const QMargins frame = m_user->frameExtents(window());
        const QRect place = m_user->geometry(window());
        return QStringLiteral("full screen %1: ticked %2, window state [%3], frame %4 %5 %6 %7, "
                              "window %8x%9")
            .arg(full ? QStringLiteral("on") : QStringLiteral("off"))
            .arg(box->isChecked())
            .arg(m_user->atoms(window(), "_NET_WM_STATE").join(QLatin1Char(' ')))
            .arg(frame.left())
            .arg(frame.top())
            .arg(frame.right())
            .arg(frame.bottom())
            .arg(place.width())
            .arg(place.height());
    }
    // Active for Qt, which then sends focus events, and for the window
    // manager, which sends it the keys.
    bool isActive()
    {
        return QApplication::activeWindow() == m_form.get() && m_user->activeWindow() == window();
    }

    std::unique_ptr<XUser> m_user;
    std::unique_ptr<TbForm> m_form;
    QTemporaryDir m_dir;
    QString m_oldDir;
    QSize m_normalSize; // the window's size before any change of state

private Q_SLOTS:
    void initTestCase()
    {
        m_user = std::make_unique<XUser>();
        QVERIFY2(m_user->problem().isEmpty(), qPrintable(m_user->problem()));
        QVERIFY(m_dir.isValid());
        m_oldDir = QDir::currentPath();
    }
    void cleanupTestCase() { QDir::setCurrent(m_oldDir); }
    void init()
    {
        // Each test in a folder of its own, for the list file of the close.
        QVERIFY(EnterFolderOfThisTest(m_dir));
        m_form = std::make_unique<TbForm>(1.0);
        form().InitTimer->stop();
        form().show();
        QTRY_VERIFY(isActive());
        m_normalSize = form().size();
        QVERIFY(settledAt(m_normalSize));
    }
    void cleanup() { m_form.reset(); }

    void registration_data();
    void registration();
    void ownPopupIsNoLeaving_data();
    void ownPopupIsNoLeaving();
    void fullScreenAndBack_data();
    void fullScreenAndBack();
    void closeByWindowManager_data();
    void closeByWindowManager();
};

void TestWindowManager::registration_data()
{
    QTest::addColumn<int>("fullScreenClicks");
    QTest::newRow("in a window") << 0;
    QTest::newRow("full screen") << 1;
    QTest::newRow("full screen and back") << 2;
}

// Every leave handler runs, however the field is left, and every forced
// focus move holds.
void TestWindowManager::registration()
{
    QFETCH(int, fullScreenClicks);
    for (int i = 0; i < fullScreenClicks; ++i) {
        const QString problem = clickFullScreen();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    QTRY_VERIFY(isActive());
    QCOMPARE(form().isFullScreen(), fullScreenClicks == 1);
    AddContestantWithContact(form(), QStringLiteral("x1"));
    QVERIFY(showPage(TbForm::RegistrationTab));

    // Tab from the address ends in the contact, not in the class after it.
    click(page()->InputName);
    QTRY_COMPARE(QApplication::focusWidget(), page()->InputName);
    m_user->type(QStringLiteral("Eva"));
    m_user->key("Tab");
    QTRY_COMPARE(QApplication::focusWidget(), page()->InputAddress);
    m_user->type(QStringLiteral("Abc"));
    m_user->key("Tab");
    QTRY_COMPARE(QApplication::focusWidget(), page()->InputEmail);
    QCOMPARE(ComboEntries(page()->InputAddress), QStringList{QStringLiteral("Abc")});

    // A click from the contact into the name ends in the class; the contact
    // is in the table.
    m_user->type(QStringLiteral("x1"));
    click(page()->InputName);
    QTRY_COMPARE(QApplication::focusWidget(), page()->InputClass);
    QVERIFY(page()->UserExists->isVisible());

    // Leaving the class by a click moves nothing and remembers the class.
    m_user->type(QStringLiteral("7.A"));
    click(page()->InputName);
    QTRY_COMPARE(QApplication::focusWidget(), page()->InputName);
    QCOMPARE(ComboEntries(page()->InputClass), QStringList{QStringLiteral("7.A")});

    // The Enter chain: name, address, contact, class, start button.
    m_user->key("Return");
    QTRY_COMPARE(QApplication::focusWidget(), page()->InputAddress);
    m_user->key("a", true);
    m_user->type(QStringLiteral("Def\n"));
    QTRY_COMPARE(QApplication::focusWidget(), page()->InputEmail);
    QCOMPARE(ComboEntries(page()->InputAddress),
             (QStringList{QStringLiteral("Def"), QStringLiteral("Abc")}));
    m_user->key("a", true);
    m_user->type(QStringLiteral("x2\n"));
    QTRY_COMPARE(QApplication::focusWidget(), page()->InputClass);
    QVERIFY(!page()->UserExists->isVisible());
    m_user->key("a", true);
    m_user->type(QStringLiteral("8.B\n"));
    QTRY_COMPARE(QApplication::focusWidget(), page()->BtnStart);
    QCOMPARE(ComboEntries(page()->InputClass),
             (QStringList{QStringLiteral("8.B"), QStringLiteral("7.A")}));

    QVERIFY(isActive());
    QCOMPARE(form().isFullScreen(), fullScreenClicks == 1);
}

void TestWindowManager::ownPopupIsNoLeaving_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("fullScreenClicks");
    for (const char *field : {"InputAddress", "InputClass"}) {
        for (const char *how : {"mouse", "keyboard"}) {
            QTest::addRow("%s, %s, in a window", field, how)
                << QString::fromLatin1(field) << QString::fromLatin1(how) << 0;
            QTest::addRow("%s, %s, full screen", field, how)
                << QString::fromLatin1(field) << QString::fromLatin1(how) << 1;
        }
    }
    for (const char *field : {"InputAddress", "InputEmail", "InputClass"})
        QTest::addRow("%s, context menu", field)
            << QString::fromLatin1(field) << QStringLiteral("context menu") << 0;
}

// A field's own popup, its drop-down list or its context menu, is not
// leaving the field: the focus comes back to it, the list stays as it was,
// and the field's leave handler runs only when the field is really left.
void TestWindowManager::ownPopupIsNoLeaving()
{
    QFETCH(QString, field);
    QFETCH(QString, how);
    QFETCH(int, fullScreenClicks);
    for (int i = 0; i < fullScreenClicks; ++i) {
        const QString problem = clickFullScreen();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    QVERIFY(showPage(TbForm::RegistrationTab));
    QTRY_VERIFY(isActive());

    QWidget *input = form().findChild<QWidget *>(field);
    QVERIFY(input);
    auto *box = qobject_cast<QComboBox *>(input);
    const QStringList entries{QStringLiteral("Def"), QStringLiteral("Abc")};
    for (QComboBox *list : {page()->InputAddress, page()->InputClass}) {
        list->addItems(entries);
        list->setCurrentIndex(0);
        // A text half typed before the list is opened.
        list->setEditText(QStringLiteral("Gy"));
    }
    AddContestantWithContact(form(), QStringLiteral("x1"));
    page()->InputEmail->setText(QStringLiteral("x1"));

    click(page()->InputName);
    QTRY_COMPARE(QApplication::focusWidget(), page()->InputName);
    // Every widget that gets the focus from here on; the guard ends the
    // connection with this test, whatever way it ends.
    QWidgetList focused;
    QObject guard;
    connect(qApp, &QApplication::focusChanged, &guard,
            [&](QWidget *, QWidget *now) { focused.append(now); });

    if (how == QLatin1String("context menu")) {
        m_user->click(input->mapToGlobal(QPoint(20, input->height() / 2)), 3);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        m_user->key("Escape");
        QTRY_VERIFY(!QApplication::activePopupWidget());
    } else if (how == QLatin1String("keyboard")) {
        click(box);
        QTRY_COMPARE(QApplication::focusWidget(), box);
        m_user->altKey("Down");
        QTRY_VERIFY(box->view()->isVisible());
        m_user->key("Down");
        m_user->key("Return");
    } else {
        // Straight from another field onto the arrow, and the second entry.
        m_user->click(box->mapToGlobal(QPoint(box->width() - 8, box->height() / 2)));
        QTRY_VERIFY(box->view()->isVisible());
        const QRect second = box->view()->visualRect(box->model()->index(1, 0));
        m_user->click(box->view()->viewport()->mapToGlobal(second.center()));
    }
    if (box)
        QTRY_VERIFY(!box->view()->isVisible());
    QTRY_COMPARE(QApplication::focusWidget(), input);
    // No leave handler ran: the focus went nowhere else and the lists, the
    // warning and the typed texts are as they were, but for the pick.
    for (QWidget *w : std::as_const(focused))
        QVERIFY2(w == input || IsPopupOf(w, input), qPrintable(w->objectName()));
    QCOMPARE(ComboEntries(page()->InputAddress), entries);
    QCOMPARE(ComboEntries(page()->InputClass), entries);
    QVERIFY(!page()->UserExists->isVisible());
    if (box)
        QCOMPARE(box->currentText(), how == QLatin1String("context menu") ? QStringLiteral("Gy")
                                                                          : QStringLiteral("Abc"));

    // Left for real, the field's leave handler runs as ever.
    m_user->key("Tab");
    if (input == page()->InputAddress) {
        QTRY_COMPARE(QApplication::focusWidget(), page()->InputEmail);
        QCOMPARE(ComboEntries(page()->InputAddress).size(),
                 how == QLatin1String("context menu") ? 3 : 2);
    } else if (input == page()->InputEmail) {
        QTRY_COMPARE(QApplication::focusWidget(), page()->InputClass);
        QVERIFY(page()->UserExists->isVisible());
    } else {
        QTRY_COMPARE(QApplication::focusWidget(), page()->BtnStart);
        QCOMPARE(ComboEntries(page()->InputClass).size(),
                 how == QLatin1String("context menu") ? 3 : 2);
    }
}

void TestWindowManager::fullScreenAndBack_data()
{
    QTest::addColumn<bool>("maximised");
    QTest::newRow("from a normal window") << false;
    QTest::newRow("from a maximised window") << true;
}

void TestWindowManager::fullScreenAndBack()
{
    QFETCH(bool, maximised);
    const QString maxHorz = QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ");
    const QString fullState = QStringLiteral("_NET_WM_STATE_FULLSCREEN");
    if (maximised) {
        form().showMaximized();
        QTRY_VERIFY(m_user->atoms(window(), "_NET_WM_STATE").contains(maxHorz));
        const QSize available = QApplication::primaryScreen()->availableSize();
        QTRY_COMPARE(m_user->geometry(window()).size(),
                     available.shrunkBy(m_user->frameExtents(window())));
        QVERIFY(settledAt(m_user->geometry(window()).size()));
        QTRY_VERIFY(isActive());
    }

    // Full screen: the whole screen, no frame, still the active window.
    QString problem = clickFullScreen();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(m_user->geometry(window()), QApplication::primaryScreen()->geometry());
    QVERIFY(m_user->atoms(window(), "_NET_WM_STATE").contains(fullState));
    QCOMPARE(m_user->frameExtents(window()), QMargins());
    QVERIFY(form().windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(m_user->asksForNoFrame(window()));
    QTRY_VERIFY(isActive());

    // Back: a normal window at its former size (not maximised), framed and
    // sizeable, still active.
    problem = clickFullScreen();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(m_user->geometry(window()).size(), m_normalSize);
    QVERIFY(!m_user->atoms(window(), "_NET_WM_STATE").contains(fullState));
    QVERIFY(!m_user->atoms(window(), "_NET_WM_STATE").contains(maxHorz));
    QVERIFY(m_user->frameExtents(window()).top() > 0);
    QVERIFY(m_user->atoms(window(), "_NET_WM_ALLOWED_ACTIONS")
                .contains(QStringLiteral("_NET_WM_ACTION_RESIZE")));
    QCOMPARE(form().windowState(), Qt::WindowNoState);
    QVERIFY(!(form().windowFlags() & Qt::FramelessWindowHint));
    QVERIFY(!m_user->asksForNoFrame(window()));
    QTRY_VERIFY(isActive());
}

void TestWindowManager::closeByWindowManager_data()
{
    QTest::addColumn<bool>("fullScreen");
    QTest::newRow("in a window") << false;
    QTest::newRow("full screen") << true;
}

// Alt+F4 is openbox's own close: it asks the window to close, the list file
// is written, and the application's loop ends as the program's would.
void TestWindowManager::closeByWindowManager()
{
    QFETCH(bool, fullScreen);
    if (fullScreen) {
        const QString problem = clickFullScreen();
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
    QTRY_VERIFY(isActive());
    form().game()->state().MyExit = true;

    QTimer::singleShot(0, this, [this] { m_user->altKey("F4"); });
    // A close that never comes ends the loop with a failure instead; the
    // guard goes with this test, so it cannot end a later one's loop.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, this, [] { QCoreApplication::exit(1); });
    guard.start(10000);
    QCOMPARE(QApplication::exec(), 0);
    QVERIFY(!form().isVisible());
    QVERIFY(!form().game()->state().MyExit);
    const QStringList files =
        QDir::current().entryList({QStringLiteral("ZoznamZiakov_*.csv")}, QDir::Files);
    QCOMPARE(files.size(), 1);
    QFile file(files.first());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("No.;Body;"));
}

int main(int argc, char *argv[])
{
    return execOnPrivateXServer<TestWindowManager>(PrivateXServer::Kind::WithWindowManager, argc,
                                                   argv);
}

#include "tst_windowmanager.moc"
