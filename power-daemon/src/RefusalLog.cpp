/*
 * Limits how many refusals reach the log in one time window: past the burst they are only counted,
 * and the first line of a later window reports that count and resets it.
 */
#include "daemon/RefusalLog.h"

namespace tavlin {

void RefusalLog::refused(std::uint32_t uid, std::int64_t pid, std::string_view reason)
{
    const double now = now_();
    if (!started_ || now - windowStart_ >= window_) {
        started_ = true;
        windowStart_ = now;
        written_ = 0;
    }
    if (written_ >= burst_) {
        ++heldBack_;
        return;
    }
    ++written_;
    std::string line = "refused uid=" + std::to_string(uid) + " pid=" + std::to_string(pid) + ": ";
    line += reason;
    if (heldBack_ > 0) {
        line += " (" + std::to_string(heldBack_) + " more refusals not logged)";
        heldBack_ = 0;
    }
    write_(line);
}

} // namespace tavlin
