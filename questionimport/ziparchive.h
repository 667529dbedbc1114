#pragma once

#include "questionimport/questionimport.h"

// The zip archives of workbooks, read with Qt's own zip reader: in Qt 6.4
// it is part of Qt GUI, from Qt 6.5 of Qt Core, so it lives in a library of
// its own beside the core, which links no GUI.
namespace ZipArchive {

// An ArchiveOpener: the archive of bytes, or nullptr when they are no zip
// archive that can be read.
std::unique_ptr<QuestionImport::Archive> open(const QByteArray &bytes);

} // namespace ZipArchive
