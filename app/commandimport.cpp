/*
 * Reads one file of questions, turns it into a question set file in the current folder and reports
 * how it went. run() goes straight from reading through recognising, building the bytes and
 * checking their size to writing, and the first step that fails ends it with an error line and
 * EXIT_FAILURE. The report grows in one string once the format is recognised; it is shown before a
 * later error, or together with the success line.
 */
#include "app/commandimport.h"

#include "platform/consoletext.h"
#include "questionimport/questionimport.h"
#include "questionimport/ziparchive.h"
#include "questions/questionsetfile.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>

namespace CommandImport {

namespace {

// The report in one piece: where there is no console (Windows), each piece
// would be a message box of its own.
void say(const QString &text)
{
    ConsoleText::show(text, ConsoleText::Kind::Output);
}

int fail(const QString &line)
{
    ConsoleText::show(line + QLatin1Char('\n'), ConsoleText::Kind::Error);
    return EXIT_FAILURE;
}

} // namespace

int run(const QString &file)
{
    const QString shown = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    QByteArray bytes;
    QString error;
    if (!QFileInfo(file).isFile())
        return fail(
            QStringLiteral("Súbor %1 sa nepodarilo importovať: súbor neexistuje").arg(shown));
    if (!QuestionImport::readFile(file, bytes, error))
        return fail(QStringLiteral("Súbor %1 sa nepodarilo importovať: %2").arg(shown, error));

    const QuestionImport::Result result = QuestionImport::fromBytes(
        bytes, file, QuestionImport::Format::Automatic, &ZipArchive::open);
    QString report =
        QStringLiteral("Import zo súboru %1\nrozpoznané: %2\n").arg(shown, result.description());
    for (const QString &note : result.notes)
        report += QStringLiteral("  %1\n").arg(note);
    report += QStringLiteral("otázok: %1, odmietnutých: %2\n")
                  .arg(result.questions.size())
                  .arg(result.refused.size());
    for (const QuestionImport::Refusal &r : result.refused) {
        report += QStringLiteral("  riadok %1: %2").arg(r.line).arg(r.reason);
        if (!r.text.isEmpty())
            report += QStringLiteral(" — „%1“").arg(r.text);
        report += QLatin1Char('\n');
    }
    // A verdict rules out the whole file. The report goes out before the error line, so that the
    // reasons for the refused parts are not lost.
    if (!result.verdict.isEmpty()) {
        say(report);
        return fail(QStringLiteral("Nič sa neimportuje: súbor %1.").arg(result.verdict));
    }

    const QString name = result.title.isEmpty() ? QStringLiteral("Okruh") : result.title;
    const QByteArray written = QuestionSetFile::bytes(
        name, QuestionImport::entries(result, QuestionImport::shuffledByDefault(result)));
    // Checked on the finished bytes and before writeNew, so a set refused for its size leaves no
    // file behind.
    if (const QString refusal = QuestionSetFile::sizeRefusal(written); !refusal.isEmpty()) {
        say(report);
        return fail(QStringLiteral("Nič sa neimportuje: ") + refusal);
    }
    // The working folder must be the current one by now; CommandLine::answerOnTerminal enters it
    // first and hands over file as an absolute path.
    const QDir folder = QDir::current();
    const QString fileName = QuestionSetFile::freeFileName(folder, QuestionSetFile::baseName(name));
    if (const QString failed = QuestionSetFile::writeNew(folder.filePath(fileName), written);
        !failed.isEmpty()) {
        say(report);
        return fail(failed);
    }
    say(report + QStringLiteral("Okruh „%1“ je uložený v súbore %2 (otázok: %3).\n")
                     .arg(name, QDir::toNativeSeparators(folder.absoluteFilePath(fileName)))
                     .arg(result.questions.size()));
    return EXIT_SUCCESS;
}

} // namespace CommandImport
