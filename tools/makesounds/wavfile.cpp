/*
 * Assembles a complete WAV file in memory, a 44-byte header followed by the samples, and then
 * saves it in one step.
 */
#include "tools/makesounds/wavfile.h"

#include <QSaveFile>
#include <QtEndian>

namespace {

// Fixes the byte order to little-endian, as WAV requires, whatever the host uses.
void put32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void put16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

} // namespace

bool writeWav(const QString &fileName, const QVector<qint16> &samples, int sampleRate,
              QString *error)
{
    const quint16 channels = 1;
    const quint16 bitsPerSample = 16;
    const quint16 blockAlign = channels * bitsPerSample / 8;
    const quint32 dataSize = quint32(samples.size()) * blockAlign;

    QByteArray out;
    out.reserve(44 + int(dataSize));
    out.append("RIFF", 4);
    // Counts everything after this field: 1764 samples give 3528 data bytes, 3564 here and a file
    // of 3572.
    put32(out, 36 + dataSize);
    out.append("WAVE", 4);
    out.append("fmt ", 4);
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, channels);
    put32(out, quint32(sampleRate));
    put32(out, quint32(sampleRate) * blockAlign);
    put16(out, blockAlign);
    put16(out, bitsPerSample);
    out.append("data", 4);
    put32(out, dataSize);
    for (qint16 s : samples)
        put16(out, quint16(s));

    QSaveFile file(fileName);
    // The data reaches the target name only on commit, so a failed open or short write leaves an
    // earlier file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
