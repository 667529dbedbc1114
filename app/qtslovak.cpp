#include "app/qtslovak.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTranslator>

namespace {

const char *const FileName = "qtbase_sk.qm";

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
