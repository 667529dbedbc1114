/*
 * Checks the station's generated sounds and the WAV writer. The sound tests take the list from
 * stationSounds(), make each buffer and measure its length and its 16-bit samples; the file tests
 * write into a temporary folder and read the bytes back, or provoke a failed write. The last test
 * scales one note to several peaks. Slots ending in _data supply rows, and Qt Test runs the slot
 * of the same name once for each.
 */
#include "tools/makesounds/stationsounds.h"
#include "tools/makesounds/wavfile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

class TstMakeSounds : public QObject
{
    Q_OBJECT

private slots:
    void everySoundIsMade();
    void sounds_data();
    void sounds();
    void wavHeader();
    void writeFailureLeavesNoFile();
    void loudestSampleReachesPeak_data();
    void loudestSampleReachesPeak();
};

void TstMakeSounds::everySoundIsMade()
{
    QStringList names;
    for (const StationSound &s : stationSounds())
        names << s.fileName;
    // Sorted so that the order of stationSounds() does not matter; a missing, extra or repeated
    // name still fails.
    names.sort();
    QCOMPARE(names, QStringList({"click.wav", "error.wav", "good.wav", "start.wav", "winner.wav"}));
}

void TstMakeSounds::sounds_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<double>("minSeconds");
    QTest::addColumn<double>("maxSeconds");
    const QList<StationSound> all = stationSounds();
    const QMap<QString, QPair<double, double>> lengths{
        {"click.wav", {0.02, 0.08}}, {"error.wav", {0.4, 0.7}}, {"good.wav", {0.4, 0.7}},
        {"winner.wav", {1.2, 1.8}},  {"start.wav", {0.6, 1.0}},
    };
    for (int i = 0; i < all.size(); ++i) {
        // A name without an entry in the map gets the range 0 to 0, so a new sound fails the
        // length check until its range is added here.
        const auto range = lengths.value(all[i].fileName);
        // Only the index is passed on; sounds() calls stationSounds() again and relies on the same
        // order.
        QTest::newRow(qPrintable(all[i].fileName)) << i << range.first << range.second;
    }
}

// Each sound has its length, is audible, and starts and ends at silence so
// that it does not pop.
void TstMakeSounds::sounds()
{
    QFETCH(int, which);
    QFETCH(double, minSeconds);
    QFETCH(double, maxSeconds);
    const SoundBuffer buffer = stationSounds().at(which).make();
    QCOMPARE(buffer.sampleRate(), 44100);
    QVERIFY(buffer.seconds() >= minSeconds);
    QVERIFY(buffer.seconds() <= maxSeconds);

    const QVector<qint16> pcm = buffer.toPcm16(0.7);
    QCOMPARE(pcm.size(), buffer.samples().size());
    // The minimum length checked above means there are samples, which first() and last() require.
    QVERIFY(std::abs(pcm.first()) < 200);
    QVERIFY(std::abs(pcm.last()) < 200);
    const auto [lo, hi] = std::minmax_element(pcm.begin(), pcm.end());
    // Widened to int before negating, as 32768 does not fit in qint16. At peak 0.7 the loudest
    // sample should be near 22937, so 20000 leaves some room.
    QVERIFY(std::max(-int(*lo), int(*hi)) > 20000);
}

void TstMakeSounds::wavHeader()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath("t.wav");
    const QVector<qint16> samples{0, 1000, -1000, 32767, -32767};
    QString error;
    QVERIFY(writeWav(path, samples, 44100, &error));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray b = file.readAll();
    // A 44-byte header and two bytes per sample: five samples make 54 bytes, so the RIFF size
    // below is 46 and the data size 10.
    QCOMPARE(b.size(), 44 + 2 * samples.size());
    auto u32 = [&](int at) { return qFromLittleEndian<quint32>(b.constData() + at); };
    auto u16 = [&](int at) { return qFromLittleEndian<quint16>(b.constData() + at); };
    QCOMPARE(b.left(4), QByteArray("RIFF"));
    QCOMPARE(u32(4), quint32(b.size() - 8));
    QCOMPARE(b.mid(8, 8), QByteArray("WAVEfmt "));
    QCOMPARE(u32(16), 16u);
    QCOMPARE(u16(20), quint16(1));  // PCM
    QCOMPARE(u16(22), quint16(1));  // mono
    QCOMPARE(u32(24), 44100u);      // sample rate
    // 44100 samples of one channel at 2 bytes each.
    QCOMPARE(u32(28), 88200u);      // bytes per second
    QCOMPARE(u16(32), quint16(2));  // block align
    QCOMPARE(u16(34), quint16(16)); // bits
    QCOMPARE(b.mid(36, 4), QByteArray("data"));
    QCOMPARE(u32(40), quint32(2 * samples.size()));
    for (int i = 0; i < samples.size(); ++i)
        QCOMPARE(qFromLittleEndian<qint16>(b.constData() + 44 + 2 * i), samples[i]);
}

void TstMakeSounds::writeFailureLeavesNoFile()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The folder "missing" is never created, so the file cannot be opened for writing.
    const QString path = dir.filePath("missing/t.wav");
    QString error;
    QVERIFY(!writeWav(path, {1, 2, 3}, 44100, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(path));
}

void TstMakeSounds::loudestSampleReachesPeak_data()
{
    QTest::addColumn<double>("peak");
    QTest::addColumn<int>("expected");
    QTest::newRow("full") << 1.0 << 32767;
    // 0.7 * 32767 is 22936.9, so the expected value requires rounding; cutting off the fraction
    // would give 22936.
    QTest::newRow("-3 dB") << 0.7 << 22937;
    QTest::newRow("above full is capped") << 2.0 << 32767;
    QTest::newRow("silent") << 0.0 << 0;
}

void TstMakeSounds::loudestSampleReachesPeak()
{
    QFETCH(double, peak);
    QFETCH(int, expected);
    SoundBuffer buffer;
    Voice v;
    // The same note serves every row, so only the peak passed to toPcm16 can change the result.
    buffer.appendNote({441.0}, 0.1, v, 0.3);
    const QVector<qint16> pcm = buffer.toPcm16(peak);
    int loudest = 0;
    for (qint16 s : pcm)
        loudest = std::max(loudest, std::abs(int(s)));
    QCOMPARE(loudest, expected);
}

QTEST_GUILESS_MAIN(TstMakeSounds)
#include "tst_makesounds.moc"
