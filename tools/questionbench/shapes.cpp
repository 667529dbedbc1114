/*
 * Measures what loading a question file costs in memory and in responsiveness, for files of very
 * different structure. runShapes writes one shape at a time to a temporary file and hands it to a
 * child process; the child runs runOneShape, which loads the file into a real window and prints
 * one row of the table. A process per shape keeps the memory left behind by one file out of the
 * figures of the next. The stall is taken by a timer on the window's own event loop, so it shows
 * how long that loop was held up.
 */
#include "tools/questionbench/shapes.h"

#include "app/pages/questionsetspanel.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "questions/pquestion.h"
#include "station/station.h"
#include "tools/questionbench/child.h"
#include "tools/questionbench/memory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QStringEncoder>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// A row of the table: the name is passed to the child, which prints it as the label, and write
// returns false when the file did not take all bytes.
struct Shape
{
    const char *name;
    std::function<bool(QFile &, qint64)> write; // fills the file to about the bytes given
};

bool writeQuestions(QFile &file, qint64 bytes, bool utf16)
{
    QByteArray text = "Okruh;tvar\r\n";
    // The text is built in UTF-8 and its size counted there. For UTF-16 half the bytes suffice, as
    // an ASCII character doubles; letters with diacritics take two bytes in both, so that file
    // comes out somewhat smaller than asked.
    for (int n = 1; text.size() < (utf16 ? bytes / 2 : bytes); ++n)
        text += "Otázka č. " + QByteArray::number(n) +
                " – ktorá odpoveď je správna?;prvá;druhá;tretia;štvrtá;" +
                QByteArray::number(n % 4 + 1) + "\r\n";
    if (!utf16)
        return file.write(text) == text.size();
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray encoded = encoder(QString::fromUtf8(text));
    return file.write(encoded) == encoded.size();
}

const QList<Shape> &shapes()
{
    static const QList<Shape> all{
        {"question lines",
         [](QFile &file, qint64 bytes) { return writeQuestions(file, bytes, false); }},
        {"question lines, UTF-16",
         [](QFile &file, qint64 bytes) { return writeQuestions(file, bytes, true); }},
        {"empty lines (LF)",
         [](QFile &file, qint64 bytes) {
             // The title line takes 6 bytes, so the file has exactly the size asked for: 3.5 MiB
             // give 3670010 empty lines.
             const QByteArray text = "Okruh\n" + QByteArray(bytes - 6, '\n');
             return file.write(text) == text.size();
         }},
        {"one line",
         [](QFile &file, qint64 bytes) {
             const QByteArray text = "Okruh\n" + QByteArray(bytes - 6, 'x');
             return file.write(text) == text.size();
         }},
        {"lines of 16 KiB",
         [](QFile &file, qint64 bytes) {
             // Each line is 16382 + 2 = 16384 bytes and its break one more. Only whole lines are
             // added: 3.5 MiB take 223 of them, and the file ends a little short of the size.
             QByteArray text = "Okruh\n";
             // The longest line a set may have: 16 KiB, its break not counted.
             while (text.size() + 16385 <= bytes)
                 text += QByteArray(16382, 'x') + ";1\n";
             return file.write(text) == text.size();
         }},
        {"400 MiB of question lines",
         [](QFile &file, qint64) {
             // The size asked for is ignored. One chunk of exactly 1 MiB is written 400 times, so
             // this process never holds the whole file; the cut at the chunk's end runs its last
             // line into the first of the next.
             QByteArray chunk;
             while (chunk.size() < (1 << 20))
                 chunk += "Otázka;prvá;druhá;tretia;štvrtá;1\r\n";
             chunk.truncate(1 << 20);
             for (int i = 0; i < 400; ++i) {
                 if (file.write(chunk) != chunk.size())
                     return false;
             }
             return true;
         }},
    };
    return all;
}

} // namespace

int runShapes(const QStringList &args)
{
    const double mib = mibArgument(args, 3.5);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    std::printf("one set per process; memory above the process before loading; the window's\n"
                "longest stall is the longest gap between 1 ms timer ticks while the set is\n"
                "loaded, and again while it is selected and its table grows\n\n");
    std::printf("%-26s %9s %9s %9s %9s %9s %9s %9s %9s\n", "shape", "file MiB", "lines", "load ms",
                "held MiB", "peak MiB", "x file", "table ms", "stall ms");
    // The rows come from other processes; a heading still in this one's buffer could appear after
    // them.
    std::fflush(stdout);
    for (const Shape &shape : shapes()) {
        const QString path = dir.filePath(QStringLiteral("question_shape.csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            !shape.write(file, qint64(mib * 1024 * 1024))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        // The child opens the file by its path, so everything must be written out before it
        // starts.
        file.close();
        if (!measureInChild("shape", shape.name, path))
            return 1;
        // Removed before the next shape is written, so that the disk holds one file at a time.
        QFile::remove(path);
    }
    return 0;
}

int runOneShape(const QStringList &args)
{
    const QString name = args.value(2);
    const QString path = args.value(3);
    const double fileMiB = QFileInfo(path).size() / (1024.0 * 1024.0);

    TbForm form(1.0);
    form.InitTimer->stop();
    form.resize(1200, 650);
    form.show();

    // The longest time the event loop went without turning.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer ticker;
    ticker.setInterval(1);
    // restart() returns the milliseconds since the last tick and counts anew. While the thread is
    // busy no tick arrives, so 80 ms of work without a turn of the loop show up as a gap of about
    // 80.
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestGap = qMax(longestGap, sinceTick.restart()); });
    auto settle = [&](int msecs) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < msecs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    // Lets the window finish its first layout and painting, which would otherwise count as memory
    // and stall of the load.
    settle(300);

    // The order matters: the baseline is read first, then the peak restarted, so that the peak
    // read after the load belongs to the load.
    const Memory before = memory();
    resetPeak();
    sinceTick.start();
    ticker.start();
    longestGap = 0;
    QElapsedTimer timer;
    timer.start();
    const bool accepted = form.toolsPage()->questions()->LoadQuestionSet(path, 0);
    // Delivers the overdue tick. Without it the stretch up to the return of LoadQuestionSet would
    // be missing from longestGap.
    QCoreApplication::processEvents();
    const qint64 loadMs = timer.elapsed();
    const Memory loaded = memory();
    const qint64 loadStall = longestGap;

    qint64 tableMs = 0;
    if (accepted) {
        sinceTick.restart();
        longestGap = 0;
        timer.restart();
        form.toolsPage()->questions()->QuestionCheckList->setCurrentRow(0);
        // The table gets its rows while events are processed, so the loop has to keep turning.
        // Count includes the title line, which has no row: a set of 10001 lines is done at 10000
        // rows.
        while (form.toolsPage()->questions()->QuestionTable->rowCount() <
               form.station()->questionSets()[0].Count - 1)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        tableMs = timer.elapsed();
    }
    const qint64 stall = qMax(loadStall, longestGap);

    // Both figures are taken against the resident memory before the load, in KiB: from 60000 to a
    // peak of 81504 is 21.0 MiB, or 6.00 times a file of 3.5 MiB. Where memory() gives -1
    // throughout, they come out as 0.
    const double held = (loaded.rss - before.rss) / 1024.0;
    const double peak = (loaded.peak - before.rss) / 1024.0;
    std::printf("%-26s %9.1f %9lld %9lld %9.1f %9.1f %9.2f %9s %9lld\n", qPrintable(name), fileMiB,
                accepted ? static_cast<long long>(form.station()->questionSets()[0].Count) : 0LL,
                static_cast<long long>(loadMs), held, peak, fileMiB > 0 ? peak / fileMiB : 0.0,
                accepted ? qPrintable(QString::number(tableMs)) : "refused",
                static_cast<long long>(stall));
    std::fflush(stdout);
    return 0;
}
