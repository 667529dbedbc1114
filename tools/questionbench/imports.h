#pragma once

#include <QStringList>

// Time and memory of an import per shape of file, at the largest size the
// import reads: each file is written once and imported by a fresh process of
// this program (read, recognised, its preview made and shown), which prints
// its own figures.
//   questionbench imports [MiB=16]
int runImports(const QStringList &args);
// The child: questionbench import <shape> <file>
int runOneImport(const QStringList &args);
