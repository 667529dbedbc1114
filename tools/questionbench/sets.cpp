/*
 * Times the reading, checking, loading, importing and writing of question sets on generated files.
 * runSets first puts a valid and a partly wrong station file on disk and measures each through the
 * file reader, the check and the window. It then checks a set of very short lines from memory, and
 * last takes three foreign formats through recognition, a second read in the format found, writing
 * and the preview. The generators share one question text and fill up with whole questions to the
 * same size, so that the figures of the formats can be compared.
 */
#include "tools/questionbench/sets.h"

#include "app/pages/questionsetspanel.h"
#include "app/pages/toolspage.h"
#include "app/tbform.h"
#include "questioneditor/importpreviewdialog.h"
#include "questionimport/questionimport.h"
#include "questions/pquestion.h"
#include "questions/questioncheck.h"
#include "questions/questionfile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

// The question of number n in each form: a question of some 60 characters with
// diacritics and four answers.
QString text(int n)
{
    // The running number keeps the questions distinct although the factors repeat: number 100 asks
    // for 3 times 9, from 100 % 97 and 100 % 13.
    return QStringLiteral("Otázka %1: koľko je %2 krát %3, a prečo práve toľko?")
        .arg(n)
        .arg(n % 97)
        .arg(n % 13);
}

// Text as a Slovak Windows program writes it.
QByteArray windows1250(const QString &text)
{
    // Built once, at the first call. insert() replaces an earlier entry, so counting down from 255
    // leaves the lowest byte for a character that several bytes decode to.
    static const QHash<char16_t, char> bytes = [] {
        QHash<char16_t, char> table;
        for (int b = 255; b >= 0; --b)
            table.insert(TextEncoding::windows1250(uchar(b)), char(b));
        return table;
    }();
    QByteArray out;
    out.reserve(text.size());
    // Goes by UTF-16 unit; one without a byte in the table becomes '?', so the result has as many
    // bytes as the text has units.
    for (QChar c : text)
        out += bytes.value(c.unicode(), '?');
    return out;
}

QByteArray stationFile(qint64 size, bool withMistakes)
{
    QByteArray out = "Okruh\r\n";
    for (int n = 1; out.size() < size; ++n) {
        // One line in ten without a correct answer 1 to 4.
        const int correct = withMistakes && n % 10 == 0 ? 7 : n % 4 + 1;
        const QByteArray line =
            (text(n) +
             QStringLiteral(";odpoveď A;odpoveď B;odpoveď C;odpoveď D;%1\r\n").arg(correct))
                .toUtf8();
        // Sizes are compared after encoding, since a letter with a diacritic takes two bytes in
        // UTF-8. A line that would pass the limit is left out whole, so the file never ends in
        // half a question.
        if (out.size() + line.size() > size)
            break;
        out += line;
    }
    return out;
}

// A spreadsheet's export: commas, every text quoted, Windows-1250.
QByteArray spreadsheetFile(qint64 size)
{
    QByteArray out = windows1250(QStringLiteral("Otázka,A,B,C,D,Správna\r\n"));
    for (int n = 1;; ++n) {
        // The quotes are needed: the question and the first answer contain commas, which would
        // otherwise split them into more columns. The doubled quotes in the second answer stand
        // for one quote each. The correct answer is a letter here, not a number: n = 5 gives 5 % 4
        // = 1 and so B.
        const QByteArray line = windows1250(
            QStringLiteral("\"%1\",\"odpoveď A, prvá\",\"odpoveď \"\"B\"\"\",C,D,%2\r\n")
                .arg(text(n))
                .arg(QChar('A' + n % 4)));
        if (out.size() + line.size() > size)
            break;
        out += line;
    }
    return out;
}

QByteArray aikenFile(qint64 size)
{
    QByteArray out;
    for (int n = 1;; ++n) {
        // One question is a block of six lines and an empty one that parts it from the next. The
        // size is checked for the block as a whole, so no question loses its ANSWER line at the
        // end of the file.
        const QByteArray block =
            (text(n) +
             QStringLiteral(
                 "\nA. odpoveď A\nB. odpoveď B\nC. odpoveď C\nD. odpoveď D\nANSWER: %1\n\n")
                 .arg(QChar('A' + n % 4)))
                .toUtf8();
        if (out.size() + block.size() > size)
            break;
        out += block;
    }
    return out;
}

QByteArray giftFile(qint64 size)
{
    QByteArray out = "$CATEGORY: $course$/top/Okruh\n\n";
    for (int n = 1;; ++n) {
        // Each block exercises the syntax beyond plain answers: a comment line, a title between
        // double colons, feedback after '#', and an equals sign escaped with a backslash so that
        // it does not start a new answer. The correct answer, marked '=', is the first one in
        // every block.
        const QByteArray block =
            ("// otázka " + QString::number(n) + "\n::Q" + QString::number(n) + ":: " + text(n) +
             QStringLiteral(
                 " {\n  =odpoveď A #Správne\n  ~odpoveď \\= B\n  ~odpoveď C\n  ~odpoveď D\n}\n\n"))
                .toUtf8();
        if (out.size() + block.size() > size)
            break;
        out += block;
    }
    return out;
}

double seconds(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int runSets(const QStringList &args)
{
    bool ok = false;
    double mib = args.value(2).toDouble(&ok);
    if (!ok || mib <= 0)
        mib = 4;
    // A larger request is cut to the most a question file may have; without an argument, or with
    // one that is not a positive number, 4 MiB are asked for.
    const qint64 size = qMin<qint64>(qint64(mib * 1024 * 1024), QuestionFile::MaxBytes);
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary directory\n");
        return 1;
    }

    std::printf("files of %.2f MiB\n", double(size) / (1024 * 1024));
    for (bool mistakes : {false, true}) {
        const QByteArray bytes = stationFile(size, mistakes);
        const QString path = dir.filePath(mistakes ? QStringLiteral("question_chyby.csv")
                                                   : QStringLiteral("question_dobry.csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        // Closing flushes the buffered bytes to disk; the reads below open the file anew by its
        // path and have to find all of it.
        file.close();
        QuestionLines lines;
        QString error;
        QElapsedTimer timer;
        timer.start();
        QuestionFile::read(path, lines, error);
        const double readSeconds = seconds(timer);
        timer.restart();
        const QuestionCheck::Report report = QuestionCheck::checkSet(lines);
        const double checkSeconds = seconds(timer);

        // The whole load through the window: read, check, log, entry.
        TbForm form(1.0);
        form.InitTimer->stop();
        // Restarted after the form is made, so that building the window does not count. Each round
        // has a form of its own, and both files therefore load as set 0 of an empty station.
        timer.restart();
        form.toolsPage()->questions()->LoadQuestionSet(path, 0);
        const double loadSeconds = seconds(timer);
        std::printf("%s: %lld questions, %lld playable; read %.3f s, check %.3f s, "
                    "LoadQuestionSet (read, check, log) %.3f s\n",
                    mistakes ? "station format, 1 line in 10 wrong" : "station format, valid",
                    static_cast<long long>(report.questions),
                    static_cast<long long>(report.playable), readSeconds, checkSeconds,
                    loadSeconds);
    }

    // The worst a game meets: a set ticked by hand whose 4 MiB hold not one
    // line that can be played, short lines without separators. A game looks
    // at every line once for each question before it gives the set up.
    {
        QByteArray bytes = "Okruh\n";
        bytes.reserve(size);
        while (bytes.size() + 2 <= size)
            bytes += "x\n";
        // Split into lines before the clock starts; the figure is that of the check alone.
        const QuestionLines lines(bytes);
        QElapsedTimer timer;
        timer.start();
        const QuestionCheck::Report report = QuestionCheck::checkSet(lines);
        std::printf("station format, %lld lines, none playable: check (and a game's look at the "
                    "set for one question) %.3f s\n",
                    static_cast<long long>(report.questions), seconds(timer));
    }

    // One import to measure: the label printed, the file's content, and the file name handed to
    // the import and the preview along with it.
    struct Form
    {
        const char *name;
        QByteArray bytes;
        const char *fileName;
    };
    // All three contents are generated here, ahead of the timing, and stay in memory together
    // until the function returns.
    const Form forms[] = {
        {"spreadsheet, commas, quoted, Windows-1250", spreadsheetFile(size), "otazky.csv"},
        {"Aiken", aikenFile(size), "otazky.txt"},
        {"GIFT", giftFile(size), "otazky.gift"},
    };
    for (const Form &f : forms) {
        QElapsedTimer timer;
        timer.start();
        // Called without a format, so the import has to recognise it first. The same bytes are
        // read again below with the format found here, and the difference between the two times is
        // roughly the cost of the recognition.
        const QuestionImport::Result found =
            QuestionImport::fromBytes(f.bytes, QLatin1String(f.fileName));
        const double automatic = seconds(timer);
        timer.restart();
        const QuestionImport::Result read =
            QuestionImport::fromBytes(f.bytes, QLatin1String(f.fileName), found.format);
        const double known = seconds(timer);
        QList<QuestionEntry> entries;
        // The entries are copied out before the clock restarts, which leaves only the making of
        // the file's bytes in the writing time.
        for (const QuestionImport::Question &q : read.questions)
            entries.append(q.entry);
        timer.restart();
        const QByteArray written = QuestionSetFile::bytes(read.title, entries);
        const double write = seconds(timer);
        std::printf("import %s: %lld questions, %lld refused; format found and read %.3f s, "
                    "read in a known format %.3f s, written %.3f s (%.2f MiB)\n",
                    f.name, static_cast<long long>(read.questions.size()),
                    static_cast<long long>(read.refused.size()), automatic, known, write,
                    double(written.size()) / (1024 * 1024));
        // What the operator waits for: the preview made and filled.
        timer.restart();
        {
            // The braces end the dialog's life before the time is taken, so its destruction counts
            // too. It is not shown here, so the figure has no painting of the window in it.
            ImportPreviewDialog preview(QLatin1String(f.fileName), f.bytes, QDir(dir.path()));
        }
        std::printf("  the import's preview of it, made and filled: %.3f s\n", seconds(timer));
    }
    return 0;
}
