// Writes the window's icon as the PNG files of the desktop's icon theme:
// FOLDER/<size>x<size>/apps/bzukii.png for the theme's usual sizes.
#include "app/iconimagelist.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        err << "usage: makeicons FOLDER\n";
        return 2;
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args.at(1)).arg(size);
        const QString path = folder + QStringLiteral("/bzukii.png");
        if (!QDir().mkpath(folder) || !IconImageList::windowIconImage(size).save(path, "PNG")) {
            err << "makeicons: cannot write " << path << "\n";
            return 1;
        }
    }
    return 0;
}
