#include "app/qtslovak.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTranslator>

namespace {

const char *const FileName = "qtbase_sk.qm";

// The command line's texts ("Usage:", "Options:", its mistakes), which Qt's
// Slovak catalogue does not hold. Qt 6.4 and 6.8 word the help of
// --help-all each in their own way.
const char *const CommandLineTexts[][2] = {
    {"Usage: %1", "Použitie: %1"},
    {"Options:", "Voľby:"},
    {"Arguments:", "Argumenty:"},
    {"[options]", "[voľby]"},
    {"Displays help on commandline options.", "Zobrazí pomoc k voľbám príkazového riadka."},
    {"Displays help including Qt specific options.", "Zobrazí pomoc aj s voľbami knižnice Qt."},
    {"Displays help, including generic Qt options.", "Zobrazí pomoc aj s voľbami knižnice Qt."},
    {"Displays version information.", "Zobrazí verziu programu."},
    {"Unknown option '%1'.", "Neznáma voľba „%1“."},
    {"Unknown options: %1.", "Neznáme voľby: %1."},
    {"Missing value after '%1'.", "Za voľbou „%1“ chýba hodnota."},
    {"Unexpected value after '%1'.", "Voľba „%1“ nemá mať hodnotu."},
};

// Qt 6 asks for the texts of standard buttons (Cancel, Yes, Close, ...) in
// the theme's context, while the Slovak catalogue still holds them under
// QDialogButtonBox, where Qt 5 asked. Without this, the file dialog and the
// message boxes keep English buttons.
class Translator : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char *context, const char *sourceText, const char *disambiguation,
                      int n) const override
    {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (text.isEmpty() && context &&
            (qstrcmp(context, "QPlatformTheme") == 0 || qstrcmp(context, "QGnomeTheme") == 0))
            text = QTranslator::translate("QDialogButtonBox", sourceText, disambiguation, n);
        if (text.isEmpty() && context && sourceText &&
            qstrcmp(context, "QCommandLineParser") == 0) {
            for (const auto &pair : CommandLineTexts) {
                if (qstrcmp(pair[0], sourceText) == 0)
                    return QString::fromUtf8(pair[1]);
            }
        }
        return text;
    }
};

} // namespace

namespace QtSlovak {

QString embeddedFile()
{
    return QStringLiteral(":/translations/") + QLatin1String(FileName);
}

QTranslator *install(const QString &systemDir)
{
    QStringList files;
    if (!systemDir.isEmpty())
        files << QDir(systemDir).filePath(QLatin1String(FileName));
    files << embeddedFile();

    auto *translator = new Translator(QCoreApplication::instance());
    for (const QString &file : files) {
        if (translator->load(file) && QCoreApplication::installTranslator(translator))
            return translator;
    }
    delete translator;
    return nullptr;
}

} // namespace QtSlovak
