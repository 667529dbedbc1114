#include "settings/stationsetup.h"

#include <QDir>
#include <QSettings>
#include <QVariant>

#include <optional>

namespace {

// Raised when what is kept changes its meaning; older versions' keys are
// then read no more.
constexpr int FormatVersion = 1;

const QString VersionKey = QStringLiteral("version");
const QString PortKey = QStringLiteral("port");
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
    const QString text = v.toString();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return std::nullopt;
}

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
    return {};
}

// A drop-down list's entries: the newest first, each once, none empty,
// at most the limit.
QStringList entriesOf(const QStringList &list)
{
    QStringList kept;
    for (const QString &entry : list) {
        if (kept.size() >= StationSetup::MaxListEntries)
            break;
        if (!entry.isEmpty() && !kept.contains(entry))
            kept.append(entry);
    }
    return kept;
}

} // namespace

const QString SetupStore::Organisation = QStringLiteral("Bzuk");
const QString SetupStore::Application = QStringLiteral("BzukII");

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

StationSetup StationSetup::defaults()
{
    StationSetup setup;
    setup.checks = defaultChecks();
    return setup;
}

bool operator==(const StationSetup &a, const StationSetup &b)
{
    return a.port == b.port && a.checks == b.checks && a.questionCount == b.questionCount &&
           a.blinkSpeed == b.blinkSpeed && a.timeLimit == b.timeLimit &&
           a.tickedSets == b.tickedSets && a.untickedSets == b.untickedSets &&
           a.windowGeometry == b.windowGeometry && a.projectorOn == b.projectorOn &&
           a.projectorScreen == b.projectorScreen && a.schools == b.schools &&
           a.classes == b.classes;
}

std::unique_ptr<SetupStore> SetupStore::forUser()
{
    return std::make_unique<SetupStore>(std::make_unique<QSettings>(
        QSettings::NativeFormat, QSettings::UserScope, Organisation, Application));
}

std::unique_ptr<SetupStore> SetupStore::inFile(const QString &fileName)
{
    return std::make_unique<SetupStore>(
        std::make_unique<QSettings>(fileName, QSettings::IniFormat));
}

SetupStore::SetupStore(std::unique_ptr<QSettings> settings) : m_settings(std::move(settings))
{
    // The user's own values only: a computer-wide file of the same name
    // would otherwise fill in what the user never set.
    m_settings->setFallbacksEnabled(false);
}

SetupStore::~SetupStore() = default;

bool SetupStore::hasSetup() const
{
    return intOf(m_settings->value(VersionKey), FormatVersion, FormatVersion).has_value();
}

StationSetup SetupStore::load() const
{
    StationSetup setup = StationSetup::defaults();
    if (!hasSetup())
        return setup;
    const QSettings &s = *m_settings;

    setup.port = textOf(s.value(PortKey));
    for (auto it = setup.checks.begin(); it != setup.checks.end(); ++it) {
        if (const auto checked = boolOf(s.value(ChecksGroup + QLatin1Char('/') + it.key())))
            it.value() = *checked;
    }
    // The ranges of "Počet otázok" and of the blink speed.
    setup.questionCount = intOf(s.value(QuestionCountKey), 1, 100).value_or(setup.questionCount);
    setup.blinkSpeed = intOf(s.value(BlinkSpeedKey), 10, 200).value_or(setup.blinkSpeed);
    setup.timeLimit = intOf(s.value(TimeLimitKey), 0, 600).value_or(setup.timeLimit);
    setup.tickedSets = listOf(s.value(TickedKey));
    setup.untickedSets = listOf(s.value(UntickedKey));
    setup.tickedSets.removeAll(QString());
    setup.untickedSets.removeAll(QString());
    const QVariant geometry = s.value(GeometryKey);
    if (geometry.typeId() == QMetaType::QByteArray)
        setup.windowGeometry = geometry.toByteArray();
    setup.projectorOn = boolOf(s.value(ProjectorOnKey)).value_or(false);
    setup.projectorScreen = textOf(s.value(ProjectorScreenKey));
    setup.schools = entriesOf(listOf(s.value(SchoolsKey)));
    setup.classes = entriesOf(listOf(s.value(ClassesKey)));
    return setup;
}

QString SetupStore::save(const StationSetup &setup)
{
    QSettings &s = *m_settings;
    s.setValue(VersionKey, FormatVersion);
    s.setValue(PortKey, setup.port);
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
    m_settings->clear();
    return sync();
}

QString SetupStore::location() const
{
    return QDir::toNativeSeparators(m_settings->fileName());
}

QString SetupStore::sync()
{
    m_settings->sync();
    switch (m_settings->status()) {
    case QSettings::NoError:
        return QString();
    case QSettings::AccessError:
        return QStringLiteral("nastavenia sa nedajú zapísať do %1").arg(location());
    case QSettings::FormatError:
        return QStringLiteral("%1 nemá tvar nastavení a nemení sa").arg(location());
    }
    return QString();
}
