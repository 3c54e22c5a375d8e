// Track text to GPX: the suite's fixed-column reading of the points, the
// datum from the Datum line, the times from the zone the user names.
#pragma once

#include <string_view>

#include "text_reading.h"
#include "track_text_lines.h"

namespace gpxtrack {

// Reads the input behind the Datum line, which is line 1, to its end; a
// fatal message closes the document first.
void convert_track_text(const TextConversion& conversion, std::string_view datum_line);

}  // namespace gpxtrack
