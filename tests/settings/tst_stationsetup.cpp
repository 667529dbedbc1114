#include "settings/stationsetup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

Q_DECLARE_METATYPE(StationSetup)
using Edit = std::function<void(QSettings &)>;
Q_DECLARE_METATYPE(Edit)

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What stands at path, as far as a test can tell without opening a pipe.
QString entryAt(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return "link to " + info.symLinkTarget();
    if (!info.exists())
        return "nothing";
    if (info.isDir())
        return "folder";
    if (!info.isFile())
        return "special";
    return "file of " + QString::number(info.size()) +
           " bytes: " + QString::fromLatin1(readAll(path).left(40).toHex());
}

} // namespace

// The set-up kept between runs, in a settings file of the test's own (never
// the user's): what is saved comes back, a file edited by hand gives only
// what makes sense, and nothing kept means the first start's values.
class TestStationSetup : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString file() const
    {
        return m_dir.filePath(QString::fromLatin1(QTest::currentTestFunction()) +
                              QString::fromLatin1(QTest::currentDataTag()) + ".ini");
    }

    static StationSetup changed()
    {
        StationSetup s = StationSetup::defaults();
        s.port = "ttyUSB1";
        s.boardConnected = true;
        s.checks["chSigBEnable"] = false;
        s.checks["KeyboardCheck"] = true;
        s.checks["FullScreenCheck"] = true;
        s.questionCount = 25;
        s.blinkSpeed = 60;
        s.tickedSets = {"question_a.csv", "/media/usb/question_b.csv"};
        s.untickedSets = {"question_c.csv"};
        s.windowGeometry = QByteArray("\x01\xD9\xD0\xCB\x00\x03", 6);
        s.projectorOn = true;
        s.projectorScreen = "HDMI-1";
        s.schools = {"Gymnázium Ľ. Štúra", "ZŠ \"Pod hájom\"; Trnava", "=1+1"};
        s.classes = {"2.B", "1.A"};
        return s;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Nothing kept: the values of a first start, and no set-up to restore.
    void nothingKept()
    {
        auto store = SetupStore::inFile(file());
        QVERIFY(!store->hasSetup());
        QCOMPARE(store->load(), StationSetup::defaults());
        QVERIFY(!QFile::exists(file()));
    }

    void savedAndLoaded_data()
    {
        QTest::addColumn<bool>("native");
        QTest::newRow("settings file") << false;
        // The system's own store (the registry on Windows), under a name of
        // the test's own; on Linux a file in the test's folder.
        QTest::newRow("system's store") << true;
    }

    // Every value comes back as it was saved, also to the next run's store.
    void savedAndLoaded()
    {
        QFETCH(bool, native);
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
        const QString application =
            QStringLiteral("tst_stationsetup-%1").arg(QCoreApplication::applicationPid());
        const auto open = [&] {
            return native ? std::make_unique<SetupStore>(std::make_unique<QSettings>(
                                QSettings::NativeFormat, QSettings::UserScope,
                                QStringLiteral("BzukTest"), application))
                          : SetupStore::inFile(file());
        };
        const StationSetup setup = changed();
        {
            auto store = open();
            QVERIFY(!store->hasSetup());
            QCOMPARE(store->save(setup), QString());
            QVERIFY(store->hasSetup());
        }
        auto next = open();
        QVERIFY(next->hasSetup());
        const StationSetup loaded = next->load();
        QCOMPARE(loaded.port, setup.port);
        QCOMPARE(loaded.boardConnected, setup.boardConnected);
        QCOMPARE(loaded.checks, setup.checks);
        QCOMPARE(loaded.questionCount, setup.questionCount);
        QCOMPARE(loaded.blinkSpeed, setup.blinkSpeed);
        QCOMPARE(loaded.tickedSets, setup.tickedSets);
        QCOMPARE(loaded.untickedSets, setup.untickedSets);
        QCOMPARE(loaded.windowGeometry, setup.windowGeometry);
        QCOMPARE(loaded.projectorOn, setup.projectorOn);
        QCOMPARE(loaded.projectorScreen, setup.projectorScreen);
        QCOMPARE(loaded.schools, setup.schools);
        QCOMPARE(loaded.classes, setup.classes);
        QVERIFY(loaded == setup);

        QCOMPARE(next->clear(), QString());
        QVERIFY(!next->hasSetup());
        QCOMPARE(open()->load(), StationSetup::defaults());
    }

    // One-entry and empty lists, which the text format stores apart.
    void shortLists()
    {
        StationSetup setup = StationSetup::defaults();
        setup.schools = {"Jediná"};
        setup.tickedSets = {"question_a.csv"};
        QCOMPARE(SetupStore::inFile(file())->save(setup), QString());
        const StationSetup loaded = SetupStore::inFile(file())->load();
        QCOMPARE(loaded.schools, QStringList{"Jediná"});
        QCOMPARE(loaded.tickedSets, QStringList{"question_a.csv"});
        QCOMPARE(loaded.classes, QStringList());
        QCOMPARE(loaded.untickedSets, QStringList());
    }

    // The drop-down lists keep their newest 200 entries, each once, none
    // empty.
    void listsAtTheirLimit()
    {
        StationSetup setup = StationSetup::defaults();
        for (int i = 0; i < 250; ++i)
            setup.schools.append(QStringLiteral("Škola %1").arg(i));
        setup.classes = {"1.A", "", "1.A", "2.B"};
        QCOMPARE(SetupStore::inFile(file())->save(setup), QString());
        const StationSetup loaded = SetupStore::inFile(file())->load();
        QCOMPARE(loaded.schools, setup.schools.mid(0, StationSetup::MaxListEntries));
        QCOMPARE(loaded.classes, (QStringList{"1.A", "2.B"}));
    }

    // A file edited by hand (or by another version): what is out of range or
    // of the wrong kind keeps the first start's value.
    void editedByHand_data()
    {
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<StationSetup>("expected");

        auto with = [](const std::function<void(StationSetup &)> &change) {
            StationSetup s = StationSetup::defaults();
            change(s);
            return s;
        };
        QTest::newRow("questions 0") << Edit([](QSettings &s) { s.setValue("questionCount", 0); })
                                     << StationSetup::defaults();
        QTest::newRow("questions 101")
            << Edit([](QSettings &s) { s.setValue("questionCount", 101); })
            << StationSetup::defaults();
        QTest::newRow("questions as words")
            << Edit([](QSettings &s) { s.setValue("questionCount", "desať"); })
            << StationSetup::defaults();
        QTest::newRow("questions as text")
            << Edit([](QSettings &s) { s.setValue("questionCount", "50"); })
            << with([](StationSetup &s) { s.questionCount = 50; });
        QTest::newRow("blink 5") << Edit([](QSettings &s) { s.setValue("blinkSpeed", 5); })
                                 << StationSetup::defaults();
        QTest::newRow("blink 250") << Edit([](QSettings &s) { s.setValue("blinkSpeed", 250); })
                                   << StationSetup::defaults();
        QTest::newRow("check box maybe")
            << Edit([](QSettings &s) { s.setValue("checks/chSndClick", "možno"); })
            << StationSetup::defaults();
        QTest::newRow("check box off")
            << Edit([](QSettings &s) { s.setValue("checks/chSndClick", "false"); })
            << with([](StationSetup &s) { s.checks["chSndClick"] = false; });
        QTest::newRow("unknown check box")
            << Edit([](QSettings &s) { s.setValue("checks/FormatDiskCheck", true); })
            << StationSetup::defaults();
        QTest::newRow("port as a list") << Edit([](QSettings &s) {
            s.setValue("port", QStringList{"a", "b"});
        }) << StationSetup::defaults();
        QTest::newRow("projector on as a number")
            << Edit([](QSettings &s) { s.setValue("projector/on", 7); })
            << StationSetup::defaults();
        QTest::newRow("geometry as text")
            << Edit([](QSettings &s) { s.setValue("window/geometry", "veľké"); })
            << StationSetup::defaults();
        QTest::newRow("sets with empty names") << Edit([](QSettings &s) {
            s.setValue("questionSets/ticked", QStringList{"", "question_a.csv", ""});
        }) << with([](StationSetup &s) { s.tickedSets = {"question_a.csv"}; });
        // Another version's set-up is not this one's.
        QTest::newRow("another version") << Edit([](QSettings &s) {
            s.setValue("version", 2);
            s.setValue("blinkSpeed", 50);
        }) << StationSetup::defaults();
    }

    void editedByHand()
    {
        QFETCH(Edit, edit);
        QFETCH(StationSetup, expected);
        QCOMPARE(SetupStore::inFile(file())->save(StationSetup::defaults()), QString());
        {
            QSettings raw(file(), QSettings::IniFormat);
            edit(raw);
        }
        QVERIFY(SetupStore::inFile(file())->load() == expected);
    }

    // Entries at the file's name that are no set-up of the station's: the
    // start names each for what it is and starts with the defaults. Links,
    // pipes, folders, files too large or of another version stand as they
    // are, whatever the station saves; a file that is no settings file at
    // all is replaced by the first save. Neither the file nor the lock file
    // beside it is opened while it is a pipe.
    void strangeEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("note");  // what the start says, in part
        QTest::addColumn<bool>("replaced"); // by the first save
#ifndef Q_OS_WIN
        QTest::newRow("pipe") << "fifo"
                              << "je špeciálny súbor" << false;
        QTest::newRow("link to a teacher's file") << "link"
                                                  << "je symbolický odkaz" << false;
        QTest::newRow("dangling link") << "dangling"
                                       << "je symbolický odkaz" << false;
        QTest::newRow("pipe at the lock") << "fifo lock"
                                          << "" << true;
#endif
        QTest::newRow("folder") << "folder"
                                << "je priečinok" << false;
        QTest::newRow("too large") << "large"
                                   << "je väčší ako 1 MiB" << false;
        QTest::newRow("garbage") << "garbage"
                                 << "nie je súbor nastavení stanice" << true;
        QTest::newRow("no settings") << "text"
                                     << "nie je súbor nastavení stanice" << true;
        QTest::newRow("another version") << "version"
                                         << "je z inej verzie stanice" << false;
    }
    void strangeEntries()
    {
        QFETCH(QString, entry);
        QFETCH(QString, note);
        QFETCH(bool, replaced);
        const QString path = file();
        const QString teachers = m_dir.filePath("teachers.txt");
        QFile::remove(teachers);
        QVERIFY(QFile(teachers).open(QIODevice::WriteOnly));
        if (entry == "fifo") {
#ifndef Q_OS_WIN
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
#endif
        } else if (entry == "fifo lock") {
#ifndef Q_OS_WIN
            QCOMPARE(::mkfifo(QFile::encodeName(path + ".lock").constData(), 0600), 0);
#endif
        } else if (entry == "link") {
            QVERIFY(QFile::link(teachers, path));
        } else if (entry == "dangling") {
            QVERIFY(QFile::link(m_dir.filePath("nowhere/teachers.txt"), path));
        } else if (entry == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            if (entry == "large")
                f.write("[General]\nversion=1\n" + QByteArray(2 * 1024 * 1024, '#'));
            else if (entry == "garbage")
                f.write(QByteArray("\x00\xff\xfe[\x01=\x80\n", 9).repeated(50));
            else if (entry == "text")
                f.write("Milá pani učiteľka,\nnezabudnite na súťaž.\n");
            else if (entry == "version")
                f.write("[General]\nversion=2\nblinkSpeed=50\n");
        }
        const QString before = entryAt(path);

        auto store = SetupStore::inFile(path);
        if (note.isEmpty())
            QCOMPARE(store->startNote(), QString());
        else
            QVERIFY2(store->startNote().startsWith("Súbor nastavení " +
                                                   QDir::toNativeSeparators(path) + " " + note),
                     qPrintable(store->startNote()));
        QVERIFY(!store->hasSetup());
        QVERIFY(store->load() == StationSetup::defaults());

        const QString error = store->save(changed());
        if (replaced) {
            QCOMPARE(error, QString());
            QVERIFY(SetupStore::inFile(path)->load() == changed());
        } else {
            QVERIFY2(error.startsWith("nastavenia sa nedajú zapísať do "), qPrintable(error));
            QCOMPARE(entryAt(path), before);
        }
        QCOMPARE(readAll(teachers), QByteArray());
        QVERIFY(!QFile::exists(m_dir.filePath("nowhere")));
        if (entry == "fifo lock")
            QCOMPARE(entryAt(path + ".lock"), QStringLiteral("special"));
    }

    // A place where no file can be made: the save says so and why.
    void cannotBeWritten()
    {
        const QString blocker = m_dir.filePath("not-a-folder");
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        auto store = SetupStore::inFile(blocker + "/settings.ini");
        const QString error = store->save(StationSetup::defaults());
        QVERIFY(error.startsWith(QStringLiteral("nastavenia sa nedajú zapísať do ")));
        QVERIFY(error.contains(QDir::toNativeSeparators(blocker)));
    }

    // The user's own settings, named once for the whole program; looked at
    // only, nothing written.
    void usersOwnPlace()
    {
        const QString place = SetupStore::forUser()->location();
#ifdef Q_OS_WIN
        QCOMPARE(place, QStringLiteral("\\HKEY_CURRENT_USER\\Software\\Bzuk\\BzukII"));
#else
        QVERIFY2(place.endsWith(QStringLiteral("/Bzuk/BzukII.conf")), qPrintable(place));
#endif
    }
};

QTEST_GUILESS_MAIN(TestStationSetup)
#include "tst_stationsetup.moc"
