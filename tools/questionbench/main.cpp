// Question bank throughput: writes N question sets of M question lines,
// loads them through the window's LoadQuestionSet, parses every line with
// LoadCSV and prints lines per second and the peak memory.
//
//   questionbench [sets=100] [lines=10000] [line bytes=60]
//
// With "shapes", memory and the window's longest stall per shape of file
// (question lines, UTF-16, empty lines, one long line, an oversized file):
//
//   questionbench shapes [MiB=3.5]
//
// With "sets", the check of a set and the imports, on files of 4 MiB:
//
//   questionbench sets [MiB=4]
//
// With "imports", an import's time and memory per shape of file, at the
// largest size the import reads:
//
//   questionbench imports [MiB=16]

#include "app/pages/questionsetspanel.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "questions/pcsv.h"
#include "questions/pquestion.h"
#include "station/station.h"
#include "tools/questionbench/imports.h"
#include "tools/questionbench/sets.h"
#include "tools/questionbench/shapes.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#ifdef Q_OS_WIN
// psapi.h needs the types of windows.h first.
#include <qt_windows.h>

#include <psapi.h>
#else
#include <sys/resource.h>
#endif

namespace {

// Peak resident memory of the process so far, in MiB.
double peakMiB()
{
#ifdef Q_OS_WIN
    PROCESS_MEMORY_COUNTERS counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return double(counters.PeakWorkingSetSize) / (1024.0 * 1024.0);
#else
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
#endif
}

QByteArray questionLine(int set, int line, int width)
{
    QByteArray text = "Otázka " + QByteArray::number(set) + "/" + QByteArray::number(line) +
                      " – koľko je " + QByteArray::number(line % 97) + "?";
    const QByteArray tail =
        ";odpoveď A;odpoveď B;odpoveď C;odpoveď D;" + QByteArray::number(line % 4 + 1);
    if (text.size() + tail.size() < width)
        text += QByteArray(width - text.size() - tail.size(), 'x');
    return text + tail + "\r\n";
}

int argument(const QStringList &args, int index, int fallback)
{
    bool ok = false;
    const int value = index < args.size() ? args.at(index).toInt(&ok) : fallback;
    return ok && value > 0 ? value : fallback;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("shapes"))
        return runShapes(args);
    if (args.value(1) == QLatin1String("shape"))
        return runOneShape(args);
    if (args.value(1) == QLatin1String("sets"))
        return runSets(args);
    if (args.value(1) == QLatin1String("imports"))
        return runImports(args);
    if (args.value(1) == QLatin1String("import"))
        return runOneImport(args);
    const int sets = argument(args, 1, 100);
    const int lines = argument(args, 2, 10000);
    const int width = argument(args, 3, 60);

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    QStringList files;
    qint64 bytesWritten = 0;
    for (int s = 0; s < sets; ++s) {
        const QString name = dir.filePath(QStringLiteral("question_%1.csv").arg(s));
        QFile file(name);
        if (!file.open(QIODevice::WriteOnly)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
        QByteArray chunk = "Okruh " + QByteArray::number(s) + ";bench\r\n";
        for (int l = 1; l <= lines; ++l) {
            chunk += questionLine(s, l, width);
            if (chunk.size() > (1 << 20) || l == lines) {
                file.write(chunk);
                bytesWritten += chunk.size();
                chunk.clear();
            }
        }
        files << name;
    }

    TbForm form(1.0);
    form.InitTimer->stop();
    const double baseline = peakMiB();

    QElapsedTimer timer;
    timer.start();
    int accepted = 0;
    for (int s = 0; s < files.size(); ++s) {
        if (form.toolsPage()->questions()->LoadQuestionSet(files.at(s), accepted))
            ++accepted;
    }
    const qint64 loadNs = timer.nsecsElapsed();
    const double afterLoad = peakMiB();

    qint64 parsed = 0;
    quint64 check = 0;
    timer.restart();
    pCsv rec;
    for (int s = 0; s < accepted; ++s) {
        const auto &strings = form.station()->questionSets()[s].Strings;
        for (qsizetype i = 0; i < strings.size(); ++i) {
            LoadCSV(rec, strings.at(i));
            check += rec.i6 + quint64(rec.Count);
            ++parsed;
        }
    }
    const qint64 parseNs = timer.nsecsElapsed();

    timer.restart();
    form.toolsPage()->questions()->QuestionCheckList->setCurrentRow(0); // fills the question table
    const qint64 tableNs = timer.nsecsElapsed();

    const double mib = double(bytesWritten) / (1024.0 * 1024.0);
    std::printf("sets %d x %d question lines, %.1f MiB of files, %d accepted\n", sets, lines, mib,
                accepted);
    std::printf("load  (LoadQuestionSet): %.3f s, %.0f lines/s, %.1f MiB/s\n", loadNs / 1e9,
                parsed / (loadNs / 1e9), mib / (loadNs / 1e9));
    std::printf("parse (LoadCSV):         %.3f s, %.0f lines/s (check %llu)\n", parseNs / 1e9,
                parsed / (parseNs / 1e9), static_cast<unsigned long long>(check));
    std::printf("table of set 0 (%d rows): %.3f s\n", lines, tableNs / 1e9);
    std::printf("peak memory: %.1f MiB before loading, %.1f MiB after loading, %.1f MiB at end"
                " (%.2f x the files)\n",
                baseline, afterLoad, peakMiB(), (peakMiB() - baseline) / (mib > 0 ? mib : 1));
    return 0;
}
