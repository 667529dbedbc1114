#pragma once

#include <QList>
#include <QVector>

// How a note sounds: the strengths of its harmonics and its envelope.
struct Voice
{
    QList<double> harmonics{1.0}; // amplitude of the 1st, 2nd, ... harmonic
    double attack = 0.005;        // seconds to full level
    double release = 0.03;        // seconds back to silence at the end
    double decay = 0.0;           // exponential fall per second while it holds
    double vibratoHz = 0.0;
    double vibratoDepth = 0.0; // fraction of the frequency
};

// A mono sound built note by note, as floating-point samples in -1 .. 1.
class SoundBuffer
{
public:
    explicit SoundBuffer(int sampleRate = 44100);

    int sampleRate() const { return m_rate; }
    double seconds() const { return double(m_samples.size()) / m_rate; }
    const QVector<double> &samples() const { return m_samples; }

    // Appends a note; frequencies are in hertz, several at once form a chord.
    void appendNote(const QList<double> &frequencies, double seconds, const Voice &voice,
                    double level = 1.0);
    void appendSilence(double seconds);

    // Scales the whole sound so that its loudest sample reaches peak (0 .. 1)
    // and returns it as 16-bit samples.
    QVector<qint16> toPcm16(double peak) const;

private:
    int m_rate;
    QVector<double> m_samples;
};
