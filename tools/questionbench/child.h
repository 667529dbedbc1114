#pragma once

#include <QString>
#include <QStringList>

// The file size a run asks for, in MiB: the argument after the mode, or
// fallback when it is missing or not a positive number.
double mibArgument(const QStringList &args, double fallback);

// Runs this program again as "mode shape path" with its output on ours, so
// that every measurement starts from a fresh process and the memory it reads
// is that one file's. Says on stderr when the child failed.
bool measureInChild(const char *mode, const char *shape, const QString &path);
