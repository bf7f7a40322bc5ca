/*
 * Gathers the state of the engine and the preferences into one cached set of values for the panel.
 * A change runs invalidate(), which drops the cache, and the next getter rebuilds it through
 * values() and input(). While the panel is hidden a change is only noted, and setShown() reports
 * it later. The user's actions go the other way, to the preferences, the engine or the
 * settingsRequested signal.
 */
#include "ControlPanelModel.h"

#include "support/Await.h"
#include "texts/Texts.h"

namespace tavlin {

ControlPanelModel::ControlPanelModel(SessionController& engine, Preferences& preferences, QObject* parent)
    : QObject(parent), engine_(engine), preferences_(preferences)
{
    // The titles follow the order of allCases(), which lengthIndex() and setLengthIndex() also
    // count by. They are made once and not renewed by invalidate().
    for (SessionLength length : SessionLength::allCases())
        lengthTitles_ << Texts::length(length);
    connect(&engine_, &SessionController::changed, this, &ControlPanelModel::invalidate);
    // `auto` needs one common type for a braced list, so a signal with a different signature
    // cannot join it and needs a connection of its own.
    for (auto signal : {&Preferences::closedLidChanged, &Preferences::keepDisplayOnChanged})
        connect(&preferences_, signal, this, &ControlPanelModel::invalidate);
    for (auto signal : {&Preferences::stopBelowChanged, &Preferences::displayBelowChanged, &Preferences::lengthChanged})
        connect(&preferences_, signal, this, &ControlPanelModel::invalidate);
}

ControlPanelModel::ControlPanelModel(SessionController& engine, Preferences& preferences, Actions actions, QObject* parent)
    : ControlPanelModel(engine, preferences, parent)
{
    connect(this, &ControlPanelModel::settingsRequested, this, [actions = std::move(actions)](const QString& tab) {
        // Any tab other than "battery" leads to the permissions callback; a callback that was left
        // empty is skipped.
        const auto& open = tab == QLatin1String("battery") ? actions.openBattery : actions.openPermissions;
        if (open)
            open();
    });
}

void ControlPanelModel::setOtherHolders(QStringList names)
{
    if (names == otherHolders_)
        return;
    otherHolders_ = std::move(names);
    invalidate();
}

void ControlPanelModel::invalidate()
{
    // The cache goes even while hidden, so a getter called then still reads fresh values. It must
    // also go before changed(), whose slots read the getters at once.
    values_.reset();
    if (!shown_) {
        missed_ = true;
        return;
    }
    emit changed();
}

void ControlPanelModel::setShown(bool shown)
{
    shown_ = shown;
    // The flag is cleared only on showing, as the test stops early when hidden. Three changes
    // while hidden thus give one signal.
    if (shown_ && std::exchange(missed_, false))
        emit changed();
}

const ControlPanelModel::Values& ControlPanelModel::values() const
{
    // `input` is filled first because every text is derived from it. The returned reference holds
    // only until the next invalidate().
    if (!values_) {
        Values v;
        v.input = input();
        v.tileDetail = PanelTexts::tileDetail(v.input);
        v.lidDetail = PanelTexts::lidDetail(v.input);
        v.displayDetail = PanelTexts::displayDetail(v.input);
        v.lengthDetail = PanelTexts::lengthDetail(v.input);
        v.notice = PanelTexts::notice(v.input);
        v.lidReport = PanelTexts::lidReportText(v.input);
        v.batteryText = PanelTexts::batteryText(v.input.reading);
        values_ = std::move(v);
    }
    return *values_;
}

// Reads the engine and the preferences directly on each call, past the cache; the getters go
// through values() so that they agree with one another.
PanelInput ControlPanelModel::input() const
{
    PanelInput in;
    in.session = engine_.session();
    in.remaining = engine_.remaining();
    in.now = engine_.now();
    in.isActive = engine_.isActive();
    in.busy = engine_.busy();
    in.applyingLid = engine_.applyingLid();
    in.displayLimited = engine_.displayLimited();
    in.lidPending = engine_.lidPending();
    in.sleepDisabledElsewhere = engine_.sleepDisabledElsewhere();
    in.iconState = engine_.iconState();
    in.problem = engine_.problem();
    in.lastStop = engine_.lastStop();
    in.lidReport = engine_.lidReport();
    in.reading = engine_.reading();
    in.closedLid = preferences_.closedLid();
    in.keepDisplayOn = preferences_.keepDisplayOn();
    in.length = preferences_.length();
    in.stopBelow = preferences_.stopBelow();
    in.displayBelow = preferences_.displayBelow();
    in.otherHolders = otherHolders_;
    return in;
}

int ControlPanelModel::lengthIndex() const
{
    const auto& all = SessionLength::allCases();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] == values().input.length)
            return static_cast<int>(i);
    }
    // A length that is not among the cases shows as the first one.
    return 0;
}

void ControlPanelModel::setLengthIndex(int index)
{
    const auto& all = SessionLength::allCases();
    // An index out of range, such as -1 for no selection, leaves the preference as it is.
    if (index >= 0 && static_cast<std::size_t>(index) < all.size())
        preferences_.setLength(all[static_cast<std::size_t>(index)]);
}

void ControlPanelModel::toggle()
{
    // A toggle that comes while the engine is busy is dropped, not queued.
    if (!engine_.busy())
        engine_.toggle();
}

void ControlPanelModel::setClosedLid(bool on)
{
    preferences_.setClosedLid(on);
}

void ControlPanelModel::setKeepDisplayOn(bool on)
{
    preferences_.setKeepDisplayOn(on);
}

void ControlPanelModel::performNoticeAction()
{
    // A copy, not a reference: the actions below can lead to invalidate(), which destroys the
    // cached notice.
    const auto n = values().notice;
    if (!n)
        return;
    using Action = PanelNotice::Action;
    switch (n->action) {
    case Action::none:
        break;
    case Action::permissions:
        emit settingsRequested(QStringLiteral("permissions"));
        break;
    case Action::battery:
        emit settingsRequested(QStringLiteral("battery"));
        break;
    case Action::restoreAsAdministrator:
        detach(engine_.restoreAsAdministrator());
        break;
    case Action::reapplyLid:
        engine_.reapplyLid();
        break;
    case Action::restoreNormalSleep:
        detach(engine_.restoreNormalSleep());
        break;
    }
}

} // namespace tavlin
