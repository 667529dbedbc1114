#pragma once

#include <QString>

// "bzukii --import FILE": the import of the dialog without a window. The
// file is read as the dialog reads it, in the format found, and its
// questions go into a new question_<name>.csv in the working folder under
// the name the file gives, with the answers shuffled where the dialog
// would shuffle them. What was recognised and every refused part, with its
// line and reason, go to the standard output.
namespace CommandImport {

// The program's exit code: 0 when a set was written, 1 when nothing could
// be imported (and nothing was written).
int run(const QString &file);

} // namespace CommandImport
