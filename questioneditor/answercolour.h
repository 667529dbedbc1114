#pragma once

#include <QColor>

// The editor and the import preview mark a question's correct answer with
// the same tint, so that a teacher reads both alike.
inline const QColor CorrectAnswerColour(0xB8, 0xF0, 0xB0);
