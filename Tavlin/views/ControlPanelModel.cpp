#include "ControlPanelModel.h"

#include "support/Await.h"
#include "texts/Texts.h"

namespace tavlin {

ControlPanelModel::ControlPanelModel(SessionController& engine, Preferences& preferences, QObject* parent)
    : QObject(parent), engine_(engine), preferences_(preferences)
{
    connect(&engine_, &SessionController::changed, this, &ControlPanelModel::changed);
    for (auto signal : {&Preferences::closedLidChanged, &Preferences::keepDisplayOnChanged})
        connect(&preferences_, signal, this, &ControlPanelModel::changed);
    for (auto signal : {&Preferences::stopBelowChanged, &Preferences::displayBelowChanged, &Preferences::lengthChanged})
        connect(&preferences_, signal, this, &ControlPanelModel::changed);
}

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
    return in;
}

QStringList ControlPanelModel::lengthTitles() const
{
    QStringList titles;
    for (SessionLength length : SessionLength::allCases())
        titles << Texts::length(length);
    return titles;
}

int ControlPanelModel::lengthIndex() const
{
    const auto& all = SessionLength::allCases();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] == preferences_.length())
            return static_cast<int>(i);
    }
    return 0;
}

void ControlPanelModel::setLengthIndex(int index)
{
    const auto& all = SessionLength::allCases();
    if (index >= 0 && static_cast<std::size_t>(index) < all.size())
        preferences_.setLength(all[static_cast<std::size_t>(index)]);
}

QString ControlPanelModel::noticeKind() const
{
    const auto n = notice();
    return n ? n->kind : QString();
}

QString ControlPanelModel::noticeTitle() const
{
    const auto n = notice();
    return n ? n->title : QString();
}

QString ControlPanelModel::noticeMessage() const
{
    const auto n = notice();
    return n ? n->message : QString();
}

QString ControlPanelModel::noticeAction() const
{
    const auto n = notice();
    return n ? n->actionTitle : QString();
}

void ControlPanelModel::toggle()
{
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
    const auto n = notice();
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
