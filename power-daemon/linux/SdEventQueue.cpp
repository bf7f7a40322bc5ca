#include "SdEventQueue.h"

#include <cmath>
#include <ctime>

namespace tavlin {

namespace {

// Each scheduled item owns its source and frees both once it has run.
struct Pending {
    std::function<void()> work;
    sd_event_source* source = nullptr;
};

int runDefer(sd_event_source*, void* data)
{
    auto* pending = static_cast<Pending*>(data);
    auto work = std::move(pending->work);
    sd_event_source_disable_unref(pending->source);
    delete pending;
    work();
    return 0;
}

int runTimer(sd_event_source* source, uint64_t, void* data)
{
    return runDefer(source, data);
}

} // namespace

void SdEventQueue::async(std::function<void()> work)
{
    auto* pending = new Pending{std::move(work)};
    if (sd_event_add_defer(event_, &pending->source, runDefer, pending) < 0) {
        delete pending;
        return;
    }
    sd_event_source_set_enabled(pending->source, SD_EVENT_ONESHOT);
}

void SdEventQueue::asyncAfter(double seconds, std::function<void()> work)
{
    auto* pending = new Pending{std::move(work)};
    const uint64_t usec = seconds <= 0 ? 0 : static_cast<uint64_t>(std::llround(seconds * 1e6));
    if (sd_event_add_time_relative(event_, &pending->source, CLOCK_MONOTONIC, usec, 0, runTimer,
                                   pending) < 0) {
        delete pending;
        return;
    }
    sd_event_source_set_enabled(pending->source, SD_EVENT_ONESHOT);
}

} // namespace tavlin
