#pragma once

#include "core/PowerReading.h"

namespace tavlin {

// One fresh snapshot of the power state.
class PowerReader {
public:
    virtual ~PowerReader() = default;
    virtual PowerReading read() = 0;
};

} // namespace tavlin
