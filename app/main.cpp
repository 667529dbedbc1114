#include "app/commandline.h"
#include "app/iconimagelist.h"
#include "app/messagebox.h"
#include "app/qtslovak.h"
#include "app/tbform.h"
#include "app/workingfolder.h"
#include "settings/stationsetup.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication::setApplicationName(QStringLiteral("BzukII"));
    QApplication::setApplicationVersion(QStringLiteral("2.0.0.0"));
    // Help, version and an import need no display.
    if (CommandLine::needsNoWindow(argc, argv))
        return CommandLine::answerOnTerminal(argc, argv);

    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("sk.bzuk.bzukii"));
    QApplication::setWindowIcon(IconImageList::windowIcon());
    QtSlovak::install();
    const WorkingFolder::Outcome folder =
        WorkingFolder::enter(CommandLine::folderOf(app), WorkingFolder::samplesFolder());

    TbForm bForm;
    // The set-up of the last run comes back once the start-up has run.
    bForm.setSetupStore(SetupStore::forUser());
    bForm.show();
    if (!folder.problems.isEmpty())
        MessageBox::error(&bForm, folder.problems.join(QLatin1Char('\n')));
    return app.exec();
}
