#pragma once

#include <QString>

// Plays a WAV file without waiting for it; a new sound cuts off the one that
// is playing, and a file that cannot be played gives silence.
namespace Sound {
void play(const QString &fileName);
// The file of the last play() that could start, empty after a silent one;
// lets callers and tests see what was asked for without an audio device.
QString current();
} // namespace Sound
