// startupbench [starts=5] [files=20] [lines=500]
//
// Starts the station (this program with --station, the same window as
// bzukii) again and again in a temporary working folder with `files`
// question sets of `lines` questions each, and measures the wall time from
// starting the process to the status log holding every loaded set. A second
// round without question files shows what the sets cost on top. Each start
// also reports its peak memory (VmHWM) at that moment and 2 s later, idle.
//
// The station needs a display; without one run it as
//   xvfb-run -a -s "-screen 0 1600x1000x24" startupbench

#include "app/iconimagelist.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// oneStart passes this as the first argument and main() compares it, so both sides of the program
// agree on the switch.
const char StationArgument[] = "--station";
// One budget for a whole start: the wait for the "loaded" line and the wait for the "idle" line
// draw on the same clock, so the idle pause below counts against it too.
constexpr int StartTimeoutMsecs = 120000;
constexpr int IdleMsecs = 2000;

// ---- station side

// A field of /proc/self/status in kB, -1 where there is none.
long statusKiB(const char *field)
{
#ifdef Q_OS_LINUX
    // The kernel writes one "Name:   value kB" line per field, so the file is read line by line
    // until the name matches.
    std::FILE *status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    long value = -1;
    char line[256];
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status)) {
        // The colon must follow the name directly, so a name that is only the beginning of a
        // longer one does not match. strtol then skips the blanks before the number and stops at
        // the unit.
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            value = std::strtol(line + length + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(status);
    return value;
#else
    Q_UNUSED(field);
    return -1;
#endif
}

// Writes the line that parseReport takes apart in the driver. Both functions must keep the same
// four space-separated parts and the same key names.
void report(const char *what, double mainMsecs)
{
    std::printf("%s main_ms=%.1f hwm_kib=%ld rss_kib=%ld\n", what, mainMsecs, statusKiB("VmHWM"),
                statusKiB("VmRSS"));
    // Standard output is a pipe here and would be buffered in full. Without the flush the line
    // would reach the driver late, and its wall time would be too long.
    std::fflush(stdout);
}

// The start-up is over once the log was cleared after the port search and
// holds its count line and one loading line per file.
bool startupDone(const TbForm &form, int files)
{
    if (form.InitTimer->isActive())
        return false;
    const QTextDocument *log = form.toolsPage()->StatusText->document();
    // With 20 files the log must hold exactly 21 blocks. With 0 files one block is enough, but an
    // empty document also has one block, so the text check below is what tells the two apart.
    if (log->blockCount() != 1 + files)
        return false;
    QTextBlock block = log->firstBlock();
    if (!block.text().startsWith(QStringLiteral("Nájdene ")))
        return false;
    for (block = block.next(); block.isValid(); block = block.next()) {
        if (!block.text().startsWith(QStringLiteral("Načítanie otázok \"")))
            return false;
    }
    return true;
}

int runStation(int argc, char *argv[], int files)
{
    // Started ahead of QApplication, so that the time Qt needs to set itself up is part of
    // main_ms.
    QElapsedTimer sinceMain;
    sinceMain.start();

    // As app/main.cpp does it.
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("BzukII"));
    QApplication::setApplicationVersion(QStringLiteral("2.0.0.0"));
    QApplication::setWindowIcon(IconImageList::windowIcon());

    TbForm bForm;
    bool loaded = false;
    // textChanged comes synchronously with each appended line, so the report
    // is taken right when the last set's line is in.
    QObject::connect(bForm.toolsPage()->StatusText, &QPlainTextEdit::textChanged, &bForm, [&] {
        // The signal comes for every change of the log, also after the start-up. The flag keeps
        // the report and the idle timer to one each. The lambdas capture locals by reference,
        // which holds because these live until app.exec() has returned.
        if (loaded || !startupDone(bForm, files))
            return;
        loaded = true;
        report("loaded", sinceMain.nsecsElapsed() / 1e6);
        // The pause runs as a timer in the event loop, so the window goes on working through its
        // remaining events before the idle figures are taken.
        QTimer::singleShot(IdleMsecs, &bForm, [&] {
            report("idle", sinceMain.nsecsElapsed() / 1e6);
            // The close's autosave writes its list into the working folder,
            // which the driver cleans.
            bForm.close();
        });
    });
    bForm.show();
    return app.exec();
}

// ---- driver side

int argument(const QStringList &args, int index, int fallback, int least)
{
    bool ok = false;
    const int value = index < args.size() ? args.at(index).toInt(&ok) : fallback;
    return ok && value >= least ? value : fallback;
}

// The array is taken by reference so that its length N is deduced; a pool can grow without a count
// to adjust.
template <size_t N> const char *pick(std::mt19937 &random, const char *const (&pool)[N])
{
    return pool[random() % N];
}

// One question line of about 80 to 120 bytes, with four distinct answers.
QByteArray questionLine(std::mt19937 &random, int number)
{
    // Each opener takes its subject in the accusative.
    static const char *const openers[] = {
        "Ktoré tvrdenie platí pre",      "Čo je typické pre",     "Kde nájdeme",
        "S čím si najčastejšie spájame", "Ako najlepšie opíšeme", "Kedy sa oplatí navštíviť"};
    static const char *const subjects[] = {"Vysoké Tatry",
                                           "rieku Váh",
                                           "Bratislavský hrad",
                                           "Devínsku bránu",
                                           "ľudové remeslá",
                                           "Malú Fatru",
                                           "Štrbské pleso",
                                           "Slovenský kras",
                                           "Dobšinskú jaskyňu",
                                           "Kremnické vrchy",
                                           "Žitný ostrov",
                                           "Čachtický hrad",
                                           "Východoslovenskú nížinu",
                                           "Oravskú priehradu",
                                           "Poloninu Čierťaž"};
    static const char *const answers[] = {"Gerlachovský štít",
                                          "Košice",
                                          "Dunaj",
                                          "Tokajská oblasť",
                                          "Orava",
                                          "Spiš",
                                          "Liptovská Mara",
                                          "Považie",
                                          "Záhorie",
                                          "Kysuce",
                                          "Bojnický zámok",
                                          "Ďumbier",
                                          "Čierny Váh",
                                          "Slovenský raj",
                                          "Šariš",
                                          "Hron",
                                          "Nitra",
                                          "Zemplínska šírava",
                                          "Pieniny",
                                          "Poľana",
                                          "Súľovské skaly",
                                          "Kremnica",
                                          "Banská Štiavnica",
                                          "Levoča",
                                          "Bardejov",
                                          "Žilina",
                                          "Martin",
                                          "Trnava"};
    constexpr int AnswerCount = int(sizeof answers / sizeof *answers);
    QByteArray line;
    // A line of the wrong length is thrown away and drawn anew as a whole. The size is in UTF-8
    // bytes, where an accented letter takes two, and it leaves out the line end added after the
    // loop.
    do {
        line = "Otázka " + QByteArray::number(number) + ": " + pick(random, openers) + ' ' +
               pick(random, subjects) + '?';
        int chosen[4];
        for (int k = 0; k < 4; ++k) {
            // Draws again while the index is already among the first k chosen. For k = 0 that
            // range is empty, so the first draw stands. The loop can end because the pool holds
            // far more than four answers.
            do
                chosen[k] = int(random() % AnswerCount);
            while (std::find(chosen, chosen + k, chosen[k]) != chosen + k);
            line += ';';
            line += answers[chosen[k]];
        }
        // The last field is the number of the right answer, 1 to 4, counted from one like the
        // answer columns in the header line.
        line += ';' + QByteArray::number(int(random() % 4) + 1);
    } while (line.size() < 80 || line.size() > 120);
    return line + "\r\n";
}

// Writes question_01.csv ... into folder; returns the bytes written, -1 on
// a failed write.
qint64 writeQuestionFiles(const QString &folder, int files, int lines)
{
    // The fixed seed makes each run with the same arguments write the same text, so that figures
    // from different runs can be compared.
    std::mt19937 random(20240601);
    qint64 total = 0;
    for (int f = 1; f <= files; ++f) {
        // Padded to at least two digits: 3 gives "03", 20 gives "20" and 100 stays "100".
        const QString number = QStringLiteral("%1").arg(f, 2, 10, QLatin1Char('0'));
        QFile file(folder + QStringLiteral("/question_") + number + QStringLiteral(".csv"));
        if (!file.open(QIODevice::WriteOnly))
            return -1;
        QByteArray text = "Okruh " + number.toUtf8() +
                          " – Vlastiveda;Odpoveď 1;Odpoveď 2;Odpoveď 3;Odpoveď 4;Správna\r\n";
        for (int q = 1; q <= lines; ++q)
            text += questionLine(random, q);
        // write() may only fill QFile's buffer, so an error such as a full disk can show up first
        // in flush(). Both have to succeed before the bytes are counted.
        if (file.write(text) != text.size() || !file.flush())
            return -1;
        total += text.size();
    }
    return total;
}

// The results of one start. The memory fields begin at -1, the same value statusKiB gives for a
// missing figure, and mib() prints it as "n/a".
struct Figures
{
    double wallMsecs = 0; // driver: process start to the "loaded" line
    double mainMsecs = 0; // station: main() entry to the same moment
    long loadedHwm = -1;  // kB
    long idleHwm = -1;    // kB
    long loadedRss = -1;  // kB
    long idleRss = -1;    // kB
};

// Parses "<what> main_ms=.. hwm_kib=.. rss_kib=..".
bool parseReport(const QByteArray &line, const char *what, double &mainMsecs, long &hwm, long &rss)
{
    // "loaded main_ms=812.4 hwm_kib=181000 rss_kib=175000" splits into four parts. Each of the
    // three keys is eight characters long with its equals sign, hence mid(8). On a false return
    // some of the output values may already have been overwritten.
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() != 4 || parts.at(0) != what)
        return false;
    bool okMain = false, okHwm = false, okRss = false;
    if (parts.at(1).startsWith("main_ms="))
        mainMsecs = parts.at(1).mid(8).toDouble(&okMain);
    if (parts.at(2).startsWith("hwm_kib="))
        hwm = parts.at(2).mid(8).toLong(&okHwm);
    if (parts.at(3).startsWith("rss_kib="))
        rss = parts.at(3).mid(8).toLong(&okRss);
    return okMain && okHwm && okRss;
}

// Reads stdout lines of the station until one starts with `what`; the
// remaining time is shared by the whole start.
bool waitForLine(QProcess &station, const QElapsedTimer &clock, QByteArray &line)
{
    for (;;) {
        // Buffered lines are looked at first, so a line that has already arrived is returned
        // without waiting. The loop is needed because the data that wakes the wait may hold only
        // part of a line.
        if (station.canReadLine()) {
            line = station.readLine();
            return true;
        }
        // At 118000 ms on the clock, 2000 ms are left for this wait. Other output therefore cannot
        // extend the limit.
        const qint64 left = StartTimeoutMsecs - clock.elapsed();
        if (left <= 0 || !station.waitForReadyRead(int(left)))
            return false;
    }
}

void failStart(QProcess &station, const char *why)
{
    std::fprintf(stderr, "startupbench: the station %s\n", why);
    // A station that still runs is ended first, so that its error output is complete when it is
    // read below and no process stays behind.
    if (station.state() != QProcess::NotRunning) {
        station.kill();
        station.waitForFinished(5000);
    }
    const QByteArray errors = station.readAllStandardError().trimmed();
    if (!errors.isEmpty())
        std::fprintf(stderr, "its error output:\n%s\n", errors.constData());
    std::fprintf(stderr, "It needs a display; without one run it under\n"
                         "  xvfb-run -a -s \"-screen 0 1600x1000x24\" startupbench\n");
}

// Runs one station from start to exit and fills `figures`. The order is fixed: the "loaded" line,
// the "idle" line, then the end of the process. Any step that fails goes through failStart, and
// the caller gets false.
bool oneStart(const QString &folder, int files, Figures &figures)
{
    QProcess station;
    station.setProgram(QCoreApplication::applicationFilePath());
    // The station is told how many files to expect, because startupDone needs the number to know
    // when the log is complete.
    station.setArguments({QString::fromLatin1(StationArgument), QString::number(files)});
    station.setWorkingDirectory(folder);

    QElapsedTimer clock;
    // The clock starts before the process does, so the wall time also holds the creation of the
    // process and the loading of its libraries, which main_ms cannot see.
    clock.start();
    station.start();
    QByteArray line;
    for (;;) {
        if (!waitForLine(station, clock, line)) {
            failStart(station, "did not report its loaded sets");
            return false;
        }
        // Other lines on its output are not ours.
        if (parseReport(line, "loaded", figures.mainMsecs, figures.loadedHwm, figures.loadedRss)) {
            figures.wallMsecs = clock.nsecsElapsed() / 1e6;
            break;
        }
    }
    double idleMain = 0;
    for (;;) {
        if (!waitForLine(station, clock, line)) {
            failStart(station, "did not report its idle memory");
            return false;
        }
        if (parseReport(line, "idle", idleMain, figures.idleHwm, figures.idleRss))
            break;
    }
    if (!station.waitForFinished(10000)) {
        failStart(station, "did not close");
        return false;
    }
    // The exit code means something only after a normal exit, so a crash is checked for first.
    if (station.exitStatus() != QProcess::NormalExit || station.exitCode() != 0) {
        failStart(station, "ended with an error");
        return false;
    }
    // The close's autosave leaves a contestants list; every start should see
    // the same folder.
    QDir dir(folder);
    for (const QString &list : dir.entryList({QStringLiteral("ZoznamZiakov_*.csv")}, QDir::Files))
        dir.remove(list);
    return true;
}

// Takes the list by value, so sorting leaves the caller's order alone. Four values give the mean
// of the second and third, five give the third. The list must not be empty; runDriver sees to that
// with at least one start.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

// kB as MiB; "n/a" where the system gives no figure (a negative value).
QByteArray mib(double kib)
{
    // 189440 kB gives "185.0 MiB".
    return kib < 0 ? QByteArray("n/a") : QByteArray::number(kib / 1024.0, 'f', 1) + " MiB";
}

struct Round
{
    double minMsecs = 0, medianMsecs = 0, maxMsecs = 0;
    double loadedHwm = 0, idleHwm = 0; // medians, kB
};

// Makes `starts` starts one after the other and sums them up in `round`. The first start that
// fails ends the round, and `round` then keeps its initial values.
bool runRound(const char *title, const QString &folder, int starts, int files, Round &round)
{
    std::printf("%s\n", title);
    QList<double> walls, loadedHwm, idleHwm;
    for (int i = 1; i <= starts; ++i) {
        Figures figures;
        if (!oneStart(folder, files, figures))
            return false;
        walls << figures.wallMsecs;
        loadedHwm << double(figures.loadedHwm);
        idleHwm << double(figures.idleHwm);
        // The texts from mib() are temporaries that live until the end of this whole statement, so
        // their constData() pointers hold for the printf call.
        std::printf("  start %d: %7.1f ms (%.1f ms from main), VmHWM %s loaded, %s idle"
                    " (VmRSS %s, %s)\n",
                    i, figures.wallMsecs, figures.mainMsecs, mib(figures.loadedHwm).constData(),
                    mib(figures.idleHwm).constData(), mib(figures.loadedRss).constData(),
                    mib(figures.idleRss).constData());
        std::fflush(stdout);
    }
    round.minMsecs = *std::min_element(walls.cbegin(), walls.cend());
    round.maxMsecs = *std::max_element(walls.cbegin(), walls.cend());
    round.medianMsecs = median(walls);
    round.loadedHwm = median(loadedHwm);
    round.idleHwm = median(idleHwm);
    std::printf("  start to loaded: min %.1f  median %.1f  max %.1f ms\n", round.minMsecs,
                round.medianMsecs, round.maxMsecs);
    std::printf("  VmHWM (median): %s loaded, %s 2 s later\n", mib(round.loadedHwm).constData(),
                mib(round.idleHwm).constData());
    return true;
}

int runDriver(int argc, char *argv[])
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // Only when all three variables are empty is there surely nothing to show a window on.
    // QT_QPA_PLATFORM counts because it can choose a platform that needs no display. The station
    // inherits this environment.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "startupbench: the station needs a display; run it under\n"
                             "  xvfb-run -a -s \"-screen 0 1600x1000x24\" startupbench\n");
        return 1;
    }
#endif
    // The driver opens no window, so the core application is enough. It has to exist before
    // arguments() and applicationFilePath() are used.
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int starts = argument(args, 1, 5, 1);
    const int files = argument(args, 2, 20, 1);
    const int lines = argument(args, 3, 500, 1);

    // Both folders are removed with their contents when these objects go out of scope, on the
    // error returns as well.
    QTemporaryDir withFiles, empty;
    if (!withFiles.isValid() || !empty.isValid()) {
        std::fprintf(stderr, "startupbench: no temporary folder\n");
        return 1;
    }
    const qint64 bytes = writeQuestionFiles(withFiles.path(), files, lines);
    if (bytes < 0) {
        std::fprintf(stderr, "startupbench: the question files could not be written\n");
        return 1;
    }
    std::printf("startupbench: %d starts; %d files x %d questions, %.1f KiB\n", starts, files,
                lines, bytes / 1024.0);

    const QByteArray title = QByteArray::number(files) + " question files of " +
                             QByteArray::number(lines) + " questions:";
    Round loaded, bare;
    // The rounds use separate folders, so the second finds no question sets. It is not run at all
    // if the first one failed.
    if (!runRound(title.constData(), withFiles.path(), starts, files, loaded) ||
        !runRound("no question files:", empty.path(), starts, 0, bare))
        return 1;
    // These are differences between the medians of the two rounds, printed with their sign: 950.0
    // ms with files and 700.0 ms without give +250.0 ms. Noise between starts can make a small
    // difference negative.
    std::printf("the files cost (medians): %+.1f ms, VmHWM %+.1f MiB loaded, %+.1f MiB idle\n",
                loaded.medianMsecs - bare.medianMsecs, (loaded.loadedHwm - bare.loadedHwm) / 1024.0,
                (loaded.idleHwm - bare.idleHwm) / 1024.0);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    // The side is chosen before any Qt object exists, since a process may have only one
    // application object and the two sides create different kinds.
    if (argc >= 2 && std::strcmp(argv[1], StationArgument) == 0) {
        // atoi gives 0 for text that is no number, and max turns a negative count into 0, so
        // startupDone never gets a negative count.
        const int files = argc >= 3 ? std::max(0, std::atoi(argv[2])) : 0;
        return runStation(argc, argv, files);
    }
    return runDriver(argc, argv);
}
