/*
 * Reads the present and peak resident memory from the kernel's status text and can restart the
 * peak, so that a later reading covers only the work in between.
 */
#include "tools/questionbench/memory.h"

#include <QByteArray>
#include <QFile>
#include <QList>

Memory memory()
{
    Memory m;
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        if (parts.at(0) == "VmRSS:")
            m.rss = parts.at(1).toLongLong();
        else if (parts.at(0) == "VmHWM:")
            m.peak = parts.at(1).toLongLong();
    }
    return m;
}

void resetPeak()
{
    // Writing 5 sets VmHWM back to the present VmRSS; if the file does not open, the old peak
    // stays.
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}
