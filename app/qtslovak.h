#pragma once

#include <QLibraryInfo>
#include <QString>

class QTranslator;

// Qt's own texts in Slovak: the file dialogs, the buttons of message boxes
// and the context menus of text fields. The station's own texts are not
// translated and stay as they are. The default locale is left alone: Qt's
// dialogs show dates and sizes in the system's, and numbers the station
// shows or writes stay plain digits.
namespace QtSlovak {

// The copy of Qt's translation built into the program; it is missing where
// the build found none.
QString embeddedFile();

// Installs the translation from the system's Qt translations where it is
// there and loads, else from the copy built into the program. Returns the
// translator, owned by the application, or nullptr when neither could be
// loaded: Qt's texts then stay English.
QTranslator *install(const QString &systemDir = QLibraryInfo::path(QLibraryInfo::TranslationsPath));

} // namespace QtSlovak
