/*
 * Loads settings from an INI store into fields and writes each change back at once. Both
 * directions use the setters: load() calls them with loading_ set, so fields are assigned and
 * signals sent while write() returns early; later calls go on to the file. readBool() and
 * readInt() supply the registered default when a key is missing or its text cannot be read. The
 * functions share loading_ without locking, so one object belongs to one thread.
 */
#include "Preferences.h"

#include <QDir>
#include <QStandardPaths>

namespace tavlin {

namespace {

// A new setting needs its key here, an entry in registeredDefaults() and in allKeys(), and a line
// in load(). Changing a string cuts off values already stored under the old one, and the setting
// falls back to its default.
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
    // A key left out of this map yields an invalid QVariant, which reads as false or 0.
    static const QVariantMap defaults{
        {closedLidKey, true},
        {keepDisplayOnKey, false},
        {lengthKey, 0},
        {startOnLaunchKey, false},
        {showInDockKey, true},
        {showTimeInMenuBarKey, true},
        {notifyAutoStopKey, true},
        {notifyLidReportKey, false},
        {stopBelowKey, 10},
        {displayBelowKey, 0},
        {stopOnOverheatKey, true},
        {stopWhenLidOpensKey, false},
        {stopOnBatteryKey, false},
    };
    return defaults;
}

} // namespace

Preferences::Preferences(const QString& path, QObject* parent)
    : QObject(parent)
    , settings_(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
    load();
}

Preferences::~Preferences() = default;

Preferences& Preferences::shared()
{
    // Created on first use and not deleted, so no destructor runs at exit; write() has already
    // synced each change by then.
    static Preferences* instance = new Preferences();
    return *instance;
}

QString Preferences::defaultPath()
{
    // The generic location leaves the application name out of the path, so the file stays the same
    // whatever name the program sets.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/tavlin/tavlin.conf");
}

const QStringList& Preferences::allKeys()
{
    static const QStringList keys{
        closedLidKey,
        keepDisplayOnKey,
        lengthKey,
        startOnLaunchKey,
        showInDockKey,
        showTimeInMenuBarKey,
        notifyAutoStopKey,
        notifyLidReportKey,
        stopBelowKey,
        displayBelowKey,
        stopOnOverheatKey,
        stopWhenLidOpensKey,
        stopOnBatteryKey,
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
    // A value set in this process can still be a bool, while one parsed from the file is text.
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    // Trimming and lower-casing let "True " pass; "yes" matches neither form and gives the
    // default.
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
    // The whole text must be a number: "12" gives 12, "12%" gives the default. The range is not
    // checked here.
    const int value = settings_->value(key).toString().trimmed().toInt(&ok);
    return ok ? value : fallback.toInt();
}

void Preferences::load()
{
    // On an empty file stopBelow reads as 10, is assigned and announced, and the file stays empty.
    // A slot that calls a setter during this phase is not persisted either.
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
    // Only the listed keys go, so others kept in the same store survive. The removal must precede
    // load(), which would otherwise read the old values back.
    for (const QString& key : allKeys())
        settings_->remove(key);
    settings_->sync();
    load();
}

SafetyPolicy Preferences::policy() const
{
    // The order matters: two ints and then three bools sit side by side, so a swap within either
    // group would still compile.
    return SafetyPolicy{stopBelow_, displayBelow_, stopOnOverheat_, stopWhenLidOpens_, stopOnBattery_};
}

template <typename T> void Preferences::update(T& field, T value, void (Preferences::*changed)(T), const QString& key)
{
    // The field is set first so that directly connected slots already see the new value through
    // the getter; the file follows after they return.
    field = value;
    emit(this->*changed)(value);
    write(key, value);
}

void Preferences::setClosedLid(bool value)
{
    update(closedLid_, value, &Preferences::closedLidChanged, closedLidKey);
}
void Preferences::setKeepDisplayOn(bool value)
{
    update(keepDisplayOn_, value, &Preferences::keepDisplayOnChanged, keepDisplayOnKey);
}
void Preferences::setStartOnLaunch(bool value)
{
    update(startOnLaunch_, value, &Preferences::startOnLaunchChanged, startOnLaunchKey);
}
void Preferences::setShowInDock(bool value)
{
    update(showInDock_, value, &Preferences::showInDockChanged, showInDockKey);
}
void Preferences::setShowTimeInMenuBar(bool value)
{
    update(showTimeInMenuBar_, value, &Preferences::showTimeInMenuBarChanged, showTimeInMenuBarKey);
}
void Preferences::setNotifyAutoStop(bool value)
{
    update(notifyAutoStop_, value, &Preferences::notifyAutoStopChanged, notifyAutoStopKey);
}
void Preferences::setNotifyLidReport(bool value)
{
    update(notifyLidReport_, value, &Preferences::notifyLidReportChanged, notifyLidReportKey);
}
void Preferences::setStopBelow(int value)
{
    update(stopBelow_, value, &Preferences::stopBelowChanged, stopBelowKey);
}
void Preferences::setDisplayBelow(int value)
{
    update(displayBelow_, value, &Preferences::displayBelowChanged, displayBelowKey);
}
void Preferences::setStopOnOverheat(bool value)
{
    update(stopOnOverheat_, value, &Preferences::stopOnOverheatChanged, stopOnOverheatKey);
}
void Preferences::setStopWhenLidOpens(bool value)
{
    update(stopWhenLidOpens_, value, &Preferences::stopWhenLidOpensChanged, stopWhenLidOpensKey);
}
void Preferences::setStopOnBattery(bool value)
{
    update(stopOnBattery_, value, &Preferences::stopOnBatteryChanged, stopOnBatteryKey);
}

// Does not use update(), because the field holds a SessionLength while the signal and the file
// take an int.
void Preferences::setLength(SessionLength value)
{
    // Stored as its raw value in seconds.
    length_ = value;
    emit lengthChanged(value.rawValue());
    write(lengthKey, value.rawValue());
}

void Preferences::setLengthSeconds(int seconds)
{
    // From a picker: only real lengths; anything else is unlimited, as when reading.
    setLength(SessionLength::fromStoredValue(seconds));
}

} // namespace tavlin
