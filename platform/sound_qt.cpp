#include "platform/sound.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QSoundEffect>
#include <QUrl>

namespace Sound {

namespace {

// One effect per sound file, loaded once and kept for the whole run. Giving
// an effect another source, or destroying it, makes Qt's sample cache wait
// for its loading thread, and that wait can hang the GUI thread for good
// when sounds follow each other quickly. So sources never change, and the
// effects are never destroyed: the table itself is never freed either, so
// it still holds them when the program ends.
QHash<QString, QSoundEffect *> &effects()
{
    static auto *const all = new QHash<QString, QSoundEffect *>;
    return *all;
}

QString g_current;

void stopAll()
{
    for (QSoundEffect *effect : std::as_const(effects())) {
        if (effect->isPlaying())
            effect->stop();
    }
}

} // namespace

void play(const QString &fileName)
{
    if (!QCoreApplication::instance())
        return;
    // A new sound cuts off the one that is playing, even when it turns out to
    // be silent itself.
    stopAll();
    g_current.clear();
    const QFileInfo info(fileName);
    if (!info.isFile() || !info.isReadable())
        return;
    const QString path = info.absoluteFilePath();
    QSoundEffect *&effect = effects()[path];
    if (!effect) {
        effect = new QSoundEffect;
        effect->setSource(QUrl::fromLocalFile(path));
    }
    // A file that cannot be decoded leaves the effect in its error state,
    // and play() then gives silence.
    effect->play();
    g_current = path;
}

QString current()
{
    return g_current;
}

} // namespace Sound
