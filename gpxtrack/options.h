// gpxtrack's command line: the file, the zone of a text file's times, and the document's format.
#pragma once

#include <cstdint>
#include <string_view>

#include "text_io.h"

namespace gpxtrack {

// The document's format; the same reading writes each.
enum class OutputFormat { gpx, kml, geojson, csv };

struct Options {
  const char* path = nullptr;  // "-" for standard input
  bool zone_given = false;
  std::int64_t zone_seconds = 0;  // how far the stamps lie east of UTC
  OutputFormat format = OutputFormat::gpx;
};

enum class Request { convert, help, version, usage };

// Reads the arguments; a bad one ends the run with a message on `messages`.
Request read_options_or_fail(int argc, char** argv, Options& options, track::TextOutput& messages);

// "+HH:MM" or "-HH:MM" up to 24:00 as seconds east of UTC; false for any other text.
bool read_zone(std::string_view text, std::int64_t& seconds);

}  // namespace gpxtrack
