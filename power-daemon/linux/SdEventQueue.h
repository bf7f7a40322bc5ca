#pragma once

#include "daemon/Queue.h"

#include <deque>
#include <systemd/sd-event.h>

namespace tavlin {

// The serial queue on one sd-event loop: work runs in the loop's thread, one item at a time,
// strictly in the order it was queued. Delayed work joins the end of the queue when it is due.
class SdEventQueue final : public Queue {
public:
    explicit SdEventQueue(sd_event* event);
    ~SdEventQueue() override;
    SdEventQueue(const SdEventQueue&) = delete;
    SdEventQueue& operator=(const SdEventQueue&) = delete;

    void async(std::function<void()> work) override;
    void asyncAfter(double seconds, std::function<void()> work) override;

private:
    static int runNext(sd_event_source*, void* data);

    sd_event* event_;
    // One source for the whole queue: sd-event orders separate sources by its own rules, not by
    // the time they were added.
    sd_event_source* ready_ = nullptr;
    std::deque<std::function<void()>> items_;
};

} // namespace tavlin
