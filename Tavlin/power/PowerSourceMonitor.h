#pragma once

#include <QObject>

#include <functional>
#include <memory>

struct udev;
struct udev_monitor;
class QSocketNotifier;

namespace tavlin {

// Calls its handler on every change of a power supply (adapter plugged, battery level), from
// a udev monitor watched by the main loop. Where there is no udev it stays silent. The same
// watch on the "thermal" subsystem reports the zones' trip events.
class PowerSourceMonitor final : public QObject {
    Q_OBJECT

public:
    explicit PowerSourceMonitor(std::function<void()> handler, QObject* parent = nullptr,
                                const char* subsystem = "power_supply");
    ~PowerSourceMonitor() override;

    bool active() const { return notifier_ != nullptr; }

private:
    void drain();

    std::function<void()> handler_;
    udev* udev_ = nullptr;
    udev_monitor* monitor_ = nullptr;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace tavlin
