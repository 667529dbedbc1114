#pragma once

#include "tools/makesounds/soundbuffer.h"

#include <QList>
#include <QString>

// The station's five sounds, each with the file name the station plays it by.
struct StationSound
{
    QString fileName;
    SoundBuffer (*make)();
};

SoundBuffer makeClick();
SoundBuffer makeError();
SoundBuffer makeGood();
SoundBuffer makeWinner();
SoundBuffer makeStart();

QList<StationSound> stationSounds();
