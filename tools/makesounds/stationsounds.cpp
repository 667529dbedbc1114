/*
 * Defines the station's sounds as short scores: each make function picks a voice, appends notes to
 * a fresh buffer and returns it. The table at the end pairs the functions with file names, and a
 * sound is computed only when its function is called.
 */
#include "tools/makesounds/stationsounds.h"

namespace {

// Equal-tempered pitches in hertz.
constexpr double G4 = 392.00;
constexpr double A4 = 440.00;
constexpr double C5 = 523.25;
constexpr double E5 = 659.25;
constexpr double G5 = 783.99;
constexpr double A5 = 880.00;
constexpr double C6 = 1046.50;
constexpr double E6 = 1318.51;

Voice bell()
{
    Voice v;
    v.harmonics = {1.0, 0.35, 0.12, 0.05};
    v.attack = 0.004;
    v.release = 0.05;
    // By the end of a 0.32 s note this decay leaves exp(-1.28), about 28 % of the level.
    v.decay = 4.0;
    return v;
}

Voice brass()
{
    Voice v;
    v.harmonics = {1.0, 0.7, 0.5, 0.3, 0.18, 0.1};
    v.attack = 0.02;
    v.release = 0.04;
    v.decay = 0.6;
    v.vibratoHz = 5.5;
    v.vibratoDepth = 0.003;
    return v;
}

Voice beep()
{
    // With no decay, the tone holds its level between attack and release.
    Voice v;
    v.harmonics = {1.0, 0.2, 0.08};
    v.attack = 0.006;
    v.release = 0.03;
    return v;
}

} // namespace

SoundBuffer makeClick()
{
    SoundBuffer s;
    Voice v;
    v.harmonics = {1.0, 0.3};
    v.attack = 0.001;
    v.release = 0.012;
    // Falls to about 3 % within the 0.04 s note, which leaves a tick rather than a tone.
    v.decay = 90.0;
    s.appendNote({1800.0}, 0.04, v);
    return s;
}

SoundBuffer makeError()
{
    // Two slightly detuned low tones beat against each other: a soft buzz.
    SoundBuffer s;
    Voice v;
    // The zeros keep the even harmonics silent, since the position in the list decides the
    // multiple.
    v.harmonics = {1.0, 0.0, 0.45, 0.0, 0.25, 0.0, 0.12};
    v.attack = 0.015;
    v.release = 0.08;
    v.decay = 0.8;
    // The fundamentals beat at 151 - 146 = 5 Hz, two and a half swells in half a second.
    s.appendNote({146.0, 151.0}, 0.5, v);
    return s;
}

SoundBuffer makeGood()
{
    SoundBuffer s;
    s.appendNote({A5}, 0.18, bell());
    s.appendNote({E6}, 0.32, bell());
    return s;
}

SoundBuffer makeWinner()
{
    SoundBuffer s;
    const Voice v = brass();
    s.appendNote({G4}, 0.14, v, 0.8);
    s.appendNote({C5}, 0.14, v, 0.8);
    s.appendNote({E5}, 0.14, v, 0.8);
    s.appendNote({G5}, 0.30, v);
    s.appendNote({E5}, 0.14, v, 0.8);
    // The three notes add up, so the lower level keeps the chord from dwarfing the single notes
    // once the whole sound is scaled to its loudest sample.
    s.appendNote({C5, G5, C6}, 0.64, v, 0.6);
    return s;
}

SoundBuffer makeStart()
{
    // Two short low beeps and a long high one, as at the start of a race.
    SoundBuffer s;
    s.appendNote({A4}, 0.15, beep());
    s.appendSilence(0.10);
    s.appendNote({A4}, 0.15, beep());
    s.appendSilence(0.10);
    s.appendNote({A5}, 0.30, beep());
    return s;
}

QList<StationSound> stationSounds()
{
    return {
        {QStringLiteral("click.wav"), &makeClick}, {QStringLiteral("error.wav"), &makeError},
        {QStringLiteral("good.wav"), &makeGood},   {QStringLiteral("winner.wav"), &makeWinner},
        {QStringLiteral("start.wav"), &makeStart},
    };
}
