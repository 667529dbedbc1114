#include "app/iconimagelist.h"
#include "app/qtslovak.h"
#include "app/tbform.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("BzukII"));
    QApplication::setApplicationVersion(QStringLiteral("2.0.0.0"));
    QApplication::setWindowIcon(IconImageList::windowIcon());
    QtSlovak::install();

    TbForm bForm;
    bForm.show();
    return app.exec();
}
