#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class QSettings;
class QTemporaryDir;

// The operator's set-up of the station as the next run takes it up again:
// the tools page's choices, the window's place and the lists of schools and
// classes. Every value has the window's own default, which is what a run
// without a remembered set-up, and "Pôvodné nastavenia", start from.
struct StationSetup
{
    // The drop-down lists keep their newest entries, up to this many.
    static constexpr int MaxListEntries = 200;

    QString port; // the port box's text; empty: as the port search leaves it
    // The board was connected on that port: the next start connects it
    // again when the port is there.
    bool boardConnected = false;
    // The tools page's check boxes by their names, checked or not.
    QMap<QString, bool> checks;
    int questionCount = 10;
    int blinkSpeed = 100;
    int timeLimit = 0; // seconds of a group game's question; 0: none
    // Question sets by the file name they were loaded from: a set whose
    // name is in neither list keeps the tick that loading gave it.
    QStringList tickedSets;
    QStringList untickedSets;
    QByteArray windowGeometry; // QWidget::saveGeometry; empty: the design's place
    bool projectorOn = false;
    QString projectorScreen; // the screen's name
    QStringList schools;     // top entry first
    QStringList classes;

    // The check boxes of the tools page with their defaults.
    static QMap<QString, bool> defaultChecks();
    // Everything as on a first start.
    static StationSetup defaults();

    friend bool operator==(const StationSetup &a, const StationSetup &b);
    friend bool operator!=(const StationSetup &a, const StationSetup &b) { return !(a == b); }
};

// Where the set-up is kept between runs: the user's own settings (on Linux
// the file ~/.config/Bzuk/BzukII.conf, on Windows the registry key
// HKEY_CURRENT_USER\Software\Bzuk\BzukII). Whatever stands there is taken
// as the user may have edited it: values of the wrong kind or out of range
// are left out, lists cut to their limit.
//
// A settings file is read only when it is a regular file of the user's and
// not larger than MaxFileBytes: a link, a pipe, a device, a folder or
// another user's file stands as it is, and so does one that cannot be read
// or comes from another version of the station; the station then starts
// with its defaults and remembers nothing in that run. A file that is none
// of the station's (garbage) is replaced at the first change. Qt's settings
// work on a private copy, which every save puts in the file's place in one
// rename, so no lock file is needed beside it.
class SetupStore
{
public:
    static const QString Organisation; // "Bzuk"
    static const QString Application;  // "BzukII"

    static constexpr qint64 MaxFileBytes = 1024 * 1024;

    // The running user's settings.
    static std::unique_ptr<SetupStore> forUser();
    // Settings of a file of its own, for tests and tools.
    static std::unique_ptr<SetupStore> inFile(const QString &fileName);

    // Settings kept by QSettings itself (the registry).
    explicit SetupStore(std::unique_ptr<QSettings> settings);
    ~SetupStore();
    SetupStore(const SetupStore &) = delete;
    SetupStore &operator=(const SetupStore &) = delete;

    // Whether a set-up has been saved here.
    bool hasSetup() const;
    StationSetup load() const;
    // Replaces what is kept with setup and writes it out; returns why it
    // could not be written, or an empty string.
    QString save(const StationSetup &setup);
    // Forgets the set-up; the next start is a first start again.
    QString clear();

    // Where the settings are: a file name or a registry path.
    QString location() const;

    // What the start says about a kept file it could not take: what it is
    // and what the station does with it. Empty when all is well.
    QString startNote() const { return m_note; }

private:
    SetupStore() = default;
    QString sync();
    QString writeFile();

    std::unique_ptr<QTemporaryDir> m_scratch; // the private copy's folder
    std::unique_ptr<QSettings> m_settings;
    QString m_file; // the kept file; empty when m_settings keeps them itself
    bool m_writable = true;
    QString m_note;
};
