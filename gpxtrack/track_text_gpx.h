// Track text to GPX: the suite's fixed-column reading of the points, the
// datum from the Datum line, the times from the zone the user names.
#pragma once

#include <string_view>

#include "text_reading.h"

namespace gpxtrack {

// "WP,D,NAME,...": a waypoint line of track text.
inline constexpr std::string_view waypoint_prefix = "WP,";
bool is_waypoint_line(std::string_view line);

// Reads the input behind the Datum line, which is line 1, to its end; a
// fatal message closes the document first.
void convert_track_text(const TextConversion& conversion, std::string_view datum_line);

// A coordinate in the mode's notation as degrees: D as it is, DM as degrees
// and minutes (35.4087407 is 35 deg 40.87407 min), DMS as degrees, minutes
// and seconds (35.4052440 is 35 deg 40 min 52.440 s); a sign applies to all.
double degrees_from_notation(double value, int mode_index);

// The same from the coordinate's text: for DM and DMS in their usual shape the exact fraction of the digits,
// rounded once, plus the whole degrees; otherwise the text read as a number
// and then as the notation.
double degrees_from_text(std::string_view text, int mode_index);

// The same, false where no number begins the text.
bool read_degrees(std::string_view text, int mode_index, double& degrees);

}  // namespace gpxtrack
