#pragma once

#include <functional>
#include <memory>

namespace tavlin {

// The daemon's one serial queue: everything the service owns is touched only from work run here.
class Queue {
public:
    virtual ~Queue() = default;
    virtual void async(std::function<void()> work) = 0;
    virtual void asyncAfter(double seconds, std::function<void()> work) = 0;
};

// Work that can be called off before it runs.
class WorkItem {
public:
    explicit WorkItem(std::function<void()> work) : work_(std::move(work)) {}

    void perform()
    {
        if (!cancelled_)
            work_();
    }
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

private:
    std::function<void()> work_;
    bool cancelled_ = false;
};

} // namespace tavlin
