// The built station, driven from outside as an operator and a contestant
// would: real clicks and key presses on the X server (on Windows through the
// system's input), a buzzer board on a pseudo terminal (on Windows behind a
// COM port), the screen read as pixels and the status log read through the
// clipboard. At the end the list file written at close is checked byte for
// byte, and the board's commands one by one: the same game and the same
// bytes on every system.

#include "app/pages/boardpanel.h"
#include "app/pages/gamepage.h"
#include "app/pages/questionsetspanel.h"
#include "app/pages/registrationpage.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "questions/questionfile.h"
#include "settings/stationsetup.h"
#ifdef Q_OS_WIN
#include "tests/board/compair.h"
#include "tests/e2e/winuser.h"
#else
#include "tests/board/ptypair.h"
#include "tests/e2e/privatexserver.h"
#include "tests/e2e/xuser.h"
#endif

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSpinBox>
#include <QStringDecoder>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <functional>
#include <memory>
#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

namespace {

#ifdef Q_OS_WIN
using DeskUser = WinUser;
using Board = ComPair;
#else
using DeskUser = XUser;
using Board = PtyPair;
#endif
// A top-level window as the desk user names it.
using WindowId = quintptr;

constexpr int WaitMs = 30000;

struct Question
{
    QString text;
    int correct; // 1 .. 4
};

struct QuestionSet
{
    QString file;
    QString title;
    QList<Question> questions;
};

// One line of a question file: the question, four answers, the number of
// the correct one.
QString questionLine(const Question &q)
{
    return q.text + QStringLiteral(";Prvá možnosť;Druhá možnosť;Tretia možnosť;Štvrtá možnosť;") +
           QString::number(q.correct);
}

// The board's digit for each of its four buttons.
QByteArray boardReport(int button)
{
    return QByteArray("A") + "1248"[button - 1];
}

// The wrong button next to the correct one.
int wrongButton(int correct)
{
    return correct % 4 + 1;
}

} // namespace

class TestBzukii : public QObject
{
    Q_OBJECT

private:
    bool waitUntil(const std::function<bool()> &condition, int ms = WaitMs)
    {
        QDeadlineTimer deadline(ms);
        while (!condition()) {
            if (deadline.hasExpired() || m_station.state() == QProcess::NotRunning)
                return false;
            QTest::qWait(10);
        }
        return true;
    }

    // Where a control of the station's window is on the screen: the twin
    // window, laid out at the station's size on the same screen, tells.
    QPoint at(QWidget *w, QPoint local = QPoint(-1, -1))
    {
        if (local.x() < 0)
            local = w->rect().center();
        return m_window.topLeft() + w->mapTo(m_twin.get(), local);
    }
    QPoint tab(int page)
    {
        QTabBar *bar = m_twin->BackPageControl->tabBar();
        return m_window.topLeft() + bar->mapTo(m_twin.get(), bar->tabRect(page).center());
    }
    void showPage(int page)
    {
        m_user->click(tab(page));
        m_twin->BackPageControl->setCurrentIndex(page);
        QCoreApplication::processEvents();
    }
    // Replaces the text of a field as a person does: selects all of it,
    // types. The clicks go left of the middle, clear of a box's arrows.
    void fill(QWidget *field, const QString &text)
    {
        m_user->selectAllIn(at(field, QPoint(field->width() / 4, field->height() / 2)));
        m_user->type(text);
    }

    // The registration page is back: the result's screen and every flash of
    // the game are over.
    bool showsRegistration()
    {
        for (int k = 0; k < 4; ++k) {
            if (m_user->pixel(m_panelPoints[k]) != m_registrationColours[k])
                return false;
        }
        return true;
    }

    // All four answer panels in their own colours: a question waits for its
    // answer (or the result is shown).
    bool allPanelsLit()
    {
        for (int k = 0; k < 4; ++k) {
            if (m_user->pixel(m_panelPoints[k]) != m_panelColours[k])
                return false;
        }
        return true;
    }

    // The status log as the operator copies it out of the window.
    QStringList copyStatusLog()
    {
        const QString marker = QStringLiteral("(nothing copied yet)");
        m_user->setClipboardText(marker);
        m_user->click(at(m_twin->toolsPage()->StatusText));
        m_user->key("a", true);
        m_user->key("c", true);
        QString text;
        waitUntil(
            [&] {
                text = m_user->clipboardText();
                return text != marker;
            },
            5000);
        return text.split(QLatin1Char('\n'));
    }

    // Waits until the board has been sent exactly these bytes after what it
    // had before.
    bool boardGets(const QByteArray &bytes)
    {
        const qsizetype end = m_boardSeen + bytes.size();
        const bool ok = waitUntil([&] { return m_board->received.size() >= end; });
        const QByteArray got = m_board->received.mid(m_boardSeen, bytes.size());
        m_boardSeen = end;
        if (!ok || got != bytes)
            qWarning("the board expected %s, got %s", bytes.constData(),
                     m_board->received.mid(end - bytes.size()).constData());
        return ok && got == bytes;
    }

    // Plays one game already started: rightly says for each question
    // whether the contestant answers it right, answer(button) presses the
    // button. Returns the game's time on the wall clock, from the start
    // signal to the end signal as the board saw them, in ms; -1 on failure.
    qint64 playGame(const QList<Question> &asked, const QList<bool> &rightly,
                    const std::function<void(int)> &answer);

    QList<QuestionSet> writeQuestionFiles();

    // Starts the station in folder and waits for its window; lays the twin
    // out at its size. Returns the window, 0 on failure.
    WindowId startStation(const QString &folder);
    // Where the answer panels are on the screen, their own colours, and the
    // registration page's colours there.
    void findPanels();

    QTemporaryDir m_work;
    // The station's own settings, apart from the user's: one per test, so
    // that a test's set-up does not come back in the next one. Windows keeps
    // them in the registry, which the tests' prefix shares: there the store
    // is emptied before each test and after the last.
    std::unique_ptr<QTemporaryDir> m_settingsHome;
    static void clearWindowsStore();
    QProcess m_station;
    std::unique_ptr<DeskUser> m_user;
    std::unique_ptr<Board> m_board;
    std::unique_ptr<TbForm> m_twin;
    QRect m_window;
    QPoint m_panelPoints[4];
    QRgb m_panelColours[4] = {};
    QRgb m_registrationColours[4] = {};
    qsizetype m_boardSeen = 0;

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init()
    {
        m_settingsHome.reset();
        clearWindowsStore();
    }
    void aDayAtTheStation();
    void killedAndStartedAgain();
};

QList<QuestionSet> TestBzukii::writeQuestionFiles()
{
    const QuestionSet nature{QStringLiteral("question_priroda.csv"),
                             QStringLiteral("Príroda a veda"),
                             {{QStringLiteral("Koľko nôh má pavúk?"), 4},
                              {QStringLiteral("Ktorý plyn dýchame?"), 2},
                              {QStringLiteral("Čo je H2O?"), 1},
                              {QStringLiteral("Najväčšia planéta?"), 3}}};
    const QuestionSet history{QStringLiteral("question_dejiny.csv"),
                              QStringLiteral("Dejiny Slovenska"),
                              {{QStringLiteral("Kedy vznikla Slovenská republika?"), 3},
                               {QStringLiteral("Kto bol Štefánik?"), 1},
                               {QStringLiteral("Hlavné mesto Veľkej Moravy?"), 4},
                               {QStringLiteral("Kde je Devín?"), 2}}};

    auto lines = [](const QuestionSet &set, const QString &end) {
        QString text = set.title + end;
        for (const Question &q : set.questions)
            text += questionLine(q) + end;
        return text;
    };
    auto write = [this](const QString &name, const QByteArray &bytes) {
        QFile file(m_work.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };

    // UTF-8 without a mark and LF; UTF-16 LE with its mark and CR LF; one
    // with its title line only, which is refused.
    QByteArray utf16("\xFF\xFE");
    for (const QChar c : lines(history, QStringLiteral("\r\n"))) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    const bool written = write(nature.file, lines(nature, QStringLiteral("\n")).toUtf8()) &&
                         write(history.file, utf16) &&
                         write(QStringLiteral("question_prazdna.csv"), "Prázdna sada\n") &&
                         // Neither a folder of that name nor another file is a
                         // question set.
                         QDir(m_work.path()).mkdir(QStringLiteral("question_archiv.csv")) &&
                         write(QStringLiteral("otazky.csv"), "Iná sada\nq;a;b;c;d;1\n");
    if (!written)
        return {};
    return {nature, history};
}

void TestBzukii::initTestCase()
{
    m_user = std::make_unique<DeskUser>();
    QVERIFY2(m_user->problem().isEmpty(), qPrintable(m_user->problem()));
    m_board = std::make_unique<Board>();
    QVERIFY2(m_board->ok(), qPrintable(m_board->problem()));
    QVERIFY(m_work.isValid());

    QProcess sounds;
    sounds.start(QStringLiteral(MAKESOUNDS_PATH), {m_work.path()});
    QVERIFY(sounds.waitForFinished(60000));
    QCOMPARE(sounds.exitCode(), 0);
}

void TestBzukii::cleanupTestCase()
{
    if (m_station.state() != QProcess::NotRunning) {
        m_station.kill();
        m_station.waitForFinished();
    }
    clearWindowsStore();
}

void TestBzukii::clearWindowsStore()
{
#ifdef Q_OS_WIN
    const QString failed = SetupStore::forUser()->clear();
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
#endif
}

qint64 TestBzukii::playGame(const QList<Question> &asked, const QList<bool> &rightly,
                            const std::function<void(int)> &answer)
{
    if (!boardGets("44"))
        return -1;
    const qint64 started = m_board->now();
    if (!boardGets("00"))
        return -1;
    for (int i = 0; i < asked.size(); ++i) {
        // The question is on screen once all four panels are lit; the
        // contestant answers only then, as a latched press from before is
        // dropped when the question comes.
        if (!waitUntil([this] { return allPanelsLit(); })) {
            qWarning("question %d never came", i + 1);
            return -1;
        }
        answer(rightly.at(i) ? asked.at(i).correct : wrongButton(asked.at(i).correct));
        if (!boardGets(rightly.at(i) ? "22" : "11") || !boardGets("00"))
            return -1;
        if (i + 1 < asked.size()) {
            // The correct panel flashes against dark ones before the next
            // question.
            if (!waitUntil([this] { return !allPanelsLit(); }))
                return -1;
        }
    }
    if (!boardGets("33"))
        return -1;
    const qint64 took = m_board->now() - started;
    if (!boardGets("00"))
        return -1;
    if (!waitUntil([this] { return showsRegistration(); }))
        return -1;
    return took;
}

WindowId TestBzukii::startStation(const QString &folder)
{
    m_station.setWorkingDirectory(folder);
    m_station.setProcessChannelMode(QProcess::ForwardedChannels);
    if (!m_settingsHome) {
        m_settingsHome = std::make_unique<QTemporaryDir>();
        if (!m_settingsHome->isValid())
            return 0;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_settingsHome->path());
    m_station.setProcessEnvironment(env);
#ifdef Q_OS_LINUX
    m_station.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    m_station.start(QStringLiteral(BZUKII_PATH), {});
    if (!m_station.waitForStarted())
        return 0;

    WindowId window = 0;
    if (!waitUntil([&] {
            window = m_user->findWindow(m_station.processId(), QStringLiteral("Bzuk 2"));
            return window != 0;
        }))
        return 0;
    m_window = m_user->geometry(window);
    if (!m_window.isValid())
        return 0;

    // The twin: the same window class on the same screen, never mapped and
    // never started, used only to know where the controls are.
    if (!m_twin) {
        m_twin = std::make_unique<TbForm>();
        m_twin->InitTimer->stop();
        m_twin->setAttribute(Qt::WA_DontShowOnScreen);
        m_twin->show();
    }
    m_twin->resize(m_window.size());
    QCoreApplication::processEvents();
    return m_twin->size() == m_window.size() ? window : 0;
}

void TestBzukii::findPanels()
{
    m_twin->BackPageControl->setCurrentIndex(TbForm::GameTab);
    QCoreApplication::processEvents();
    QLabel *const panels[] = {m_twin->gamePage()->AnswerPanelA, m_twin->gamePage()->AnswerPanelB,
                              m_twin->gamePage()->AnswerPanelC, m_twin->gamePage()->AnswerPanelD};
    for (int k = 0; k < 4; ++k) {
        // A corner: the answer's text stays in the middle.
        m_panelPoints[k] = at(panels[k], QPoint(6, 6));
        m_panelColours[k] = panels[k]->palette().color(QPalette::Window).rgb();
    }

    // What the registration page shows at those points: no panel, dark or
    // lit, looks like it.
    const QRgb dark = m_twin->gamePage()->TextPanel->palette().color(QPalette::Window).rgb();
    m_twin->BackPageControl->setCurrentIndex(TbForm::RegistrationTab);
    const QImage registration = m_twin->grab().toImage();
    for (int k = 0; k < 4; ++k) {
        m_registrationColours[k] = registration.pixel(panels[k]->mapTo(m_twin.get(), QPoint(6, 6)));
        QVERIFY(m_registrationColours[k] != m_panelColours[k]);
        QVERIFY(m_registrationColours[k] != dark);
    }
}

void TestBzukii::aDayAtTheStation()
{
    const QList<QuestionSet> sets = writeQuestionFiles();
    QCOMPARE(sets.size(), 2);

    const WindowId window = startStation(m_work.path());
    QVERIFY(window != 0);

    // Start-up: the ports found, then one line per question file in the
    // folder's own order; the directory and the other file leave no line.
    showPage(TbForm::ToolsTab);
    const QStringList listed = QuestionFile::namesIn(QDir(m_work.path()));
    QStringList expectedLog;
    QList<QuestionSet> loaded;
    for (const QString &name : listed) {
        const auto set = std::find_if(sets.begin(), sets.end(),
                                      [&](const QuestionSet &s) { return s.file == name; });
        if (set == sets.end()) {
            expectedLog << QStringLiteral("Súbor %1 bude ignorovaný").arg(name);
        } else {
            expectedLog
                << QStringLiteral("Načítanie otázok \"%1\" zo súboru %2").arg(set->title, name);
            loaded << *set;
        }
    }
    QCOMPARE(listed.size(), 3);
    QStringList log;
    QVERIFY(waitUntil([&] {
        log = copyStatusLog();
        return log.size() == 1 + expectedLog.size();
    }));
    QVERIFY2(QRegularExpression(QStringLiteral("^Nájdene \\d+ spojenia\\.$"))
                 .match(log.first())
                 .hasMatch(),
             qPrintable(log.first()));
    QCOMPARE(log.mid(1), expectedLog);

    // Settings for a short day: four questions a game, a 20 ms blink step.
    fill(m_twin->toolsPage()->questions()->numQuestion, QStringLiteral("4"));
    fill(m_twin->toolsPage()->BlinkSpeed, QStringLiteral("20"));

    // The board: its device typed into the port box, then "Pripojiť".
    fill(m_twin->toolsPage()->board()->ComSelector, m_board->stationPath());
    m_user->click(at(m_twin->toolsPage()->board()->BtnConnect));
    // The station takes the click in its own time; a busy machine can copy
    // the log before the line is there.
    const QString connected =
        QStringLiteral("Pripojeny na port: ") + m_board->stationPath() + QStringLiteral(" [");
    waitUntil([&] {
        log = copyStatusLog();
        return log.last().startsWith(connected);
    });
    QVERIFY2(log.last().startsWith(connected), qPrintable(log.last()));

    findPanels();

    // The questions come from the two sets in turn, each going on where the
    // last game left it.
    QList<Question> order;
    for (int q = 0; q < 4; ++q)
        for (const QuestionSet &set : loaded)
            order << set.questions.at(q);

    // First contestant: registers with Enter from field to field and
    // answers on the board.
    showPage(TbForm::RegistrationTab);
    m_user->click(at(m_twin->registrationPage()->InputName));
    m_user->type(QStringLiteral("Ján Kováč\nZŠ Mierová 12, Bratislava\njan.kovac@skola.sk\n7.A\n"));
    QElapsedTimer wall;
    wall.start();
    m_user->key("space");
    const QList<bool> firstRight = {true, false, true, true};
    const qint64 firstMs = playGame(order.mid(0, 4), firstRight, [this](int button) {
        QVERIFY(m_board->send(boardReport(button)));
    });
    QVERIFY(firstMs > 0);
    QVERIFY(firstMs <= wall.elapsed());

    // Second contestant: keyboard control on the tools page, the same school
    // and a new class, answers with q, w, a, s.
    showPage(TbForm::ToolsTab);
    m_user->click(at(m_twin->toolsPage()->board()->KeyboardCheck,
                     QPoint(8, m_twin->toolsPage()->board()->KeyboardCheck->height() / 2)));
    showPage(TbForm::RegistrationTab);
    fill(m_twin->registrationPage()->InputName, QStringLiteral("Eva Nováková"));
    m_user->key("Return");
    m_user->key("Return");
    fill(m_twin->registrationPage()->InputEmail, QStringLiteral("eva.novakova@skola.sk\n"));
    fill(m_twin->registrationPage()->InputClass, QStringLiteral("8.B\n"));
    m_user->key("space");
    const QList<bool> secondRight = {false, true, false, true};
    const qint64 secondMs = playGame(order.mid(4, 4), secondRight, [this](int button) {
        m_user->type(QString(QLatin1Char("qwas"[button - 1])));
    });
    QVERIFY(secondMs > 0);

    // The day ends with the window's close button.
    m_user->askToClose(window);
    QVERIFY(m_station.waitForFinished(WaitMs));
    QCOMPARE(m_station.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_station.exitCode(), 0);

    // Nothing more reached the board; closing the link sends nothing.
    QCOMPARE(m_board->received, QByteArray("4400"
                                           "2200110022002200"
                                           "3300"
                                           "4400"
                                           "1100220011002200"
                                           "3300"));

    const QStringList lists =
        QDir(m_work.path()).entryList({QStringLiteral("ZoznamZiakov_*.csv")}, QDir::Files);
    QCOMPARE(lists.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^ZoznamZiakov_\\d+\\.csv$"))
                .match(lists.first())
                .hasMatch());
    QFile list(m_work.filePath(lists.first()));
    QVERIFY(list.open(QIODevice::ReadOnly));
    const QByteArray bytes = list.readAll();

    // The recorded times are whole tenths of the game, which the board saw
    // from its start signal to its end signal.
    const QRegularExpression rowShape(QStringLiteral("\r\n\\d+;\\d+;(\\d+);"));
    auto it = rowShape.globalMatch(QString::fromUtf8(bytes));
    QList<qint64> tenths;
    while (it.hasNext())
        tenths << it.next().captured(1).toLongLong();
    QCOMPARE(tenths.size(), 2);
    const qint64 wallMs[] = {firstMs, secondMs};
    // Allowance: the serial relay on both signals and the cut to tenths. A
    // COM port under Wine adds the Wine server's round trips to each signal,
    // a few hundred milliseconds on a busy machine.
#ifdef Q_OS_WIN
    constexpr qint64 allowanceMs = 1000;
#else
    constexpr qint64 allowanceMs = 400;
#endif
    for (int g = 0; g < 2; ++g) {
        QVERIFY2(qAbs(tenths.at(g) * 100 - wallMs[g]) <= allowanceMs,
                 qPrintable(QStringLiteral("game %1: %2 tenths, %3 ms on the wall")
                                .arg(g + 1)
                                .arg(tenths.at(g))
                                .arg(wallMs[g])));
    }

    const QByteArray expected =
        QByteArray("No.;Body;\xc4\x8c"
                   "as;\"Meno a priezvisko\";Trieda;\xc5\xa0kola;eMail\r\n") +
        "1;3;" + QByteArray::number(tenths.at(0)) +
        ";\"J\xc3\xa1n Kov\xc3\xa1\xc4\x8d\";7.A;\"Z\xc5\xa0 Mierov\xc3\xa1 12, "
        "Bratislava\";jan.kovac@skola.sk\r\n" +
        "2;2;" + QByteArray::number(tenths.at(1)) +
        ";\"Eva Nov\xc3\xa1kov\xc3\xa1\";8.B;\"Z\xc5\xa0 Mierov\xc3\xa1 12, "
        "Bratislava\";eva.novakova@skola.sk\r\n";
    QCOMPARE(bytes, expected);
}

// The station killed outright after two games, as a crash or a power cut
// would end it: the results are on the disk, and the next start in the same
// folder keeps them as a list file, says so, and on the operator's yes goes
// on with that day's table.
void TestBzukii::killedAndStartedAgain()
{
    QTemporaryDir day;
    QVERIFY(day.isValid());
    {
        QFile set(day.filePath(QStringLiteral("question_kratka.csv")));
        QVERIFY(set.open(QIODevice::WriteOnly));
        set.write("Krátka sada\nPrvá otázka?;a;b;c;d;1\nDruhá otázka?;a;b;c;d;3\n");
    }
    WindowId window = startStation(day.path());
    QVERIFY(window != 0);
    findPanels();

    // Once the start-up has loaded the set: keyboard answers, no
    // registration needed, one quick question a game.
    showPage(TbForm::ToolsTab);
    QVERIFY(waitUntil([&] {
        return copyStatusLog().contains(
            QStringLiteral("Načítanie otázok \"Krátka sada\" zo súboru question_kratka.csv"));
    }));
    m_user->click(at(m_twin->toolsPage()->board()->KeyboardCheck,
                     QPoint(8, m_twin->toolsPage()->board()->KeyboardCheck->height() / 2)));
    m_user->click(at(m_twin->toolsPage()->EmptyDataCheck,
                     QPoint(8, m_twin->toolsPage()->EmptyDataCheck->height() / 2)));
    fill(m_twin->toolsPage()->questions()->numQuestion, QStringLiteral("1"));
    fill(m_twin->toolsPage()->BlinkSpeed, QStringLiteral("10"));

    const QString session = day.filePath(QStringLiteral("ZoznamZiakov_priebezny.csv"));
    // Read as often as a spreadsheet that the teacher keeps refreshing: on
    // Windows each look holds the file open for a moment, and the station's
    // save waits for it and tries again.
    auto sessionLines = [&] {
        QFile file(session);
        return file.open(QIODevice::ReadOnly) ? file.readAll().count("\r\n") : 0;
    };
    const QList<QPair<QString, const char *>> contestants = {{QStringLiteral("Anna"), "q"},
                                                             {QStringLiteral("Boris"), "w"}};
    for (int c = 0; c < contestants.size(); ++c) {
        showPage(TbForm::RegistrationTab);
        fill(m_twin->registrationPage()->InputName, contestants.at(c).first);
        m_user->click(at(m_twin->registrationPage()->BtnStart));
        QVERIFY(waitUntil([this] { return allPanelsLit(); }));
        // One key, taken the first time: the chosen panel blinks.
        m_user->type(QString::fromLatin1(contestants.at(c).second));
        QVERIFY(waitUntil([this] { return !allPanelsLit(); }));
        // The row is on the disk as soon as the result is shown; then the
        // station goes back to the registration page.
        QVERIFY(waitUntil([&] { return sessionLines() == 2 + c; }));
        QVERIFY(waitUntil([this] { return showsRegistration(); }));
    }

    m_station.kill();
    QVERIFY(m_station.waitForFinished(WaitMs));
    QFile left(session);
    QVERIFY(left.open(QIODevice::ReadOnly));
    const QByteArray rows = left.readAll();
    left.close();
    QVERIFY2(QRegularExpression(QStringLiteral("^No\\.;Body;Čas;\"Meno a priezvisko\";Trieda;"
                                               "Škola;eMail\r\n1;1;\\d+;Anna;;;\r\n2;0;\\d+;"
                                               "Boris;;;\r\n$"))
                 .match(QString::fromUtf8(rows))
                 .hasMatch(),
             rows.constData());
    // No empty or cut file anywhere.
    for (const QFileInfo &file : QDir(day.path()).entryInfoList(QDir::Files | QDir::Hidden)) {
        QVERIFY2(file.size() > 0, qPrintable(file.fileName()));
        if (file.suffix() == QLatin1String("csv") && !file.fileName().startsWith("question_"))
            QCOMPARE(file.fileName(), QStringLiteral("ZoznamZiakov_priebezny.csv"));
    }

    window = startStation(day.path());
    QVERIFY(window != 0);
    // The start-up asks whether that day goes on: yes, the box's first
    // button, which Enter presses.
    WindowId question = 0;
    QVERIFY(waitUntil([&] {
        question = m_user->findWindow(m_station.processId(), QStringLiteral("BzukII"));
        return question != 0;
    }));
    const QRect box = m_user->geometry(question);
    m_user->click(QPoint(box.center().x(), box.top() + box.height() / 5));
    m_user->key("Return");
    QVERIFY(waitUntil(
        [&] { return m_user->findWindow(m_station.processId(), QStringLiteral("BzukII")) == 0; }));
    showPage(TbForm::ToolsTab);
    const QRegularExpression kept(QStringLiteral(
        "^Zoznam súťažiacich z behu, ktorý nebol riadne ukončený, je uložený v súbore "
        "(ZoznamZiakov_\\d+\\.csv)\\.$"));
    QString keptName;
    QVERIFY(waitUntil([&] {
        for (const QString &line : copyStatusLog()) {
            const QRegularExpressionMatch match = kept.match(line);
            if (match.hasMatch())
                keptName = match.captured(1);
        }
        return !keptName.isEmpty();
    }));
    QFile list(day.filePath(keptName));
    QVERIFY(list.open(QIODevice::ReadOnly));
    QCOMPARE(list.readAll(), rows);
    list.close();
    // The kept file is named before the question; the day goes on only
    // after the answer, which the box's closing does not wait for.
    const QString goesOn = QStringLiteral("Pokračuje sa v zozname súťažiacich ") +
                           QDir::toNativeSeparators(day.filePath(keptName)) +
                           QStringLiteral("; v tabuľke je súťažiacich: 2.");
    QVERIFY(waitUntil([&] { return copyStatusLog().contains(goesOn); }));
    // The day goes on in a session file of this run.
    QVERIFY(waitUntil([&] { return sessionLines() == 3; }));

    // A normal close now writes its own list, the continued day's rows as
    // the kept file has them, and leaves no session file.
    m_user->askToClose(window);
    QVERIFY(m_station.waitForFinished(WaitMs));
    QCOMPARE(m_station.exitCode(), 0);
    const QStringList files = QDir(day.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    QCOMPARE(files.size(), 3);
    QVERIFY(files.contains(keptName));
    QVERIFY(files.contains(QStringLiteral("question_kratka.csv")));
    for (const QString &name : files) {
        if (name != keptName && name != QStringLiteral("question_kratka.csv")) {
            QFile closed(day.filePath(name));
            QVERIFY(closed.open(QIODevice::ReadOnly));
            QCOMPARE(closed.readAll(), rows);
        }
    }
}

#ifdef Q_OS_WIN
QTEST_MAIN(TestBzukii)
#else
int main(int argc, char *argv[])
{
    return execOnPrivateXServer<TestBzukii>(PrivateXServer::Kind::Bare, argc, argv);
}
#endif

#include "tst_bzukii.moc"
