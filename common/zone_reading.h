// A time zone as gpxtrack's --time-zone and the settings of a PCX5 file
// give it, in the shape stamp_shapes.h names (zone_shape).
#pragma once

#include <cstdint>
#include <string_view>

namespace track {

// "+HH:MM" or "-HH:MM" up to 24:00 as seconds east of UTC; false for any other text.
bool read_zone(std::string_view text, std::int64_t& seconds);

}  // namespace track
