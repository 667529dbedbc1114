#pragma once

#include <QColor>

class QHBoxLayout;
class QLineEdit;
class QWidget;

// What the editor and the import preview show alike, so that a teacher reads
// both the same way.

// The tint of a question's correct answer.
inline const QColor CorrectAnswerColour(0xB8, 0xF0, 0xB0);

// The row "question_ [base] .csv" in which a set's file is named. The edit
// takes only the base's own characters: never a path, never another folder.
QHBoxLayout *fileNameRow(QWidget *parent, QLineEdit *base);
