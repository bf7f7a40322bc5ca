/*
 * Fits one window to the heights its panes report and decides when it may first appear. A report
 * goes through a queued call into heights_, under its tab, and fit() applies the selected tab's
 * height, capped by the screen. When show() finds the window hidden and its tab unmeasured, it
 * sets waitingToShow_ and leaves the showing to reveal(), which the measure or the timer calls,
 * whichever comes first.
 */
#include "SettingsWindowController.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cmath>

namespace tavlin {

namespace {

constexpr double fallbackScreenHeight = 900;

} // namespace

SettingsWindowController::SettingsWindowController(Dependencies dependencies, QObject* parent)
    : QObject(parent), deps_(std::move(dependencies))
{
}

SettingsWindowController::~SettingsWindowController()
{
    lifetime_.end();
}

QString SettingsWindowController::title() const
{
    return tavlin::title(tab_);
}

std::optional<double> SettingsWindowController::storedHeight(SettingsTab tab) const
{
    const auto found = heights_.find(tab);
    if (found == heights_.end())
        return std::nullopt;
    return found->second;
}

void SettingsWindowController::show(std::optional<SettingsTab> tab)
{
    if (!window_ && deps_.makeWindow)
        window_ = deps_.makeWindow(*this);
    // Done before the test for waiting, so that a second show() during the wait can still change
    // the tab that will appear.
    if (tab)
        select(*tab);
    if (!window_ || waitingToShow_)
        return;
    if (!window_->visible() && !storedHeight(tab_)) {
        // Hidden until the pane has measured itself, or at the latest after a moment.
        waitingToShow_ = true;
        window_->layout();
        deps_.clock->after(revealDelay, lifetime_.guard([this] { reveal(); }));
        return;
    }
    revealBody();
}

void SettingsWindowController::select(SettingsTab tab)
{
    if (tab == tab_)
        return;
    tab_ = tab;
    emit tabChanged();
    // A hidden window takes its new height when it is shown again.
    fit(window_ && window_->visible());
}

void SettingsWindowController::selectIndex(int index)
{
    if (const auto tab = settingsTab(index))
        select(*tab);
}

void SettingsWindowController::reportHeight(double height, int tab)
{
    const auto which = settingsTab(tab);
    if (!which)
        return;
    // Never inside the layout pass that measured it.
    QMetaObject::invokeMethod(
        this, [this, height, which = *which] { contentHeight(height, which); }, Qt::QueuedConnection);
}

void SettingsWindowController::contentHeight(double height, SettingsTab tab)
{
    const double rounded = std::ceil(height);
    // Put this way round, the test also turns away NaN, for which every comparison is false.
    if (!(rounded > 0))
        return;
    if (storedHeight(tab) == rounded)
        return;
    // Kept for tabs that are not selected too, so that select() can fit the window at once.
    heights_[tab] = rounded;
    if (tab != tab_)
        return;
    if (!waitingToShow_) {
        fit(window_ && window_->visible());
        return;
    }
    // The timer may fire before this queued call runs, or after it; whichever comes second finds
    // waitingToShow_ cleared and does nothing.
    QMetaObject::invokeMethod(this, &SettingsWindowController::reveal, Qt::QueuedConnection);
}

void SettingsWindowController::fit(bool animated)
{
    const auto height = storedHeight(tab_);
    if (!window_ || !height)
        return;
    const double available = window_->availableHeight().value_or(fallbackScreenHeight);
    // With 800 available, a chrome of 90 and a pane of 760, the target is 710.
    const double target = std::min(available - window_->chromeHeight(), *height);
    const double difference = target - window_->contentHeight();
    if (std::abs(difference) <= 0.5)
        return;
    const bool reduce = deps_.reduceMotion && deps_.reduceMotion();
    window_->setContentHeight(target, animated && !reduce);
}

void SettingsWindowController::reveal()
{
    if (!waitingToShow_)
        return;
    revealBody();
}

void SettingsWindowController::revealBody()
{
    waitingToShow_ = false;
    if (!window_->visible()) {
        // The height comes first because centre() works from it, and both come before raise() so
        // that the window appears in its final place. A window already visible stays where the
        // user put it.
        fit(false);
        window_->centre();
    }
    window_->raise();
}

void SettingsWindowController::activated()
{
    if (deps_.becameActive)
        deps_.becameActive();
}

} // namespace tavlin
