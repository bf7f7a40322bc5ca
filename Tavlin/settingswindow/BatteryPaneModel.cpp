/*
 * Turns threshold picker rows into preference values and back, and words the engine's reading. A
 * chosen row index is looked up in the stored item list and its value goes to the preferences;
 * their change signal is passed on as thresholdsChanged, and the index getters then look the value
 * up again. The reading is not cached: its texts are built from the engine's current one when
 * asked for.
 */
#include "BatteryPaneModel.h"

#include "Translations.h"
#include "texts/Texts.h"

namespace tavlin {

namespace {

// Gives nothing for an index outside the list or on a separator row, so the setters leave the
// preference as it is; an index of -1 takes this path.
std::optional<int> valueAt(const PickerItems& items, int index)
{
    // The range tests must come first, since the separator test already indexes the list.
    if (index < 0 || index >= static_cast<int>(items.size()) || items[static_cast<std::size_t>(index)].separator)
        return std::nullopt;
    return items[static_cast<std::size_t>(index)].value;
}

} // namespace

BatteryPaneModel::BatteryPaneModel(Preferences& preferences, SessionController& engine, QObject* parent)
    : QObject(parent), preferences_(preferences), engine_(engine),
      stop_(thresholdItems(Preferences::stopBelowChoices())),
      display_(thresholdItems(Preferences::displayBelowChoices()))
{
    connect(&preferences_, &Preferences::stopBelowChanged, this, &BatteryPaneModel::thresholdsChanged);
    connect(&preferences_, &Preferences::displayBelowChanged, this, &BatteryPaneModel::thresholdsChanged);
    connect(&engine_, &SessionController::readingChanged, this, &BatteryPaneModel::readingChanged);
}

QString BatteryPaneModel::chargeText(const PowerReading& reading)
{
    return reading.battery ? Texts::percent(*reading.battery) : QStringLiteral("—");
}

QString BatteryPaneModel::powerText(const PowerReading& reading)
{
    return reading.onBattery ? localized("Від батареї") : localized("Від мережі");
}

QString BatteryPaneModel::thermalText(ThermalLevel level)
{
    switch (level.value()) {
    case ThermalLevel::nominal:
        return localized("Звичайна");
    case ThermalLevel::fair:
        return localized("Трохи підвищена");
    case ThermalLevel::serious:
        return localized("Висока");
    case ThermalLevel::critical:
        break;
    }
    // Critical shares this return with any value the cases do not name, so an unknown level reads
    // as the most severe one.
    return localized("Критична");
}

int BatteryPaneModel::stopIndex() const
{
    return indexOfValue(stop_, preferences_.stopBelow());
}

int BatteryPaneModel::displayIndex() const
{
    return indexOfValue(display_, preferences_.displayBelow());
}

void BatteryPaneModel::setStopIndex(int index)
{
    if (const auto value = valueAt(stop_, index))
        preferences_.setStopBelow(*value);
}

void BatteryPaneModel::setDisplayIndex(int index)
{
    if (const auto value = valueAt(display_, index))
        preferences_.setDisplayBelow(*value);
}

} // namespace tavlin
