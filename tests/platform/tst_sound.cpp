#include "platform/sound.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

// The sound layer never fails loudly: a file that is missing or cannot be
// played gives silence, and a new sound replaces the one playing.
class TestSound : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A short mono 8 kHz 16-bit WAV file.
    QString writeWav(const QString &name)
    {
        const int samples = 800;
        QByteArray data(samples * 2, '\0');
        QByteArray wav;
        auto u32 = [&wav](quint32 v) {
            char b[4];
            qToLittleEndian(v, b);
            wav.append(b, 4);
        };
        auto u16 = [&wav](quint16 v) {
            char b[2];
            qToLittleEndian(v, b);
            wav.append(b, 2);
        };
        wav.append("RIFF");
        u32(36 + data.size());
        wav.append("WAVEfmt ");
        u32(16);
        u16(1);
        u16(1);
        u32(8000);
        u32(16000);
        u16(2);
        u16(16);
        wav.append("data");
        u32(data.size());
        wav.append(data);
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(wav);
        return path;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void silentFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing") << "missing.wav";
        QTest::newRow("folder") << "folder.wav";
        QTest::newRow("empty name") << "";
    }
    void silentFiles()
    {
        QFETCH(QString, name);
        QDir(m_dir.path()).mkdir("folder.wav");
        Sound::play(writeWav("before.wav"));
        QVERIFY(!Sound::current().isEmpty());
        // The sound that was playing stops, and nothing takes its place.
        Sound::play(name.isEmpty() ? name : m_dir.filePath(name));
        QCOMPARE(Sound::current(), QString());
    }

    void newSoundReplacesOld()
    {
        const QString first = writeWav("first.wav");
        const QString second = writeWav("second.wav");
        Sound::play(first);
        QCOMPARE(Sound::current(), first);
        Sound::play(second);
        QCOMPARE(Sound::current(), second);
        Sound::play(second);
        QCOMPARE(Sound::current(), second);
    }

    // A file that is not a WAV gives silence without a message box or crash.
    void unplayableFile()
    {
        const QString path = m_dir.filePath("noise.wav");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("this is not a sound");
        file.close();
        Sound::play(path);
        QTest::qWait(50);
        Sound::play(writeWav("after.wav"));
        QVERIFY(Sound::current().endsWith("after.wav"));
    }

    // Sounds in quick succession, while earlier ones still load, must never
    // block the caller.
    void quickSuccession()
    {
        const QString paths[] = {writeWav("q1.wav"), writeWav("q2.wav"), writeWav("q3.wav"),
                                 m_dir.filePath("missing.wav")};
        for (int i = 0; i < 40; ++i) {
            for (const QString &path : paths)
                Sound::play(path);
            QCoreApplication::processEvents();
        }
        QCOMPARE(Sound::current(), QString());
        Sound::play(paths[0]);
        QCOMPARE(Sound::current(), paths[0]);
    }

    void relativeNameUsesCurrentFolder()
    {
        writeWav("click.wav");
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_dir.path()));
        Sound::play("click.wav");
        QDir::setCurrent(before);
        QCOMPARE(Sound::current(), QDir(m_dir.path()).absoluteFilePath("click.wav"));
    }
};

QTEST_MAIN(TestSound)
#include "tst_sound.moc"
