/*
 * Defines the options and answers those that need no window. parse() fills m_parser and m_error,
 * and the other questions to the object read what it left there. needsNoWindow() looks at the raw
 * arguments and needs no application object; answerOnTerminal() makes a QCoreApplication and shows
 * the help or the version, or enters the working folder and imports. folderOf() serves an existing
 * application and ends the process on a mistake, the help or the version.
 */
#include "app/commandline.h"

#include "app/commandimport.h"
#include "app/qtslovak.h"
#include "app/workingfolder.h"
#include "platform/consoletext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>

namespace {

// Does for raw argv what QCoreApplication::arguments() does once there is an application object;
// the program's name stays first, as parse() expects.
QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

// m_parser is declared before the options in the class, so it is built by the time m_help and
// m_version call it here. Moving it below them in the header would use it before its construction.
CommandLine::CommandLine()
    : m_help(m_parser.addHelpOption()), m_version(m_parser.addVersionOption()),
      m_userFolder({QStringLiteral("u"), QStringLiteral("user-folder")},
                   QStringLiteral("Pracuje v priečinku Bzuk v Dokumentoch používateľa. Pri prvom "
                                  "spustení ho vytvorí a skopíruje doň ukážkové okruhy otázok a "
                                  "zvuky; súbory, ktoré v ňom už sú, nikdy neprepíše.")),
      m_folder({QStringLiteral("f"), QStringLiteral("folder")},
               QStringLiteral("Pracuje v zadanom priečinku. Ak chýba, vytvorí ho a pri prvom "
                              "spustení doň skopíruje ukážkové súbory ako pri --user-folder."),
               QStringLiteral("priečinok")),
      m_import({QStringLiteral("import")},
               QStringLiteral("Importuje otázky zo súboru (tabuľka CSV, zošit .xlsx alebo .ods, "
                              "Aiken, GIFT, Moodle XML) ako nový okruh question_<názov>.csv v "
                              "pracovnom priečinku, vypíše, čo rozpoznal a čo odmietol, a "
                              "skončí bez okna. Návratový kód je 0, keď okruh zapísal, a 1, keď "
                              "sa nedalo importovať nič."),
               QStringLiteral("súbor"))
{
    // -platform, -style and the other options of Qt's own are whole words,
    // not bundles of one-letter options (-stylesheet would otherwise ask
    // for the help).
    m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    m_parser.setApplicationDescription(
        QStringLiteral("Bzuk 2, kvízová stanica pre školské súťaže.\n"
                       "Bez volieb pracuje v aktuálnom priečinku: načíta z neho okruhy otázok "
                       "question_*.csv a zvuky a zapisuje doň zoznamy súťažiacich."));
    m_parser.addOption(m_userFolder);
    m_parser.addOption(m_folder);
    m_parser.addOption(m_import);
}

bool CommandLine::parse(const QStringList &arguments)
{
    m_error.clear();
    if (!m_parser.parse(arguments)) {
        m_error = m_parser.errorText();
        return false;
    }
    if (m_parser.isSet(m_userFolder) && m_parser.isSet(m_folder)) {
        m_error = QStringLiteral("Voľby --user-folder a --folder sa nedajú použiť spolu.");
        return false;
    }
    // value() gives the last of repeated values, so without this check the earlier folder would be
    // dropped silently.
    if (m_parser.values(m_folder).size() > 1) {
        m_error = QStringLiteral("Voľba --folder môže byť zadaná len raz.");
        return false;
    }
    if (m_parser.values(m_import).size() > 1) {
        m_error = QStringLiteral("Voľba --import môže byť zadaná len raz.");
        return false;
    }
    // Given as --import= the value is empty, which importFile() uses for no import at all. An
    // empty --folder= below would likewise pass for the current folder.
    if (m_parser.isSet(m_import) && m_parser.value(m_import).isEmpty()) {
        m_error = QStringLiteral("Voľba --import potrebuje názov súboru.");
        return false;
    }
    if (m_parser.isSet(m_folder) && m_parser.value(m_folder).isEmpty()) {
        m_error = QStringLiteral("Voľba --folder potrebuje názov priečinka.");
        return false;
    }
    if (!m_parser.positionalArguments().isEmpty()) {
        m_error =
            QStringLiteral("Nadbytočný argument: %1").arg(m_parser.positionalArguments().first());
        return false;
    }
    return true;
}

QString CommandLine::errorText() const
{
    return m_error;
}

bool CommandLine::helpAsked() const
{
    // addHelpOption() also brings --help-all, which is an option apart from m_help.
    return m_parser.isSet(m_help) || m_parser.isSet(QStringLiteral("help-all"));
}

bool CommandLine::versionAsked() const
{
    return m_parser.isSet(m_version);
}

QString CommandLine::folder() const
{
    // parse() refuses both folder options together, so the order of these two does not matter
    // after a good parse. With neither set, value() gives an empty string.
    if (m_parser.isSet(m_userFolder))
        return WorkingFolder::userFolder();
    return m_parser.value(m_folder);
}

QString CommandLine::importFile() const
{
    return m_parser.value(m_import);
}

QString CommandLine::helpText() const
{
    return m_parser.helpText();
}

bool CommandLine::needsNoWindow(int argc, char **argv)
{
    // Qt's own options (-platform, -display, ...) are unknown here and make
    // the parse fail, but the options before and after them are still seen.
    CommandLine line;
    line.parse(argumentsOf(argc, argv));
    return line.helpAsked() || line.versionAsked() || line.m_parser.isSet(line.m_import);
}

int CommandLine::answerOnTerminal(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QtSlovak::install();
    CommandLine line;
    // Help or version wins over a mistake: --help with two --folder options fails in parse(), yet
    // prints the help and returns EXIT_SUCCESS.
    if (!line.parse(QCoreApplication::arguments()) && !line.helpAsked() && !line.versionAsked()) {
        ConsoleText::show(QCoreApplication::applicationName() + QStringLiteral(": ") +
                              line.errorText() + QLatin1Char('\n'),
                          ConsoleText::Kind::Error);
        return UsageError;
    }
    if (line.helpAsked() || line.versionAsked()) {
        line.answer();
        return EXIT_SUCCESS;
    }
    // Both from the folder the command was given in.
    const QString file = QFileInfo(line.importFile()).absoluteFilePath();
    // Started in /home/a with --import x.csv --folder sets, file is /home/a/x.csv and asked is
    // /home/a/sets. Both are fixed before enter(), so a change of the current folder cannot give
    // the relative names another meaning.
    const QString asked = line.folder().isEmpty() ? QString() : QDir(line.folder()).absolutePath();
    const WorkingFolder::Outcome folder =
        WorkingFolder::enter(line.folder(), WorkingFolder::samplesFolder());
    for (const QString &problem : folder.problems)
        ConsoleText::show(problem + QLatin1Char('\n'), ConsoleText::Kind::Error);
    // An import must not land in another folder than the one asked for. When none was asked for,
    // asked is empty and the folder is not compared.
    if (!asked.isEmpty() && QDir(folder.folder).absolutePath() != asked)
        return EXIT_FAILURE; // the folder asked for could not be entered
    return CommandImport::run(file);
}

// Call it when one of the two was asked for: anything but the help is answered with the version.
void CommandLine::answer() const
{
    if (helpAsked())
        ConsoleText::show(helpText(), ConsoleText::Kind::Output);
    else
        ConsoleText::show(QCoreApplication::applicationName() + QLatin1Char(' ') +
                              QCoreApplication::applicationVersion() + QLatin1Char('\n'),
                          ConsoleText::Kind::Output);
}

QString CommandLine::folderOf(const QCoreApplication &app)
{
    CommandLine line;
    // Unlike in answerOnTerminal(), a mistake comes first here: an unknown option beside --help
    // ends with UsageError.
    if (!line.parse(app.arguments())) {
        ConsoleText::show(QCoreApplication::applicationName() + QStringLiteral(": ") +
                              line.errorText() + QLatin1Char('\n'),
                          ConsoleText::Kind::Error);
        std::exit(UsageError);
    }
    if (line.helpAsked() || line.versionAsked()) {
        line.answer();
        std::exit(EXIT_SUCCESS);
    }
    return line.folder();
}
