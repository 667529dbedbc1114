/*
 * Turns a StationSetup into QSettings keys and back, and looks after the file those keys live in.
 * On Windows QSettings writes to the registry itself; elsewhere inFile() checks the kept file,
 * loads its bytes into a scratch INI copy and lets QSettings see only that copy. load() then reads
 * each value on its own, falling back to the default for whatever is missing or unfit. save() and
 * clear() change the QSettings and end in sync(), which flushes the copy and has writeFile() put
 * it in the kept file's place. m_note and m_writable, settled while opening, decide what is
 * reported and whether later saves may touch the file.
 */
#include "settings/stationsetup.h"

#include "platform/filesync.h"
#include "platform/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QVariant>

#include <optional>

namespace {

// Raised when what is kept changes its meaning; older versions' keys are
// then read no more.
constexpr int FormatVersion = 1;

// These strings are the stored format itself: with a renamed key, load() finds nothing under the
// new name and takes the default. A slash puts the key into a group.
const QString VersionKey = QStringLiteral("version");
const QString PortKey = QStringLiteral("port");
const QString BoardConnectedKey = QStringLiteral("boardConnected");
const QString ChecksGroup = QStringLiteral("checks");
const QString QuestionCountKey = QStringLiteral("questionCount");
const QString BlinkSpeedKey = QStringLiteral("blinkSpeed");
const QString TimeLimitKey = QStringLiteral("timeLimit");
const QString TickedKey = QStringLiteral("questionSets/ticked");
const QString UntickedKey = QStringLiteral("questionSets/unticked");
const QString GeometryKey = QStringLiteral("window/geometry");
const QString ProjectorOnKey = QStringLiteral("projector/on");
const QString ProjectorScreenKey = QStringLiteral("projector/screen");
const QString SchoolsKey = QStringLiteral("registration/schools");
const QString ClassesKey = QStringLiteral("registration/classes");

// The text formats keep every value as text; the registry may hold numbers.
std::optional<bool> boolOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    // Text covers both sources: a stored number 1 becomes "1" and counts as true, while 2 or "yes"
    // matches neither pair and ends as nullopt, leaving the choice to the caller.
    const QString text = v.toString();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

// Both bounds are inclusive and nothing is clamped: with 1 to 100, "100" gives 100, but "150" and
// "abc" give nullopt, so the caller's default applies rather than the nearest limit.
std::optional<int> intOf(const QVariant &v, int lowest, int highest)
{
    if (!v.isValid())
        return std::nullopt;
    bool ok = false;
    const int value = v.toInt(&ok);
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// An INI value with an unquoted comma is read back as a list; it counts as no text here instead of
// being joined or cut.
QString textOf(const QVariant &v)
{
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

// A list as the text formats give it back: one entry comes as plain text.
QStringList listOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    if (v.typeId() == QMetaType::QString)
        return {v.toString()};
    // A missing key and a value of another kind both end as an empty list.
    return {};
}

// A drop-down list's entries: the newest first, each once, none empty,
// at most the limit.
QStringList entriesOf(const QStringList &list)
{
    QStringList kept;
    for (const QString &entry : list) {
        // The limit counts what was kept, not what was read, so empty entries and repeats use up
        // no place: {"A", "", "A", "B"} gives {"A", "B"}. The first of equal entries wins, which
        // keeps the newest position.
        if (kept.size() >= StationSetup::MaxListEntries)
            break;
        if (!entry.isEmpty() && !kept.contains(entry))
            kept.append(entry);
    }
    return kept;
}

} // namespace

// These two names form the registry key and the path of the settings file, so changing either
// makes the station start without its earlier set-up.
const QString SetupStore::Organisation = QStringLiteral("Bzuk");
const QString SetupStore::Application = QStringLiteral("BzukII");

// The keys of this map are also the list of checks that load() looks for: a name missing here is
// never read back, even if it was saved.
QMap<QString, bool> StationSetup::defaultChecks()
{
    QMap<QString, bool> checks;
    for (const char *name :
         {"chSigAEnable", "chSigBEnable", "chSigCEnable", "chSigDEnable", "chSndAEnable",
          "chSndBEnable", "chSndCEnable", "chSndDEnable", "chSndClick"})
        checks.insert(QLatin1String(name), true);
    for (const char *name : {"KbBlokCheck", "EnumCheck", "KeyboardCheck", "FullScreenCheck",
                             "EmptyDataCheck", "GroupGameCheck"})
        checks.insert(QLatin1String(name), false);
    return checks;
}

// A plain StationSetup has an empty checks map and so differs from this one; load() starts here so
// that every check has a value.
StationSetup StationSetup::defaults()
{
    StationSetup setup;
    setup.checks = defaultChecks();
    return setup;
}

// A new field has to be added here as well as in load() and save(), or two set-ups that differ
// only in it compare equal. The lists compare in order.
bool operator==(const StationSetup &a, const StationSetup &b)
{
    return a.port == b.port && a.boardConnected == b.boardConnected && a.checks == b.checks &&
           a.questionCount == b.questionCount && a.blinkSpeed == b.blinkSpeed &&
           a.timeLimit == b.timeLimit && a.tickedSets == b.tickedSets &&
           a.untickedSets == b.untickedSets && a.windowGeometry == b.windowGeometry &&
           a.projectorOn == b.projectorOn && a.projectorScreen == b.projectorScreen &&
           a.schools == b.schools && a.classes == b.classes;
}

std::unique_ptr<SetupStore> SetupStore::forUser()
{
#ifdef Q_OS_WIN
    return std::make_unique<SetupStore>(std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::UserScope, Organisation, Application));
#else
    // Where Qt's own settings of this user would be, ~/.config or
    // $XDG_CONFIG_HOME, named without letting Qt open it.
    return inFile(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QLatin1Char('/') + Organisation + QLatin1Char('/') + Application +
                  QStringLiteral(".conf"));
#endif
}

std::unique_ptr<SetupStore> SetupStore::inFile(const QString &fileName)
{
    // The default constructor is private, so std::make_unique could not call it.
    std::unique_ptr<SetupStore> store(new SetupStore);
    store->m_file = fileName;
    const QString shown = QDir::toNativeSeparators(fileName);
    const QString leftAlone = QStringLiteral("; stanica ho necháva tak, začína s pôvodnými "
                                             "nastaveniami a v tomto spustení si ich nezapamätá.");
    QByteArray bytes;
    QString reason;
    const SafeFile::Kind kind = SafeFile::kindOf(fileName, &reason);
    if (kind == SafeFile::Kind::OwnFile) {
        QFile file;
        if (SafeFile::openOwn(file, fileName, QIODevice::ReadOnly, reason) !=
            SafeFile::Status::Ok) {
            store->m_note =
                QStringLiteral("Súbor nastavení %1 sa nedá prečítať: %2").arg(shown, reason) +
                leftAlone;
        } else if (file.size() > MaxFileBytes) {
            store->m_note = QStringLiteral("Súbor nastavení %1 je väčší ako %2 MiB")
                                .arg(shown)
                                .arg(MaxFileBytes / (1024 * 1024)) +
                            leftAlone;
        } else {
            bytes = file.read(MaxFileBytes + 1);
            if (file.error() != QFileDevice::NoError)
                store->m_note = QStringLiteral("Súbor nastavení %1 sa nedá prečítať: %2")
                                    .arg(shown, file.errorString()) +
                                leftAlone;
        }
    } else if (kind == SafeFile::Kind::Unknown) {
        store->m_note =
            QStringLiteral("Súbor nastavení %1 sa nedá preskúmať: %2").arg(shown, reason) +
            leftAlone;
    } else if (kind != SafeFile::Kind::Missing) {
        // A missing file passes all these branches without a note: bytes stays empty and the store
        // stays writable, as on a first start.
        store->m_note =
            QStringLiteral("Súbor nastavení %1 %2").arg(shown, SafeFile::describe(kind)) +
            leftAlone;
    }
    // Up to this point a note means the kept file could not be taken, so saving is switched off.
    // Later steps set m_writable themselves, because not every later note forbids writing.
    store->m_writable = store->m_note.isEmpty();

    // Qt's settings on a private copy: the file itself is never opened by
    // anyone but this class.
    store->m_scratch = std::make_unique<QTemporaryDir>();
    const QString copy = store->m_scratch->filePath(QStringLiteral("setup.ini"));
    {
        // The inner block closes the scratch file, and so flushes it, before QSettings opens the
        // same path below.
        QFile scratch(copy);
        if (!store->m_scratch->isValid() || !scratch.open(QIODevice::WriteOnly) ||
            scratch.write(bytes) != bytes.size()) {
            bytes.clear();
            // A note about the user's own file is kept in preference to this one.
            if (store->m_note.isEmpty())
                store->m_note = QStringLiteral("Nastavenia sa nedajú pripraviť: ") +
                                scratch.errorString() + leftAlone;
            store->m_writable = false;
        }
    }
    store->m_settings = std::make_unique<QSettings>(copy, QSettings::IniFormat);
    store->m_settings->setFallbacksEnabled(false);

    // A file that is empty or holds only white space is treated like a missing one: no note, and
    // the first save fills it.
    if (store->m_note.isEmpty() && !bytes.trimmed().isEmpty()) {
        // Text of the station's own keys, or not the station's file at all.
        auto utf8 = QStringDecoder(QStringDecoder::Utf8);
        // Storing the result in a QString makes the decoder run; hasError() below has something to
        // tell only after that.
        const QString text = utf8(bytes);
        const QVariant version = store->m_settings->value(VersionKey);
        // Only the presence of the version key is asked here. A file without it is taken as
        // foreign and may be replaced; one with "version=2" goes on to the hasSetup() branch and
        // is left alone.
        if (utf8.hasError() || text.contains(QChar(0)) ||
            store->m_settings->status() != QSettings::NoError || !version.isValid()) {
            store->m_note = QStringLiteral("Súbor nastavení %1 nie je súbor nastavení stanice; "
                                           "stanica začína s pôvodnými nastaveniami a pri prvej "
                                           "zmene ho nahradí.")
                                .arg(shown);
            // A fresh copy: Qt's settings keep a parse error for good.
            store->m_settings.reset();
            QFile scratch(copy);
            // If the copy can't be emptied, the rejected text would still be in it, so nothing
            // from it may reach the kept file.
            if (!scratch.open(QIODevice::WriteOnly | QIODevice::Truncate))
                store->m_writable = false;
            scratch.close();
            store->m_settings = std::make_unique<QSettings>(copy, QSettings::IniFormat);
            store->m_settings->setFallbacksEnabled(false);
        } else if (!store->hasSetup()) {
            store->m_note =
                QStringLiteral("Súbor nastavení %1 je z inej verzie stanice").arg(shown) +
                leftAlone;
            store->m_writable = false;
        }
    }
    return store;
}

// m_file stays empty on this path, which location() and sync() take as the sign that QSettings
// writes to the final place itself.
SetupStore::SetupStore(std::unique_ptr<QSettings> settings) : m_settings(std::move(settings))
{
    // The user's own values only: a computer-wide file of the same name
    // would otherwise fill in what the user never set.
    m_settings->setFallbacksEnabled(false);
}

// Defined here because the header only declares QSettings and QTemporaryDir, and unique_ptr needs
// the full types to delete them. m_settings is declared after m_scratch and so goes first, while
// the folder of its file still exists.
SetupStore::~SetupStore() = default;

bool SetupStore::hasSetup() const
{
    // With the same number as lowest and highest, only exactly FormatVersion passes, whether
    // stored as a number or as text.
    return intOf(m_settings->value(VersionKey), FormatVersion, FormatVersion).has_value();
}

StationSetup SetupStore::load() const
{
    StationSetup setup = StationSetup::defaults();
    if (!hasSetup())
        return setup;
    const QSettings &s = *m_settings;

    setup.port = textOf(s.value(PortKey));
    setup.boardConnected = boolOf(s.value(BoardConnectedKey)).value_or(false);
    // Only the values of known names are changed; one that is absent or unreadable keeps its
    // default, and unknown names in the store are ignored.
    for (auto it = setup.checks.begin(); it != setup.checks.end(); ++it) {
        if (const auto checked = boolOf(s.value(ChecksGroup + QLatin1Char('/') + it.key())))
            it.value() = *checked;
    }
    // The ranges of "Počet otázok" and of the blink speed.
    setup.questionCount = intOf(s.value(QuestionCountKey), 1, 100).value_or(setup.questionCount);
    // A stored 250 is out of range and gives the default 100, not 200.
    setup.blinkSpeed = intOf(s.value(BlinkSpeedKey), 10, 200).value_or(setup.blinkSpeed);
    // Zero is within the range because it stands for no time limit.
    setup.timeLimit = intOf(s.value(TimeLimitKey), 0, 600).value_or(setup.timeLimit);
    setup.tickedSets = listOf(s.value(TickedKey));
    setup.untickedSets = listOf(s.value(UntickedKey));
    // A key with an empty value comes back from listOf() as a list of one empty string, which
    // names no question set.
    setup.tickedSets.removeAll(QString());
    setup.untickedSets.removeAll(QString());
    const QVariant geometry = s.value(GeometryKey);
    // QSettings restores a saved byte array as that type; plain text typed in by hand is left out,
    // and the geometry stays empty.
    if (geometry.typeId() == QMetaType::QByteArray)
        setup.windowGeometry = geometry.toByteArray();
    setup.projectorOn = boolOf(s.value(ProjectorOnKey)).value_or(false);
    setup.projectorScreen = textOf(s.value(ProjectorScreenKey));
    setup.schools = entriesOf(listOf(s.value(SchoolsKey)));
    setup.classes = entriesOf(listOf(s.value(ClassesKey)));
    return setup;
}

// The values are set in memory before anything is written, so load() on this store returns them
// even when the returned text reports a failure.
QString SetupStore::save(const StationSetup &setup)
{
    QSettings &s = *m_settings;
    s.setValue(VersionKey, FormatVersion);
    s.setValue(PortKey, setup.port);
    s.setValue(BoardConnectedKey, setup.boardConnected);
    // Without this, checks stored earlier but absent from setup.checks would stay in the store.
    s.remove(ChecksGroup);
    for (auto it = setup.checks.cbegin(); it != setup.checks.cend(); ++it)
        s.setValue(ChecksGroup + QLatin1Char('/') + it.key(), it.value());
    s.setValue(QuestionCountKey, setup.questionCount);
    s.setValue(BlinkSpeedKey, setup.blinkSpeed);
    s.setValue(TimeLimitKey, setup.timeLimit);
    s.setValue(TickedKey, setup.tickedSets);
    s.setValue(UntickedKey, setup.untickedSets);
    s.setValue(GeometryKey, setup.windowGeometry);
    s.setValue(ProjectorOnKey, setup.projectorOn);
    s.setValue(ProjectorScreenKey, setup.projectorScreen);
    s.setValue(SchoolsKey, entriesOf(setup.schools));
    s.setValue(ClassesKey, entriesOf(setup.classes));
    return sync();
}

QString SetupStore::clear()
{
    // The version key goes too, so hasSetup() turns false. For a kept file the emptied copy takes
    // its place; the file is not deleted.
    m_settings->clear();
    return sync();
}

QString SetupStore::location() const
{
    // With a kept file, QSettings would name the scratch copy, which means nothing to the user.
    return QDir::toNativeSeparators(m_file.isEmpty() ? m_settings->fileName() : m_file);
}

QString SetupStore::sync()
{
    if (!m_file.isEmpty() && !m_writable)
        return QStringLiteral("nastavenia sa nedajú zapísať do %1: stanica ho necháva tak")
            .arg(location());
    // The flush has to come before writeFile(), which reads the copy from the disk, not from
    // QSettings' memory. The status is asked afterwards so that it covers this write.
    m_settings->sync();
    switch (m_settings->status()) {
    case QSettings::NoError:
        break;
    case QSettings::AccessError:
    case QSettings::FormatError:
        return QStringLiteral("nastavenia sa nedajú zapísať do %1").arg(location());
    }
    return m_file.isEmpty() ? QString() : writeFile();
}

// The private copy, whole, in the file's place: a new file beside it that
// takes its name in one rename, never a write through a link.
QString SetupStore::writeFile()
{
    const QString cannot = QStringLiteral("nastavenia sa nedajú zapísať do %1: ").arg(location());
    QFile copy(m_settings->fileName());
    if (!copy.open(QIODevice::ReadOnly))
        return cannot + copy.errorString();
    const QByteArray bytes = copy.readAll();
    QString reason;
    // Looked at again on every save, since what stands under that name may have changed since the
    // start. A missing file is fine and gets created.
    const SafeFile::Kind kind = SafeFile::kindOf(m_file, &reason);
    if (kind != SafeFile::Kind::Missing && kind != SafeFile::Kind::OwnFile)
        return cannot + (kind == SafeFile::Kind::Unknown ? reason : SafeFile::describe(kind));
    const QString folder = QFileInfo(m_file).absolutePath();
    // Succeeds as well when the folder is already there; on a first save it may not be.
    if (!QDir().mkpath(folder))
        return cannot + QStringLiteral("priečinok %1 sa nedá vytvoriť")
                            .arg(QDir::toNativeSeparators(folder));
    QString temp;
    bool created = false;
    if (SafeFile::writeTemp(m_file, bytes, temp, reason, created) != SafeFile::Status::Ok)
        return cannot + reason;
    if (SafeFile::renameOver(temp, m_file, reason) != SafeFile::Status::Ok) {
        // The error of the clean-up goes into a string of its own, so the message still gives the
        // reason the rename failed.
        QString ignored;
        SafeFile::remove(temp, ignored);
        return cannot + reason;
    }
    // The rename is already done here, so an error from this step is returned with the new file in
    // place, unlike the returns above.
    if (!FileSync::folder(folder, &reason))
        return cannot + reason;
    return QString();
}
