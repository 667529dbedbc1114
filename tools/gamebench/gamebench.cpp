// gamebench [questions]
//
// Runs the station's window with a question set in a temporary working
// folder and measures, with the real clock:
//   1. the processor time the process uses while a game waits 10 s for an
//      answer (share of one core);
//   2. the recorded game time against the wall-clock time of whole games,
//      answered at once, at blink steps of 100 and 200 ms.
// Without a display it runs on Qt's offscreen platform.

#include "app/pages/boardpanel.h"
#include "app/pages/gamepage.h"
#include "app/pages/questionsetspanel.h"
#include "app/pages/registrationpage.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "board/boardsignals.h"
#include "game/gamesession.h"
#include "station/station.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <ctime>
#endif

namespace {

// Processor time of the whole process, user and system, in milliseconds.
double processCpuMsecs()
{
#ifdef Q_OS_WIN
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    auto ms = [](const FILETIME &t) {
        return ((quint64(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 10000.0;
    };
    return ms(kernel) + ms(user);
#else
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
#endif
}

void typeKey(TbForm &form, char key)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, QString(QLatin1Char(key)));
    QCoreApplication::sendEvent(&form, &press);
}

// Plays the form's game to its end.
void runGame(TbForm &form)
{
    form.registrationPage()->BtnStart->click();
    while (form.game()->isRunning())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct GameFigures
{
    double wallMsecs = 0;
    qint64 recordedTenths = 0;
    int ticks = 0;
};

// One game, every question answered as soon as it is shown. The game's span
// runs from its start signal (right after the set-up) to its end signal
// (right after its clock stopped).
GameFigures playGame(TbForm &form, int blinkMsecs, int questions)
{
    GameFigures figures;
    form.toolsPage()->BlinkSpeed->setValue(blinkMsecs);
    form.toolsPage()->questions()->numQuestion->setValue(questions);
    QElapsedTimer wall;
    BoardSignals *const signals_ = form.station()->boardSignals();
    QMetaObject::Connection edges = QObject::connect(signals_, &BoardSignals::given, [&](int s) {
        if (s == 4) {
            wall.start();
        } else if (s == 3) {
            figures.wallMsecs = wall.nsecsElapsed() / 1e6;
            figures.recordedTenths = form.game()->state().gmTime;
        }
    });
    QMetaObject::Connection ticks =
        QObject::connect(form.gamePage()->GameTimer, &QTimer::timeout, [&] { ++figures.ticks; });
    // Each question is answered as soon as it waits.
    QMetaObject::Connection answers =
        QObject::connect(form.game(), &GameSession::phaseChanged, [&](GameSession::Phase p) {
            if (p == GameSession::Phase::Answering)
                QTimer::singleShot(0, &form, [&] { typeKey(form, 'q'); });
        });
    runGame(form);
    QObject::disconnect(edges);
    QObject::disconnect(ticks);
    QObject::disconnect(answers);
    return figures;
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int questions = argc > 1 ? qMax(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;

    QTemporaryDir dir;
    if (!dir.isValid() || !QDir::setCurrent(dir.path())) {
        std::fprintf(stderr, "no temporary working folder\n");
        return 1;
    }
    QFile set(QStringLiteral("question_bench.csv"));
    if (!set.open(QIODevice::WriteOnly))
        return 1;
    set.write("Bench\r\n");
    for (int k = 1; k <= 10; ++k)
        set.write(QByteArray("Otázka ") + QByteArray::number(k) + ";A;B;C;D;1\r\n");
    set.close();

    TbForm form;
    form.show();
    // The start-up sequence of the station loads the set from the folder.
    while (form.InitTimer->isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    form.toolsPage()->board()->KeyboardCheck->setChecked(true);
    form.toolsPage()->EmptyDataCheck->setChecked(true);

    // 1. A 10 s answer wait.
    {
        form.toolsPage()->BlinkSpeed->setValue(10);
        form.toolsPage()->questions()->numQuestion->setValue(1);
        double cpu0 = 0, cpu1 = 0;
        QElapsedTimer wall;
        qint64 wallMsecs = 0;
        QMetaObject::Connection started =
            QObject::connect(form.station()->boardSignals(), &BoardSignals::given, [&](int s) {
                if (s != 4)
                    return;
                // The first question is shown before the next event is handled.
                QTimer::singleShot(0, [&] {
                    cpu0 = processCpuMsecs();
                    wall.start();
                    QTimer::singleShot(10000, Qt::PreciseTimer, [&] {
                        cpu1 = processCpuMsecs();
                        wallMsecs = wall.elapsed();
                        typeKey(form, 'q');
                    });
                });
            });
        runGame(form);
        QObject::disconnect(started);
        std::printf("answer wait: %.0f ms of processor time in %lld ms = %.2f%% of one core "
                    "(target < 2%%)\n",
                    cpu1 - cpu0, static_cast<long long>(wallMsecs),
                    wallMsecs > 0 ? 100.0 * (cpu1 - cpu0) / wallMsecs : 0.0);
    }

    // 2. Recorded against wall-clock time.
    for (const int blink : {100, 200}) {
        const GameFigures g = playGame(form, blink, questions);
        const double recordedMsecs = g.recordedTenths * 100.0;
        const double diff =
            g.wallMsecs > 0 ? 100.0 * (g.wallMsecs - recordedMsecs) / g.wallMsecs : 0;
        std::printf("blink %d ms, %d questions: wall %.0f ms, recorded %lld tenths (%.0f ms), "
                    "difference %.2f%% (target < 1%%); %d timer ticks were delivered (%.1f s "
                    "if counted)\n",
                    blink, questions, g.wallMsecs, static_cast<long long>(g.recordedTenths),
                    recordedMsecs, diff, g.ticks, g.ticks / 10.0);
    }
    std::fflush(stdout);
    // The close writes the list file into the temporary folder.
    form.close();
    return 0;
}
