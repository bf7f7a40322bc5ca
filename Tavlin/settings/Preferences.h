/*
 * Holds settings in memory in front of a QSettings store, so getters return plain fields without
 * touching the file. The fields are filled in the constructor and again in reset(); a change made
 * directly in the store or by another process does not reach them in between. Setters pass a value
 * to its field, then to the listeners, then to the file.
 */
#pragma once

#include "core/SafetyPolicy.h"
#include "core/SessionLength.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace tavlin {

// The user's thirteen settings, each a property backed by one key of an INI file. Writing a
// property persists it at once; reading never writes.
class Preferences : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool closedLid READ closedLid WRITE setClosedLid NOTIFY closedLidChanged)
    Q_PROPERTY(bool keepDisplayOn READ keepDisplayOn WRITE setKeepDisplayOn NOTIFY keepDisplayOnChanged)
    Q_PROPERTY(int length READ lengthSeconds WRITE setLengthSeconds NOTIFY lengthChanged)
    Q_PROPERTY(bool startOnLaunch READ startOnLaunch WRITE setStartOnLaunch NOTIFY startOnLaunchChanged)
    Q_PROPERTY(bool showInDock READ showInDock WRITE setShowInDock NOTIFY showInDockChanged)
    Q_PROPERTY(bool showTimeInMenuBar READ showTimeInMenuBar WRITE setShowTimeInMenuBar NOTIFY showTimeInMenuBarChanged)
    Q_PROPERTY(bool notifyAutoStop READ notifyAutoStop WRITE setNotifyAutoStop NOTIFY notifyAutoStopChanged)
    Q_PROPERTY(bool notifyLidReport READ notifyLidReport WRITE setNotifyLidReport NOTIFY notifyLidReportChanged)
    Q_PROPERTY(int stopBelow READ stopBelow WRITE setStopBelow NOTIFY stopBelowChanged)
    Q_PROPERTY(int displayBelow READ displayBelow WRITE setDisplayBelow NOTIFY displayBelowChanged)
    Q_PROPERTY(bool stopOnOverheat READ stopOnOverheat WRITE setStopOnOverheat NOTIFY stopOnOverheatChanged)
    Q_PROPERTY(bool stopWhenLidOpens READ stopWhenLidOpens WRITE setStopWhenLidOpens NOTIFY stopWhenLidOpensChanged)
    Q_PROPERTY(bool stopOnBattery READ stopOnBattery WRITE setStopOnBattery NOTIFY stopOnBatteryChanged)

public:
    // The settings file: $XDG_CONFIG_HOME/tavlin/tavlin.conf unless a path is given.
    explicit Preferences(const QString& path = defaultPath(), QObject* parent = nullptr);
    ~Preferences() override;

    // One instance for the whole process; the caller gets a reference and must not delete it.
    // Separate objects can still be made with their own path, as the constructor is public.
    static Preferences& shared();
    static QString defaultPath();
    // Defines what reset() clears; a key missing from it would keep its stored value.
    static const QStringList& allKeys();
    // Values on offer, in rising order. setStopBelow() takes other numbers too, so a value from
    // the file need not be in the list.
    static const std::vector<int>& stopBelowChoices();
    static const std::vector<int>& displayBelowChoices();

    bool closedLid() const { return closedLid_; }
    bool keepDisplayOn() const { return keepDisplayOn_; }
    SessionLength length() const { return length_; }
    // Serves the int property length, so bindings see seconds instead of the SessionLength type.
    int lengthSeconds() const { return length_.rawValue(); }
    bool startOnLaunch() const { return startOnLaunch_; }
    bool showInDock() const { return showInDock_; }
    bool showTimeInMenuBar() const { return showTimeInMenuBar_; }
    bool notifyAutoStop() const { return notifyAutoStop_; }
    bool notifyLidReport() const { return notifyLidReport_; }
    int stopBelow() const { return stopBelow_; }
    int displayBelow() const { return displayBelow_; }
    bool stopOnOverheat() const { return stopOnOverheat_; }
    bool stopWhenLidOpens() const { return stopWhenLidOpens_; }
    bool stopOnBattery() const { return stopOnBattery_; }

    // Every setter announces and writes, also when the value is unchanged.
    void setClosedLid(bool value);
    void setKeepDisplayOn(bool value);
    // Takes the value as it is, whereas setLengthSeconds() first maps a raw number through
    // SessionLength::fromStoredValue().
    void setLength(SessionLength value);
    void setLengthSeconds(int seconds);
    void setStartOnLaunch(bool value);
    void setShowInDock(bool value);
    void setShowTimeInMenuBar(bool value);
    void setNotifyAutoStop(bool value);
    void setNotifyLidReport(bool value);
    void setStopBelow(int value);
    void setDisplayBelow(int value);
    void setStopOnOverheat(bool value);
    void setStopWhenLidOpens(bool value);
    void setStopOnBattery(bool value);

    SafetyPolicy policy() const;
    // Removes every key and reads the registered defaults back.
    Q_INVOKABLE void reset();

    // The store itself, for the few settings that live beside these (the interface language).
    QSettings& store() { return *settings_; }

signals:
    // These signals also fire for unchanged values, and reset() sends all thirteen. A slot that
    // calls the same setter must compare first, or the two would call each other without end.
    void closedLidChanged(bool value);
    void keepDisplayOnChanged(bool value);
    void lengthChanged(int seconds);
    void startOnLaunchChanged(bool value);
    void showInDockChanged(bool value);
    void showTimeInMenuBarChanged(bool value);
    void notifyAutoStopChanged(bool value);
    void notifyLidReportChanged(bool value);
    void stopBelowChanged(int value);
    void displayBelowChanged(int value);
    void stopOnOverheatChanged(bool value);
    void stopWhenLidOpensChanged(bool value);
    void stopOnBatteryChanged(bool value);

private:
    void load();
    // Assigns, announces (also an unchanged value) and writes unless loading.
    template<typename T>
    void update(T& field, T value, void (Preferences::*changed)(T), const QString& key);
    // Syncs at once instead of waiting for QSettings' own delayed saving.
    void write(const QString& key, const QVariant& value);
    bool readBool(const QString& key) const;
    int readInt(const QString& key) const;

    // Owned here; a reference from store() ends with this object.
    std::unique_ptr<QSettings> settings_;
    // True only while load() runs; write() then returns early, which keeps defaults out of the
    // file.
    bool loading_ = false;
    // These initial values repeat registeredDefaults(), but load() overwrites them in the
    // constructor, so the map decides what a user gets.
    bool closedLid_ = true;
    bool keepDisplayOn_ = false;
    SessionLength length_ = SessionLength::unlimited;
    bool startOnLaunch_ = false;
    bool showInDock_ = true;
    bool showTimeInMenuBar_ = true;
    bool notifyAutoStop_ = true;
    bool notifyLidReport_ = false;
    int stopBelow_ = 10;
    int displayBelow_ = 0;
    bool stopOnOverheat_ = true;
    bool stopWhenLidOpens_ = false;
    bool stopOnBattery_ = false;
};

} // namespace tavlin
