#include "platform/sound.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <mmsystem.h>

// The system plays the file itself, on a thread of its own; a new PlaySound
// cuts off the sound that is playing.
namespace Sound {

namespace {
QString g_current;
}

void play(const QString &fileName)
{
    if (!QCoreApplication::instance())
        return;
    // Silence first, so that a file that turns out to be unplayable does not
    // leave the previous sound going.
    ::PlaySoundW(nullptr, nullptr, 0);
    g_current.clear();
    const QFileInfo info(fileName);
    if (!info.isFile() || !info.isReadable())
        return;
    const QString path = info.absoluteFilePath();
    const QString native = QDir::toNativeSeparators(path);
    // No default sound in place of a file that cannot be played: the
    // station's sounds mean right and wrong, and a system chime means
    // neither. Without an audio device the call fails and gives silence.
    ::PlaySoundW(reinterpret_cast<const wchar_t *>(native.utf16()), nullptr,
                 SND_ASYNC | SND_FILENAME | SND_NODEFAULT);
    g_current = path;
}

QString current()
{
    return g_current;
}

} // namespace Sound
