#pragma once

#include "Session.h"

#include "core/LidReport.h"
#include "core/PowerReading.h"
#include "core/SessionLength.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace tavlin {

// What the control panel is made from: the engine's published values and the settings it
// shows, copied into one plain value so that every text and condition is a pure function.
struct PanelInput {
    std::optional<Session> session;
    std::optional<double> remaining;
    Date now = 0;
    bool isActive = false;
    bool busy = false;
    bool applyingLid = false;
    bool displayLimited = false;
    bool lidPending = false;
    bool sleepDisabledElsewhere = false;
    IconState iconState = IconState::off;
    std::optional<Problem> problem;
    std::optional<Stop> lastStop;
    std::optional<LidReport> lidReport;
    PowerReading reading;
    bool closedLid = false;
    bool keepDisplayOn = false;
    SessionLength length = SessionLength::unlimited;
    int stopBelow = 0;
    int displayBelow = 0;
    QStringList otherHolders; // who else keeps the machine awake, named in the notice
};

// A notice as the panel shows it.
struct PanelNotice {
    enum class Action {
        none,
        permissions,    // the settings window on Permissions
        battery,        // the settings window on Battery
        restoreAsAdministrator,
        reapplyLid,
        restoreNormalSleep,
    };
    QString kind; // "warning", "error" or "info"
    QString title;
    QString message;
    QString actionTitle; // empty when there is no button
    Action action = Action::none;
    friend bool operator==(const PanelNotice&, const PanelNotice&) = default;
};

namespace PanelTexts {

IconState badgeState(const PanelInput& in);
QString tileDetail(const PanelInput& in);
QString lidDetail(const PanelInput& in);
bool lidWarning(const PanelInput& in);
QString displayDetail(const PanelInput& in);
QString lengthDetail(const PanelInput& in);
std::optional<PanelNotice> notice(const PanelInput& in);
QString lidReportText(const PanelInput& in);   // empty without a report
QString lidReportSymbol(const PanelInput& in); // empty without a report
bool lidReportWarning(const PanelInput& in);
QString batterySymbol(const PowerReading& reading);
QString batteryText(const PowerReading& reading);     // the level, or the text for no battery
QString powerSourceText(const PowerReading& reading); // empty when there is no battery

} // namespace PanelTexts

} // namespace tavlin
