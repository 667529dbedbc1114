/*
 * Turns the program's arguments into a working folder, a text answer or an error. The arguments
 * are read at two moments: from raw argv, before an application object exists, to see whether only
 * text is wanted, and again from the application to get the folder. The query methods read the
 * parser's state, so parse has to run before them.
 */
#include "app/commandline.h"

#include "app/qtslovak.h"
#include "app/workingfolder.h"
#include "platform/consoletext.h"

#include <QCoreApplication>

#include <cstdlib>

namespace {

// QCoreApplication::arguments() needs an application object, so this converts argv itself, taking
// it to be in the local 8-bit encoding.
QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

} // namespace

// The initialisers call into m_parser, which works because it is declared before the options;
// members are built in declaration order.
CommandLine::CommandLine()
    : m_help(m_parser.addHelpOption()), m_version(m_parser.addVersionOption()),
      m_userFolder({QStringLiteral("u"), QStringLiteral("user-folder")},
                   QStringLiteral("Pracuje v priečinku Bzuk v Dokumentoch používateľa. Pri prvom "
                                  "spustení ho vytvorí a skopíruje doň ukážkové okruhy otázok a "
                                  "zvuky; súbory, ktoré v ňom už sú, nikdy neprepíše.")),
      m_folder({QStringLiteral("f"), QStringLiteral("folder")},
               QStringLiteral("Pracuje v zadanom priečinku. Ak chýba, vytvorí ho a pri prvom "
                              "spustení doň skopíruje ukážkové súbory ako pri --user-folder."),
               QStringLiteral("priečinok"))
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
}

bool CommandLine::parse(const QStringList &arguments)
{
    // A second parse must not report the mistake of the one before.
    m_error.clear();
    // Unlike process(), parse() neither prints nor exits, so the callers decide how to show a
    // mistake.
    if (!m_parser.parse(arguments)) {
        m_error = m_parser.errorText();
        return false;
    }
    // Checked here because folder() would otherwise quietly prefer --user-folder.
    if (m_parser.isSet(m_userFolder) && m_parser.isSet(m_folder)) {
        m_error = QStringLiteral("Voľby --user-folder a --folder sa nedajú použiť spolu.");
        return false;
    }
    // values() holds one entry per occurrence, so "-f a -f b" gives 2 and is refused; value()
    // alone would return just the last.
    if (m_parser.values(m_folder).size() > 1) {
        m_error = QStringLiteral("Voľba --folder môže byť zadaná len raz.");
        return false;
    }
    // An empty folder() stands for the current folder, so an empty name given explicitly is
    // refused instead of being taken for that.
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
    // Qt's addHelpOption also registers --help-all, which the option it returns does not include.
    return m_parser.isSet(m_help) || m_parser.isSet(QStringLiteral("help-all"));
}

bool CommandLine::versionAsked() const
{
    return m_parser.isSet(m_version);
}

QString CommandLine::folder() const
{
    if (m_parser.isSet(m_userFolder))
        return WorkingFolder::userFolder();
    return m_parser.value(m_folder);
}

QString CommandLine::helpText() const
{
    return m_parser.helpText();
}

bool CommandLine::asksForTextOnly(int argc, char **argv)
{
    // Qt's own options (-platform, -display, ...) are unknown here and make
    // the parse fail, but the options before and after them are still seen.
    CommandLine line;
    line.parse(argumentsOf(argc, argv));
    return line.helpAsked() || line.versionAsked();
}

int CommandLine::answerOnTerminal(int argc, char **argv)
{
    // A QCoreApplication connects to no display, unlike QApplication.
    QCoreApplication app(argc, argv);
    // Comes before the CommandLine is built, since the parser fetches the translated descriptions
    // of its help and version options when they are added.
    QtSlovak::install();
    CommandLine line;
    // The result is ignored: a request for help or version is answered, with a success code, even
    // beside a mistake.
    line.parse(QCoreApplication::arguments());
    line.answer();
    return EXIT_SUCCESS;
}

void CommandLine::answer() const
{
    // Help wins when both are asked for.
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
    // QApplication has already taken the options it recognises, such as -platform, out of these
    // arguments, so they do not count as mistakes here.
    if (!line.parse(app.arguments())) {
        ConsoleText::show(QCoreApplication::applicationName() + QStringLiteral(": ") +
                              line.errorText() + QLatin1Char('\n'),
                          ConsoleText::Kind::Error);
        std::exit(EXIT_FAILURE);
    }
    if (line.helpAsked() || line.versionAsked()) {
        line.answer();
        std::exit(EXIT_SUCCESS);
    }
    return line.folder();
}
