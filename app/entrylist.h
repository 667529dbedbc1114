#pragma once

class QComboBox;

// Remembers a typed address or class in its drop-down list: a new text goes
// to the top, a known one stays where it is, and at most one empty entry is
// kept. Texts are compared exactly.
void UpdateEntryList(QComboBox *box);
