#pragma once

#include "daemon/Queue.h"

#include <functional>
#include <map>
#include <utility>

namespace tavlin::testing {

// A serial queue in virtual time: work runs only when the test advances the clock.
class VirtualQueue final : public Queue {
public:
    void async(std::function<void()> work) override { asyncAfter(0, std::move(work)); }
    void asyncAfter(double seconds, std::function<void()> work) override
    {
        pending_.emplace(std::pair{now_ + seconds, sequence_++}, std::move(work));
    }

    // Runs everything due up to now + seconds, in time order, then sets the clock there.
    void advance(double seconds)
    {
        const double until = now_ + seconds;
        while (!pending_.empty() && pending_.begin()->first.first <= until) {
            auto item = pending_.extract(pending_.begin());
            now_ = item.key().first;
            item.mapped()();
        }
        now_ = until;
    }
    void drain() { advance(0); }
    double now() const { return now_; }

private:
    double now_ = 0;
    unsigned long sequence_ = 0;
    std::multimap<std::pair<double, unsigned long>, std::function<void()>> pending_;
};

} // namespace tavlin::testing
