/*
 * Merges each batch of queued udev events into one handler call on the main loop. If any setup
 * step fails, the constructor returns before making the notifier, so active() stays false and the
 * handler is not called.
 */
#include "power/PowerSourceMonitor.h"

#include <QSocketNotifier>

#include <libudev.h>

namespace tavlin {

PowerSourceMonitor::PowerSourceMonitor(std::function<void()> handler, QObject* parent, const char* subsystem)
    : QObject(parent), handler_(std::move(handler))
{
    udev_ = udev_new();
    if (!udev_)
        return;
    monitor_ = udev_monitor_new_from_netlink(udev_, "udev");
    if (!monitor_ || udev_monitor_filter_add_match_subsystem_devtype(monitor_, subsystem, nullptr) < 0
        || udev_monitor_enable_receiving(monitor_) < 0)
        return;
    notifier_ = new QSocketNotifier(udev_monitor_get_fd(monitor_), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &PowerSourceMonitor::drain);
}

PowerSourceMonitor::~PowerSourceMonitor()
{
    // The notifier watches a descriptor the monitor owns, so it goes first; left to QObject's
    // child cleanup, it would outlive the closed descriptor.
    delete notifier_;
    if (monitor_)
        udev_monitor_unref(monitor_);
    if (udev_)
        udev_unref(udev_);
}

void PowerSourceMonitor::drain()
{
    // The events carry nothing we use: the receiver reads what it needs itself.
    bool changed = false;
    while (udev_device* device = udev_monitor_receive_device(monitor_)) {
        udev_device_unref(device);
        changed = true;
    }
    if (changed && handler_)
        handler_();
}

} // namespace tavlin
