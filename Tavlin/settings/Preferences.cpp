#include "Preferences.h"

#include <QDir>
#include <QStandardPaths>

namespace tavlin {

namespace {

const QString closedLidKey = QStringLiteral("session.closedLid");
const QString keepDisplayOnKey = QStringLiteral("session.keepDisplayOn");
const QString lengthKey = QStringLiteral("session.length");
const QString startOnLaunchKey = QStringLiteral("launch.startSession");
const QString showInDockKey = QStringLiteral("appearance.showInDock");
const QString showTimeInMenuBarKey = QStringLiteral("appearance.showTimeInMenuBar");
const QString notifyAutoStopKey = QStringLiteral("notifications.autoStop");
const QString notifyLidReportKey = QStringLiteral("notifications.lidReport");
const QString stopBelowKey = QStringLiteral("battery.stopBelow");
const QString displayBelowKey = QStringLiteral("battery.displayBelow");
const QString stopOnOverheatKey = QStringLiteral("safety.stopOnOverheat");
const QString stopWhenLidOpensKey = QStringLiteral("session.stopWhenLidOpens");
const QString stopOnBatteryKey = QStringLiteral("session.stopOnBattery");

// Registered defaults: what a key that was never written reads as. Never persisted.
const QVariantMap& registeredDefaults()
{
    static const QVariantMap defaults{
        {closedLidKey, true},          {keepDisplayOnKey, false},      {lengthKey, 0},
        {startOnLaunchKey, false},     {showInDockKey, true},          {showTimeInMenuBarKey, true},
        {notifyAutoStopKey, true},     {notifyLidReportKey, false},    {stopBelowKey, 10},
        {displayBelowKey, 0},          {stopOnOverheatKey, true},      {stopWhenLidOpensKey, false},
        {stopOnBatteryKey, false},
    };
    return defaults;
}

} // namespace

Preferences::Preferences(const QString& path, QObject* parent)
    : QObject(parent), settings_(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
    load();
}

Preferences::~Preferences() = default;

Preferences& Preferences::shared()
{
    static Preferences* instance = new Preferences();
    return *instance;
}

QString Preferences::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/tavlin/tavlin.conf");
}

const QStringList& Preferences::allKeys()
{
    static const QStringList keys{
        closedLidKey,       keepDisplayOnKey,  lengthKey,         startOnLaunchKey,  showInDockKey,
        showTimeInMenuBarKey, notifyAutoStopKey, notifyLidReportKey, stopBelowKey,    displayBelowKey,
        stopOnOverheatKey,  stopWhenLidOpensKey, stopOnBatteryKey,
    };
    return keys;
}

const std::vector<int>& Preferences::stopBelowChoices()
{
    static const std::vector<int> choices{0, 5, 10, 15, 20, 25, 30, 40, 50};
    return choices;
}

const std::vector<int>& Preferences::displayBelowChoices()
{
    static const std::vector<int> choices{0, 10, 20, 30, 40, 50};
    return choices;
}

// INI stores text; a value that does not read as the key's kind falls back to the default.
bool Preferences::readBool(const QString& key) const
{
    const QVariant fallback = registeredDefaults().value(key);
    if (!settings_->contains(key))
        return fallback.toBool();
    const QVariant stored = settings_->value(key);
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    const QString text = stored.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("1"))
        return true;
    if (text == QLatin1String("false") || text == QLatin1String("0"))
        return false;
    return fallback.toBool();
}

int Preferences::readInt(const QString& key) const
{
    const QVariant fallback = registeredDefaults().value(key);
    if (!settings_->contains(key))
        return fallback.toInt();
    bool ok = false;
    const int value = settings_->value(key).toString().trimmed().toInt(&ok);
    return ok ? value : fallback.toInt();
}

void Preferences::load()
{
    loading_ = true;
    setClosedLid(readBool(closedLidKey));
    setKeepDisplayOn(readBool(keepDisplayOnKey));
    setLength(SessionLength::fromStoredValue(readInt(lengthKey)));
    setStartOnLaunch(readBool(startOnLaunchKey));
    setShowInDock(readBool(showInDockKey));
    setShowTimeInMenuBar(readBool(showTimeInMenuBarKey));
    setNotifyAutoStop(readBool(notifyAutoStopKey));
    setNotifyLidReport(readBool(notifyLidReportKey));
    setStopBelow(readInt(stopBelowKey));
    setDisplayBelow(readInt(displayBelowKey));
    setStopOnOverheat(readBool(stopOnOverheatKey));
    setStopWhenLidOpens(readBool(stopWhenLidOpensKey));
    setStopOnBattery(readBool(stopOnBatteryKey));
    loading_ = false;
}

void Preferences::write(const QString& key, const QVariant& value)
{
    if (loading_)
        return;
    settings_->setValue(key, value);
    settings_->sync();
}

void Preferences::reset()
{
    for (const QString& key : allKeys())
        settings_->remove(key);
    settings_->sync();
    load();
}

SafetyPolicy Preferences::policy() const
{
    return SafetyPolicy{stopBelow_, displayBelow_, stopOnOverheat_, stopWhenLidOpens_, stopOnBattery_};
}

void Preferences::setClosedLid(bool value) { closedLid_ = value; emit closedLidChanged(value); write(closedLidKey, value); }
void Preferences::setKeepDisplayOn(bool value) { keepDisplayOn_ = value; emit keepDisplayOnChanged(value); write(keepDisplayOnKey, value); }
void Preferences::setLength(SessionLength value) { length_ = value; emit lengthChanged(value.rawValue()); write(lengthKey, value.rawValue()); }
void Preferences::setStartOnLaunch(bool value) { startOnLaunch_ = value; emit startOnLaunchChanged(value); write(startOnLaunchKey, value); }
void Preferences::setShowInDock(bool value) { showInDock_ = value; emit showInDockChanged(value); write(showInDockKey, value); }
void Preferences::setShowTimeInMenuBar(bool value) { showTimeInMenuBar_ = value; emit showTimeInMenuBarChanged(value); write(showTimeInMenuBarKey, value); }
void Preferences::setNotifyAutoStop(bool value) { notifyAutoStop_ = value; emit notifyAutoStopChanged(value); write(notifyAutoStopKey, value); }
void Preferences::setNotifyLidReport(bool value) { notifyLidReport_ = value; emit notifyLidReportChanged(value); write(notifyLidReportKey, value); }
void Preferences::setStopBelow(int value) { stopBelow_ = value; emit stopBelowChanged(value); write(stopBelowKey, value); }
void Preferences::setDisplayBelow(int value) { displayBelow_ = value; emit displayBelowChanged(value); write(displayBelowKey, value); }
void Preferences::setStopOnOverheat(bool value) { stopOnOverheat_ = value; emit stopOnOverheatChanged(value); write(stopOnOverheatKey, value); }
void Preferences::setStopWhenLidOpens(bool value) { stopWhenLidOpens_ = value; emit stopWhenLidOpensChanged(value); write(stopWhenLidOpensKey, value); }
void Preferences::setStopOnBattery(bool value) { stopOnBattery_ = value; emit stopOnBatteryChanged(value); write(stopOnBatteryKey, value); }

void Preferences::setLengthSeconds(int seconds)
{
    // From a picker: only real lengths; anything else is unlimited, as when reading.
    setLength(SessionLength::fromStoredValue(seconds));
}

} // namespace tavlin
