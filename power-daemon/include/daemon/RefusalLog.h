#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tavlin {

// One journal line for each refused peer or request, at most `burst` lines in any `window`
// seconds: a client that is refused in a loop must not fill the journal. The lines held back
// are counted and named by the next line that is written.
class RefusalLog {
public:
    using Write = std::function<void(const std::string& line)>;
    using Now = std::function<double()>; // monotonic seconds

    RefusalLog(Write write, Now now, int burst = 10, double window = 10.0)
        : write_(std::move(write)), now_(std::move(now)), burst_(burst), window_(window)
    {
    }

    void refused(std::uint32_t uid, std::int64_t pid, std::string_view reason);

private:
    Write write_;
    Now now_;
    int burst_;
    double window_;
    double windowStart_ = 0;
    int written_ = 0;
    bool started_ = false;
    std::uint64_t heldBack_ = 0;
};

} // namespace tavlin
