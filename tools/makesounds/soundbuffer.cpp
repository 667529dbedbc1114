/*
 * Builds a mono sound by summing sine waves into a growing list of floating-point samples, then
 * converts that list to 16-bit values. Notes and silences join the end in call order, so the calls
 * are the timeline. Sums may exceed 1, because only toPcm16 sets the final loudness.
 */
#include "tools/makesounds/soundbuffer.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double twoPi = 6.283185307179586;

// Raised-cosine ramp from 0 to 1 over t in 0 .. 1: no click at its ends.
double ramp(double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(t * twoPi / 2);
}
} // namespace

SoundBuffer::SoundBuffer(int sampleRate) : m_rate(sampleRate) {}

void SoundBuffer::appendNote(const QList<double> &frequencies, double seconds, const Voice &voice,
                             double level)
{
    const int count = int(std::lround(seconds * m_rate));
    const double nyquist = m_rate / 2.0;
    // Each harmonic of each frequency keeps a running phase, so vibrato can change the pitch from
    // sample to sample without a jump in the wave.
    QList<double> phases(frequencies.size() * voice.harmonics.size(), 0.0);
    m_samples.reserve(m_samples.size() + count);
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / m_rate;
        const double left = seconds - t;
        double envelope = level;
        if (voice.attack > 0)
            envelope *= ramp(t / voice.attack);
        // Both ramps multiply, so a note shorter than attack plus release never reaches full
        // level.
        if (voice.release > 0)
            envelope *= ramp(left / voice.release);
        envelope *= std::exp(-voice.decay * t);
        const double bend = 1.0 + voice.vibratoDepth * std::sin(twoPi * voice.vibratoHz * t);

        double value = 0.0;
        int p = 0;
        for (double frequency : frequencies) {
            for (int h = 0; h < voice.harmonics.size(); ++h, ++p) {
                const double f = frequency * (h + 1) * bend;
                // A partial at or above half the sample rate would fold back as a false lower
                // tone.
                if (f >= nyquist)
                    continue;
                phases[p] += twoPi * f / m_rate;
                value += voice.harmonics[h] * std::sin(phases[p]);
            }
        }
        m_samples.append(envelope * value);
    }
}

void SoundBuffer::appendSilence(double seconds)
{
    m_samples.insert(m_samples.size(), int(std::lround(seconds * m_rate)), 0.0);
}

QVector<qint16> SoundBuffer::toPcm16(double peak) const
{
    double loudest = 0.0;
    for (double s : m_samples)
        loudest = std::max(loudest, std::abs(s));
    // Silence gets gain 0 instead of a division by zero. With peak 0.7 and loudest 1.4 the gain is
    // 16383.5.
    const double gain = loudest > 0 ? std::clamp(peak, 0.0, 1.0) * 32767.0 / loudest : 0.0;
    QVector<qint16> out;
    out.reserve(m_samples.size());
    for (double s : m_samples)
        out.append(qint16(std::lround(std::clamp(s * gain, -32767.0, 32767.0))));
    return out;
}
