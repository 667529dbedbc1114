#pragma once

#include <QString>
#include <QVector>

// Writes 16-bit PCM mono samples as a WAV file, whole or not at all.
// On failure returns false and sets *error.
bool writeWav(const QString &fileName, const QVector<qint16> &samples, int sampleRate,
              QString *error = nullptr);
