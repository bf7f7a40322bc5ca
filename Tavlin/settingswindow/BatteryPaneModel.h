/*
 * Declares a model that keeps two fixed lists of picker rows and otherwise holds no state of its
 * own: the thresholds live in the preferences and the reading in the engine. The getters read
 * those two when called, and the notify signals tell bindings when to read again.
 */
#pragma once

#include "PickerItem.h"

#include "Preferences.h"
#include "SessionController.h"
#include "core/PowerReading.h"

#include <QObject>
#include <QVariantList>

namespace tavlin {

// The Battery pane: the two threshold pickers, and the engine's current reading in words. The
// reading follows the engine's published changes; nothing here polls.
class BatteryPaneModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList stopItems READ stopItems CONSTANT)
    Q_PROPERTY(QVariantList displayItems READ displayItems CONSTANT)
    Q_PROPERTY(int stopIndex READ stopIndex WRITE setStopIndex NOTIFY thresholdsChanged)
    Q_PROPERTY(int displayIndex READ displayIndex WRITE setDisplayIndex NOTIFY thresholdsChanged)
    Q_PROPERTY(QString chargeText READ chargeText NOTIFY readingChanged)
    Q_PROPERTY(QString powerText READ powerText NOTIFY readingChanged)
    Q_PROPERTY(QString thermalText READ thermalText NOTIFY readingChanged)

public:
    BatteryPaneModel(Preferences& preferences, SessionController& engine, QObject* parent = nullptr);

    // The static overloads work from a given reading alone, so the wording can be had without a
    // model; the member overloads feed them the engine's current reading.
    static QString chargeText(const PowerReading& reading);
    static QString powerText(const PowerReading& reading);
    static QString thermalText(ThermalLevel level);

    QVariantList stopItems() const { return toVariantList(stop_); }
    QVariantList displayItems() const { return toVariantList(display_); }
    int stopIndex() const;
    int displayIndex() const;
    void setStopIndex(int index);
    void setDisplayIndex(int index);
    QString chargeText() const { return chargeText(engine_.reading()); }
    QString powerText() const { return powerText(engine_.reading()); }
    QString thermalText() const { return thermalText(engine_.reading().thermal); }

signals:
    // Shared by both index properties, so a change of one threshold makes bindings read both
    // again.
    void thresholdsChanged();
    void readingChanged();

private:
    // Held by reference and not owned: both objects must outlive the model's use of them.
    Preferences& preferences_;
    SessionController& engine_;
    // Filled in the constructor and not changed later; an index is a position in this list,
    // separators included.
    PickerItems stop_;
    PickerItems display_;
};

} // namespace tavlin
