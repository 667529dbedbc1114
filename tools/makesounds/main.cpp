// Writes the station's sounds into the folder named on the command line.
#include "tools/makesounds/stationsounds.h"
#include "tools/makesounds/wavfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        err << "usage: makesounds FOLDER\n";
        return 2;
    }
    QDir dir(args.at(1));
    if (!dir.mkpath(QStringLiteral("."))) {
        err << "makesounds: cannot create " << dir.path() << "\n";
        return 1;
    }
    // -3 dB below full scale leaves room for the playback chain.
    const double peak = 0.7;
    for (const StationSound &sound : stationSounds()) {
        const SoundBuffer buffer = sound.make();
        QString error;
        const QString path = dir.filePath(sound.fileName);
        if (!writeWav(path, buffer.toPcm16(peak), buffer.sampleRate(), &error)) {
            err << "makesounds: " << path << ": " << error << "\n";
            return 1;
        }
    }
    return 0;
}
