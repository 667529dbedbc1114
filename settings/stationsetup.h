#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>

class QSettings;

// The operator's set-up of the station as the next run takes it up again:
// the tools page's choices, the window's place and the lists of schools and
// classes. Every value has the window's own default, which is what a run
// without a remembered set-up, and "Pôvodné nastavenia", start from.
struct StationSetup
{
    // The drop-down lists keep their newest entries, up to this many.
    static constexpr int MaxListEntries = 200;

    QString port; // the port box's text; empty: as the port search leaves it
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

// Where the set-up is kept between runs: the user's own settings, which Qt
// keeps per system (on Linux the file ~/.config/Bzuk/BzukII.conf, on
// Windows the registry key HKEY_CURRENT_USER\Software\Bzuk\BzukII).
// Whatever stands there is taken as the user may have edited it: values of
// the wrong kind or out of range are left out, lists cut to their limit.
class SetupStore
{
public:
    static const QString Organisation; // "Bzuk"
    static const QString Application;  // "BzukII"

    // The running user's settings.
    static std::unique_ptr<SetupStore> forUser();
    // Settings of a file of its own, for tests and tools.
    static std::unique_ptr<SetupStore> inFile(const QString &fileName);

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

private:
    QString sync();

    std::unique_ptr<QSettings> m_settings;
};
