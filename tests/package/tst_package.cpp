/*
 * Builds the Debian package once, unpacks it once, and lets the tests read either the archive or
 * the unpacked tree. The first slot fills m_deb, m_root and m_home, on which the later slots rely;
 * when it fails, Qt Test runs none of them. Packaging tools and short program calls go through
 * run(), which turns a failed start, a timeout or a crash into an exit code the tests reject. The
 * menu entry test drives its own process instead, because it has to watch the program while it
 * runs.
 */
#include "app/workingfolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

// The Debian package that CPack makes of this build tree: the files it
// installs and its fields, the unpacked program, and Debian's own checks.
class TestPackage : public QObject
{
    Q_OBJECT

private:
    // The defaults describe a failure, so run() can return early with only err filled in and a
    // caller's check for 0 still fails.
    struct Run
    {
        int exitCode = -1;
        QString out;
        QString err;
    };
    // Runs program to its end; exitCode -1 when it could not run or crashed.
    static Run run(const QString &program, const QStringList &arguments,
                   const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                   int timeoutMs = 120000)
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, arguments);
        Run result;
        // False both for a program that never started and for one still running after timeoutMs,
        // so a missing tool ends here too.
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            // Lets the kill take effect, so that no running child is left when process is
            // destroyed on return.
            process.waitForFinished();
            result.err =
                QStringLiteral("%1 did not finish: %2").arg(program, process.errorString());
            return result;
        }
        result.out = QString::fromUtf8(process.readAllStandardOutput());
        result.err = QString::fromUtf8(process.readAllStandardError());
        // After a crash QProcess's exit code has no meaning, so -1 stays; the output is kept for
        // the failure message.
        if (process.exitStatus() == QProcess::NormalExit)
            result.exitCode = process.exitCode();
        return result;
    }
    // An environment with no display of any kind and a home of the test's own.
    QProcessEnvironment bareEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes as well: an inherited "offscreen" would let a program that wants a
        // display pass unnoticed.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("HOME"), m_home);
        // Wayland clients fall back to the socket wayland-0 in this folder when WAYLAND_DISPLAY is
        // unset, so an empty folder is needed to hide a running compositor.
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        // Without it, settings go by default to .config under HOME, which is the test's own
        // folder.
        env.remove(QStringLiteral("XDG_CONFIG_HOME"));
        return env;
    }
    // path is absolute as on an installed system, "/usr/bin/bzukii" for one. Plain joining is
    // needed, since QDir::filePath() returns an absolute path unchanged.
    QString unpacked(const QString &path) const { return m_root + path; }

    // Holds the package, the unpacked tree and the home; all of it goes when the test object is
    // destroyed.
    QTemporaryDir m_dir;
    QTemporaryDir m_runtime;
    QString m_deb;
    QString m_root;
    QString m_home;

private slots:
    void initTestCase();
    void files();
    void fields_data();
    void fields();
    void unpackedProgramAnswers_data();
    void unpackedProgramAnswers();
    void menuEntryStartsInTheUsersBzukFolder();
    void desktopChecks_data();
    void desktopChecks();
    void lintianFindsNoFaults();
};

void TestPackage::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_runtime.isValid());
    QElapsedTimer timer;
    timer.start();
    // -B sends the result to the temporary folder, so the name filter below can find only the
    // package of this run.
    const Run cpack = run(QStringLiteral(BZUK_CPACK),
                          {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                           QStringLiteral(BZUK_CPACK_CONFIG), QStringLiteral("-B"), m_dir.path()});
    QVERIFY2(cpack.exitCode == 0, qPrintable(cpack.out + cpack.err));
    const QStringList debs = QDir(m_dir.path()).entryList({QStringLiteral("bzukii_*.deb")});
    QCOMPARE(debs.size(), 1);
    m_deb = QDir(m_dir.path()).filePath(debs.first());
    qInfo("packed %s in %lld ms", qPrintable(debs.first()), timer.elapsed());

    m_root = m_dir.filePath(QStringLiteral("root"));
    // dpkg-deb -x only extracts: it needs no root rights, runs no maintainer scripts and leaves
    // the system's package database alone.
    const Run unpack = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_root});
    QVERIFY2(unpack.exitCode == 0, qPrintable(unpack.err));
    m_home = m_dir.filePath(QStringLiteral("home"));
    QVERIFY(QDir().mkpath(m_home));
}

// Compares the archive's listing with an exact list, so a file too many fails just as a missing
// one does. Folders are checked for their owner only.
void TestPackage::files()
{
    const Run list = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), m_deb});
    QCOMPARE(list.exitCode, 0);
    QStringList found;
    for (const QString &line : list.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // "-rw-r--r-- root/root 1450 2026-12-14 14:22 ./usr/share/..."
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        // simplified() closes up the padded columns. A name with a space, or a symbolic link with
        // its "-> target", gives more than six fields and fails here.
        QVERIFY2(fields.size() == 6, qPrintable(line));
        QCOMPARE(fields.at(1), QStringLiteral("root/root"));
        if (fields.at(0).startsWith(QLatin1Char('d')))
            continue;
        const QString mode = fields.at(0);
        // Drops the leading dot: "./usr/bin/bzukii" becomes "/usr/bin/bzukii".
        const QString path = fields.at(5).mid(1);
        QCOMPARE(mode, path == "/usr/bin/bzukii" ? QStringLiteral("-rwxr-xr-x")
                                                 : QStringLiteral("-rw-r--r--"));
        found.append(path);
    }
    // The lists are compared position by position, so both are sorted and the order inside the
    // archive does not matter.
    found.sort();

    QStringList expected = {
        "/usr/bin/bzukii",
        "/usr/share/applications/sk.bzuk.bzukii.desktop",
        "/usr/share/metainfo/sk.bzuk.bzukii.metainfo.xml",
        "/usr/share/icons/hicolor/scalable/apps/bzukii.svg",
        "/usr/share/man/man1/bzukii.1.gz",
        "/usr/share/doc/bzukii/README.md",
        "/usr/share/doc/bzukii/changelog.gz",
        "/usr/share/doc/bzukii/copyright",
    };
    // One arg() fills both places of %1: "48" gives "48x48".
    for (const char *size : {"16", "22", "24", "32", "48", "64", "128", "256"})
        expected.append(QStringLiteral("/usr/share/icons/hicolor/%1x%1/apps/bzukii.png")
                            .arg(QLatin1String(size)));
    for (const char *sample :
         {"question_historia.csv", "question_matematika.csv", "question_priroda.csv",
          "question_zemepis.csv", "click.wav", "error.wav", "good.wav", "start.wav", "winner.wav"})
        expected.append(QStringLiteral("/usr/share/bzukii/") + QLatin1String(sample));
    expected.sort();
    QCOMPARE(found, expected);

    // Each icon is of the size its folder says.
    for (const QString &path : expected) {
        const QRegularExpressionMatch size =
            QRegularExpression(QStringLiteral("/(\\d+)x\\d+/apps/bzukii.png$")).match(path);
        // The scalable icon and the other files do not match and are passed over. For
        // ".../48x48/apps/bzukii.png" side is 48; an image that cannot be read has size 0x0 and
        // fails.
        if (size.hasMatch()) {
            const int side = size.captured(1).toInt();
            QCOMPARE(QImage(unpacked(path)).size(), QSize(side, side));
        }
    }
}

void TestPackage::fields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QStringList>("holds"); // each must be in the value
    QTest::newRow("Package") << "Package" << QStringList{"bzukii"};
    QTest::newRow("Version") << "Version" << QStringList{"2.0.0"};
    QTest::newRow("Section") << "Section" << QStringList{"education"};
    QTest::newRow("Maintainer") << "Maintainer" << QStringList{"<", "@", ">"};
    // The line break at the end pins the first part to the end of its line; "Slovak" may stand
    // anywhere in the value.
    QTest::newRow("Description") << "Description"
                                 << QStringList{"quiz game station for school quiz days\n",
                                                "Slovak"};
    // The libraries the program links, found by dpkg-shlibdeps; the Qt
    // libraries bring the xcb platform plugin and the multimedia backends.
    // The fonts and Qt's Slovak texts are only found at run time.
    QTest::newRow("Depends") << "Depends" << QStringList{"libqt6core6",
                                                         "libqt6gui6",
                                                         "libqt6widgets6",
                                                         "libqt6multimedia6",
                                                         "libqt6printsupport6",
                                                         "libqt6serialport6",
                                                         "libqt6svg6",
                                                         "libxtst6",
                                                         "libx11-6",
                                                         "fonts-liberation",
                                                         "qt6-translations-l10n"};
}

void TestPackage::fields()
{
    QFETCH(QString, field);
    QFETCH(QStringList, holds);
    // Asked for a single field, dpkg-deb prints the value without the field's name.
    const Run value = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), m_deb, field});
    QCOMPARE(value.exitCode, 0);
    for (const QString &part : holds)
        QVERIFY2(value.out.contains(part), qPrintable(field + ": " + value.out));
    // The search above would also accept "12.0.0" or "2.0.0-1", so the version is compared whole,
    // without its closing line break.
    if (field == "Version")
        QCOMPARE(value.out.trimmed(), QStringLiteral("2.0.0"));
    // Development packages are for building; a dependency on one would burden every machine that
    // installs the program.
    if (field == "Depends")
        QVERIFY2(!value.out.contains(QStringLiteral("-dev")), qPrintable(value.out));
}

void TestPackage::unpackedProgramAnswers_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QStringList>("holds");
    QTest::newRow("--version") << "--version" << QStringList{"BzukII 2.0.0"};
    QTest::newRow("--help") << "--help"
                            << QStringList{"--user-folder", "--folder <priečinok>", "--version"};
}

// Without a display of any kind, as on a technician's terminal over ssh.
void TestPackage::unpackedProgramAnswers()
{
    QFETCH(QString, option);
    QFETCH(QStringList, holds);
    // A Qt program that finds no usable platform plugin aborts, which run() reports as -1. Code 0
    // thus shows that the option is answered without a window.
    const Run answer =
        run(unpacked(QStringLiteral("/usr/bin/bzukii")), {option}, bareEnvironment());
    QVERIFY2(answer.exitCode == 0, qPrintable(answer.err));
    for (const QString &part : holds)
        QVERIFY2(answer.out.contains(part), qPrintable(answer.out));
}

// The menu entry's command, run from the unpacked package for a new user,
// fills ~/Documents/Bzuk with the samples the package installs.
void TestPackage::menuEntryStartsInTheUsersBzukFolder()
{
    // A desktop entry has the group and key layout of an INI file, so QSettings can read Exec from
    // its "Desktop Entry" group.
    QSettings entry(unpacked(QStringLiteral("/usr/share/applications/sk.bzuk.bzukii.desktop")),
                    QSettings::IniFormat);
    QStringList command =
        entry.value(QStringLiteral("Desktop Entry/Exec")).toString().split(QLatin1Char(' '));
    QCOMPARE(command.value(0), QStringLiteral("bzukii"));
    // The bare name would be looked up in PATH and could start an installed copy. It is checked,
    // then replaced below by the unpacked program's full path; only the arguments are kept.
    command.removeFirst();

    QProcessEnvironment env = bareEnvironment();
    // bareEnvironment() has removed this variable, so it is set afterwards; the window then needs
    // no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // run() would wait for the program's end, but this one is left running until its folder
    // appears.
    QProcess station;
    station.setProcessEnvironment(env);
    station.setWorkingDirectory(m_home);
    station.start(unpacked(QStringLiteral("/usr/bin/bzukii")), command);
    QVERIFY(station.waitForStarted());

    const QDir folder(QDir(m_home).filePath(QStringLiteral("Documents/Bzuk")));
    // The station is killed soon after the marker is seen, so the comparison below relies on the
    // samples being in place by then.
    QTRY_VERIFY_WITH_TIMEOUT(folder.exists(WorkingFolder::markerName()), 30000);
    station.kill();
    // The copies are read only once the process is gone and can no longer write to them.
    station.waitForFinished();

    const QDir samples(unpacked(QStringLiteral("/usr/share/bzukii")));
    const QStringList installed = samples.entryList(QDir::Files, QDir::Name);
    // The same nine samples that files() lists. Without the count, an empty folder would pass the
    // loop with nothing compared.
    QCOMPARE(installed.size(), 9);
    for (const QString &name : installed) {
        QFile copy(folder.filePath(name));
        QFile original(samples.filePath(name));
        QVERIFY2(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly),
                 qPrintable(name));
        QVERIFY2(copy.readAll() == original.readAll(), qPrintable(name));
    }
}

void TestPackage::desktopChecks_data()
{
    QTest::addColumn<QString>("tool");
    // The last argument must be a path inside the package, because desktopChecks() puts the
    // unpacked root before it.
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("menu entry") << "desktop-file-validate"
                                << QStringList{"/usr/share/applications/sk.bzuk.bzukii.desktop"};
    // --no-net keeps the validator from trying the links in the file, so the result does not
    // depend on a network.
    QTest::newRow("metainfo") << "appstreamcli"
                              << QStringList{"validate", "--no-net",
                                             "/usr/share/metainfo/sk.bzuk.bzukii.metainfo.xml"};
}

void TestPackage::desktopChecks()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, arguments);
    arguments.last() = unpacked(arguments.last());
    const Run check = run(tool, arguments);
    QVERIFY2(check.exitCode == 0, qPrintable(check.out + check.err));
    // desktop-file-validate's only remark is its hint that the entry has two
    // main categories, Education and Game, which is meant.
    for (const QString &line : (check.out + check.err).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        QVERIFY2(line.contains(QStringLiteral("hint: value \"Education;Game;\"")) ||
                     tool == "appstreamcli",
                 qPrintable(line));
}

void TestPackage::lintianFindsNoFaults()
{
    QElapsedTimer timer;
    timer.start();
    // --fail-on makes lintian exit with a failure for warnings too, not just for errors.
    const Run lintian = run(QStringLiteral("lintian"),
                            {QStringLiteral("--fail-on"), QStringLiteral("error,warning"), m_deb});
    qInfo("lintian took %lld ms", timer.elapsed());
    QVERIFY2(lintian.exitCode == 0, qPrintable(lintian.out + lintian.err));
    // Checks the printed tags as well as the exit code. MultilineOption lets ^ match at the start
    // of each line; without it only the first line would be looked at.
    QVERIFY2(!lintian.out.contains(QRegularExpression(QStringLiteral("^[EW]: "),
                                                      QRegularExpression::MultilineOption)),
             qPrintable(lintian.out));
}

// Makes a QCoreApplication, so the test itself needs no display; QImage can load the icons without
// a GUI application.
QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
