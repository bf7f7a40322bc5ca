#pragma once

namespace tavlin {

// An absolute instant: seconds since 1970-01-01 00:00 UTC, with sub-second precision.
using Date = double;

// Stands in for "long ago" wherever a time must compare earlier than every real one.
inline constexpr Date distantPast = -62135596800.0;

} // namespace tavlin
