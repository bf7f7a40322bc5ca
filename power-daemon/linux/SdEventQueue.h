#pragma once

#include "daemon/Queue.h"

#include <systemd/sd-event.h>

namespace tavlin {

// The serial queue as one sd-event loop: work runs in the loop's thread, one item at a time.
class SdEventQueue final : public Queue {
public:
    explicit SdEventQueue(sd_event* event) : event_(event) {}

    void async(std::function<void()> work) override;
    void asyncAfter(double seconds, std::function<void()> work) override;

private:
    sd_event* event_;
};

} // namespace tavlin
