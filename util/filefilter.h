#pragma once

#include <QString>
#include <QStringList>

// Turns a filter written as "Caption|pattern|Caption|pattern" into the name
// filters of QFileDialog. "*.*" means every file, which on systems whose file
// names need no dot is "*".
QStringList NameFiltersFrom(const QString &filter);
