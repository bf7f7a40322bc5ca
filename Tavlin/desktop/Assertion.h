#pragma once

#include <optional>
#include <string>

namespace tavlin {

// Why an assertion could not be taken: domain "Tavlin.Assertion" and a code from the system.
struct AssertionError {
    std::string domain = "Tavlin.Assertion";
    int code = 0;
    friend bool operator==(const AssertionError&, const AssertionError&) = default;
};

// One idle-sleep assertion of the engine: held or not.
class Assertion {
public:
    virtual ~Assertion() = default;
    // Takes the assertion unless it is held; an error when the system refused it.
    virtual std::optional<AssertionError> hold() = 0;
    // Takes or releases it; whether it is held afterwards.
    virtual bool set(bool on) = 0;
    virtual bool isHeld() const = 0;
};

} // namespace tavlin
