#pragma once

#include <QStringList>

// Figures of the check and the import on files of the largest size the
// station loads:
//
//   questionbench sets [MiB=4]
int runSets(const QStringList &args);
