// gpxtrack: a drive log, track text or PCX5 straight to GPX 1.1, positions on
// WGS 84 and times in UTC.
#pragma once

#include <string_view>

namespace gpxtrack {

enum class Format { drive_log, track_text, pcx5 };

// A first line that is a Datum line makes track text; a first line, or one
// behind an empty first line, that is a PCX5 record makes PCX5; anything
// else is taken for a drive log.
Format format_of(std::string_view first_bytes);

// The whole run on the path in argv[1]; returns the exit status or ends through track::fail.
int run(int argc, char** argv);

}  // namespace gpxtrack
