/*
 * Measures the time and memory that importing a question file takes, in two halves that run in
 * different processes. runImports makes one file per shape and starts the program again on it
 * through measureInChild; runOneImport is the child's half, which times the reading, the import
 * and the preview and prints one row under the parent's heading. The halves share the argument
 * order of mode, shape and path, and the column widths of their printf formats, so a change in one
 * has to be made in the other.
 */
#include "tools/questionbench/imports.h"

#include "questioneditor/importpreviewdialog.h"
#include "questionimport/questionimport.h"
#include "tools/questionbench/child.h"
#include "tools/questionbench/memory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

struct Shape
{
    const char *name;
    const char *fileName;
    std::function<QByteArray(qint64)> make; // about the bytes given, never more
};

// Repeats what block(n) gives for n = 1, 2, ... while it fits.
QByteArray repeated(qint64 size, const QByteArray &head,
                    const std::function<QByteArray(int)> &block)
{
    QByteArray out = head;
    out.reserve(size);
    for (int n = 1;; ++n) {
        const QByteArray next = block(n);
        // Stops before a block that would not fit, so the file ends with a whole question. A block
        // must not be empty, or the loop would never end.
        if (out.size() + next.size() > size)
            break;
        out += next;
    }
    return out;
}

QByteArray questionText(int n)
{
    // For n = 100 this asks for 3 times 9. The text has no semicolon, comma or double quote, so
    // the CSV shapes can use it without escaping.
    return "Otázka " + QByteArray::number(n) + ": koľko je " + QByteArray::number(n % 97) +
           " krát " + QByteArray::number(n % 13) + "?";
}

const QList<Shape> &shapes()
{
    static const QList<Shape> all{
        {"short lines", "riadky.csv",
         [](qint64 size) { return repeated(size, {}, [](int) { return QByteArray("x\n"); }); }},
        {"blank lines", "prazdne.csv", [](qint64 size) { return QByteArray(size, '\n'); }},
        {"one line", "riadok.txt", [](qint64 size) { return QByteArray(size, 'x'); }},
        {"random bytes", "nahodne.csv",
         [](qint64 size) {
             QByteArray out(size, Qt::Uninitialized);
             // The fixed seed gives the same bytes on every run, which keeps the figures
             // comparable.
             QRandomGenerator random(42);
             for (char &c : out)
                 c = char(random.generate() & 0xFF);
             return out;
         }},
        {"station format", "otazky.csv",
         [](qint64 size) {
             return repeated(size, "Okruh\r\n", [](int n) {
                 return questionText(n) + ";odpoveď A;odpoveď B;odpoveď C;odpoveď D;" +
                        QByteArray::number(n % 4 + 1) + "\r\n";
             });
         }},
        {"CSV, commas, quoted", "export.csv",
         [](qint64 size) {
             // Commas inside quotes and doubled quotes make the reader handle quoting; the right
             // answer is a letter, B for n = 1.
             return repeated(size, "Otázka,A,B,C,D,Správna\r\n", [](int n) {
                 return "\"" + questionText(n) +
                        "\",\"odpoveď A, prvá\",\"odpoveď \"\"B\"\"\",C,D," +
                        QByteArray(1, char('A' + n % 4)) + "\r\n";
             });
         }},
        {"Aiken", "otazky.txt",
         [](qint64 size) {
             return repeated(size, {}, [](int n) {
                 return questionText(n) +
                        "\nA. odpoveď A\nB. odpoveď B\nC. odpoveď C\nD. odpoveď D\nANSWER: " +
                        QByteArray(1, char('A' + n % 4)) + "\n\n";
             });
         }},
        {"GIFT", "otazky.gift",
         [](qint64 size) {
             // The escaped equals sign is part of an answer's text; unescaped it would mark a
             // right answer.
             return repeated(size, "$CATEGORY: $course$/top/Okruh\n\n", [](int n) {
                 return "// otázka " + QByteArray::number(n) + "\n::Q" + QByteArray::number(n) +
                        ":: " + questionText(n) +
                        " {\n  =odpoveď A #Správne\n  ~odpoveď \\= B\n  ~odpoveď C\n  ~odpoveď "
                        "D\n}\n\n";
             });
         }},
        {"Moodle XML", "otazky.xml",
         [](qint64 size) {
             // The 8 bytes held back are the closing tag and its newline, added after the last
             // whole question.
             QByteArray out = repeated(
                 size - 8, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<quiz>\n", [](int n) {
                     QByteArray q =
                         "<question type=\"multichoice\"><name><text>Q" + QByteArray::number(n) +
                         "</text></name><questiontext format=\"html\"><text><![CDATA[<p>" +
                         questionText(n) + "</p>]]></text></questiontext>";
                     // Just one answer gets 100: for n = 6 it is k = 2, the letter C.
                     for (int k = 0; k < 4; ++k)
                         q += "<answer fraction=\"" + QByteArray(k == n % 4 ? "100" : "0") +
                              "\" format=\"html\"><text>odpoveď " + QByteArray(1, char('A' + k)) +
                              "</text></answer>";
                     return q + "</question>\n";
                 });
             return out + "</quiz>\n";
         }},
    };
    return all;
}

double mibOf(qint64 kib)
{
    return double(kib) / 1024.0;
}

} // namespace

int runImports(const QStringList &args)
{
    const double mib = mibArgument(args, 16);
    const qint64 size = qMin<qint64>(qint64(mib * 1024 * 1024), QuestionImport::MaxBytes);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }
    std::printf("one import per process: the file read, recognised and its preview shown;\n"
                "memory above the process before the import\n\n");
    std::printf("%-22s %8s %9s %9s %9s %9s %9s %9s %7s\n", "shape", "file MiB", "questions",
                "refused", "read ms", "import ms", "view ms", "peak MiB", "x file");
    // The child writes to the same output, so a heading still in this process's buffer would come
    // out after the child's row.
    std::fflush(stdout);
    for (const Shape &shape : shapes()) {
        const QString path = dir.filePath(QString::fromUtf8(shape.fileName));
        QFile file(path);
        const QByteArray bytes = shape.make(size);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        // Closing writes out what QFile still buffers, so the child finds the whole file.
        file.close();
        if (!measureInChild("import", shape.name, path))
            return 1;
        QFile::remove(path);
    }
    return 0;
}

int runOneImport(const QStringList &args)
{
    const QString name = args.value(2);
    const QString path = args.value(3);
    const double fileMiB = QFileInfo(path).size() / (1024.0 * 1024.0);
    QTemporaryDir folder;
    // Events left from the start-up are handled here, before the baseline and the timer.
    QCoreApplication::processEvents();

    const Memory before = memory();
    // The peak starts anew after the baseline is read, so earlier start-up memory does not count
    // as the import's.
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    QByteArray bytes;
    QString error;
    if (!QuestionImport::readFile(path, bytes, error)) {
        std::printf("%-22s %8.1f refused unread: %s\n", qPrintable(name), fileMiB,
                    qPrintable(error));
        // A refusal is a result with its own row, so the exit code stays 0 and the parent goes on
        // to the next shape.
        return 0;
    }
    // restart returns the time so far and begins again at zero, so each figure covers its own step
    // only.
    const qint64 readMs = timer.restart();
    const QuestionImport::Result result = QuestionImport::fromBytes(bytes, path);
    const qint64 importMs = timer.restart();
    {
        // The block ends the dialog's life before the timer is read, so the view time includes
        // taking it down. The bytes and the result are still held meanwhile and count towards the
        // peak.
        ImportPreviewDialog preview(path, bytes, QDir(folder.path()));
        preview.show();
        QCoreApplication::processEvents();
    }
    const qint64 viewMs = timer.elapsed();
    const Memory after = memory();
    // With 40960 KiB before and a peak of 204800 KiB this is 160 MiB, or 10.00 times a file of 16
    // MiB.
    const double peak = mibOf(after.peak - before.rss);
    std::printf("%-22s %8.1f %9lld %9lld %9lld %9lld %9lld %9.1f %7.2f\n", qPrintable(name),
                fileMiB, static_cast<long long>(result.questions.size()),
                static_cast<long long>(result.refused.size()), static_cast<long long>(readMs),
                static_cast<long long>(importMs), static_cast<long long>(viewMs), peak,
                fileMiB > 0 ? peak / fileMiB : 0.0);
    std::fflush(stdout);
    return 0;
}
