#pragma once

#include <qcoro/qcorotask.h>

#include <functional>

namespace tavlin {

// The application's side of the daemon: switches system sleep off (true) or back on (false).
class SleepService {
public:
    virtual ~SleepService() = default;
    // Answers exactly once: true when the daemon switched as asked; false on refusal, error or
    // after the time-out.
    virtual QCoro::Task<bool> setSleepDisabled(bool disabled) = 0;
    // The daemon holds sleep off for us and the connection has not been interrupted.
    virtual bool holding() const = 0;
    // Called once when a connection that held sleep off breaks.
    virtual void setOnInterrupted(std::function<void()> callback) = 0;
};

} // namespace tavlin
