/*
 * Reads the size argument of a run and starts the program once more for one measurement, where any
 * outcome but a normal exit with code 0 counts as failure.
 */
#include "tools/questionbench/child.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

double mibArgument(const QStringList &args, double fallback)
{
    bool ok = false;
    const double mib = args.value(2).toDouble(&ok);
    return ok && mib > 0 ? mib : fallback;
}

bool measureInChild(const char *mode, const char *shape, const QString &path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QString::fromUtf8(mode), QString::fromUtf8(shape), path});
    // Ten minutes at most; a child that could not start also ends here, as waitForFinished then
    // returns false.
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        std::fprintf(stderr, "%s: the child failed\n", shape);
        return false;
    }
    return true;
}
