/*
 * Runs queued work from an event loop by keeping a single deferred source switched on for as long
 * as items wait. Delayed work gets a timer of its own, which only moves it to the back of the
 * queue, so both kinds share one order.
 */
#include "SdEventQueue.h"

#include <cmath>
#include <ctime>

namespace tavlin {

namespace {

// Owned by its timer: onDue deletes it after firing, or asyncAfter does when the timer cannot be
// added.
struct Delayed {
    SdEventQueue* queue;
    std::function<void()> work;
    sd_event_source* source = nullptr;
};

int onDue(sd_event_source*, uint64_t, void* data)
{
    auto* delayed = static_cast<Delayed*>(data);
    delayed->queue->async(std::move(delayed->work));
    sd_event_source_disable_unref(delayed->source);
    delete delayed;
    return 0;
}

} // namespace

SdEventQueue::SdEventQueue(sd_event* event) : event_(event)
{
    if (sd_event_add_defer(event_, &ready_, runNext, this) >= 0)
        sd_event_source_set_enabled(ready_, SD_EVENT_OFF);
}

SdEventQueue::~SdEventQueue()
{
    sd_event_source_disable_unref(ready_);
}

int SdEventQueue::runNext(sd_event_source*, void* data)
{
    auto* queue = static_cast<SdEventQueue*>(data);
    if (queue->items_.empty()) {
        sd_event_source_set_enabled(queue->ready_, SD_EVENT_OFF);
        return 0;
    }
    auto work = std::move(queue->items_.front());
    queue->items_.pop_front();
    // One item per turn of the loop, so that sockets and signals are served in between.
    if (queue->items_.empty())
        sd_event_source_set_enabled(queue->ready_, SD_EVENT_OFF);
    // Called last, with the item already removed and the source already set, so that work which
    // queues more switches the source on again and is not undone here.
    work();
    return 0;
}

void SdEventQueue::async(std::function<void()> work)
{
    if (!ready_)
        return;
    items_.push_back(std::move(work));
    sd_event_source_set_enabled(ready_, SD_EVENT_ON);
}

void SdEventQueue::asyncAfter(double seconds, std::function<void()> work)
{
    auto* delayed = new Delayed{this, std::move(work)};
    // Whole microseconds: 0.25 becomes 250000, and a negative delay is due at once.
    const uint64_t usec = seconds <= 0 ? 0 : static_cast<uint64_t>(std::llround(seconds * 1e6));
    if (sd_event_add_time_relative(event_, &delayed->source, CLOCK_MONOTONIC, usec, 0, onDue, delayed) < 0) {
        delete delayed;
        return;
    }
    sd_event_source_set_enabled(delayed->source, SD_EVENT_ONESHOT);
}

} // namespace tavlin
