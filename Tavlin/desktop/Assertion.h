#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <string>

namespace tavlin {

// Why an assertion could not be taken: domain "Tavlin.Assertion" and a code from the system.
struct AssertionError {
    std::string domain = "Tavlin.Assertion";
    int code = 0;
    friend bool operator==(const AssertionError&, const AssertionError&) = default;
};

// One idle-sleep assertion of the engine: held or not. Taking one asks other processes, so
// nothing here waits on the main thread.
class Assertion {
public:
    virtual ~Assertion() = default;
    // Takes the assertion unless it is held. Answers as soon as it is held, or with an error
    // once every attempt has ended (each has a time-out) without taking it.
    virtual QCoro::Task<std::optional<AssertionError>> hold() = 0;
    // Wants it taken or released, without waiting: asks again for what is missing and has no
    // request under way, or lets it go. Whether it is held now.
    virtual bool set(bool on) = 0;
    virtual bool isHeld() const = 0;
    // Called on the main thread when the held state changed without a call of ours: a late
    // answer came in.
    virtual void setOnChanged(std::function<void()> callback) = 0;
};

} // namespace tavlin
