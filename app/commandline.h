#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

class QCoreApplication;

// The station's command line. Without options the station works in the
// current folder; the desktop's menu starts it with --user-folder.
// --import FILE imports a file of questions into the working folder and
// ends, without a window. A mistake in the options ends the program with
// UsageError.
class CommandLine
{
public:
    static constexpr int UsageError = 2;

    CommandLine();

    // arguments begin with the program's name, as QCoreApplication::arguments().
    // False on a mistake, which errorText() describes.
    bool parse(const QStringList &arguments);
    QString errorText() const;

    bool helpAsked() const;
    bool versionAsked() const;

    // The folder asked for; empty for the current folder.
    QString folder() const;
    // The file to import; empty when none is asked for.
    QString importFile() const;

    QString helpText() const;

    // Whether the command line asks for the help, the version or an import.
    // Those are answered on the terminal (on Windows the console the program
    // was started from, or a message box) before a window, or a display, is
    // needed.
    static bool needsNoWindow(int argc, char **argv);
    // Answers such a command line; returns the program's exit code.
    static int answerOnTerminal(int argc, char **argv);

    // The folder asked for by the application's command line. --help,
    // --version and a mistake end the program as QCommandLineParser::process
    // does.
    static QString folderOf(const QCoreApplication &app);

private:
    // Shows the help or the version, whichever was asked for.
    void answer() const;

    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
    QCommandLineOption m_userFolder;
    QCommandLineOption m_folder;
    QCommandLineOption m_import;
    QString m_error;
};
