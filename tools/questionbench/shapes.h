#pragma once

#include <QStringList>

// Memory and responsiveness per shape of question file: each shape is written
// once and loaded by a fresh process of this program, which prints its own
// figures.
//   questionbench shapes [MiB=3.5]
int runShapes(const QStringList &args);
// The child: questionbench shape <file>
int runOneShape(const QStringList &args);
