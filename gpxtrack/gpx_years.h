// The times that GPX's four-digit years can hold: a text reader skips a
// point whose time lies outside them.
#pragma once

#include <cstdint>

namespace gpxtrack {

// In seconds since 1970.
inline constexpr std::int64_t earliest_second = -62135596800;  // 0001-01-01 00:00:00 UTC
inline constexpr std::int64_t latest_second = 253402300799;    // 9999-12-31 23:59:59 UTC

constexpr bool within_gpx_years(std::int64_t seconds) { return seconds >= earliest_second && seconds <= latest_second; }

}  // namespace gpxtrack
