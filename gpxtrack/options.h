// gpxtrack's command line: the file, the zone of a text file's times, and the document's format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text_io.h"

namespace gpxtrack {

// The document's format; the same reading writes each. The summary is the
// trip table of any number of files.
enum class OutputFormat { gpx, kml, geojson, csv, summary };

// The most files one run takes: the trip summary's, as a shell passes them.
inline constexpr std::size_t most_files = 65536;

struct Options {
  const char* path = nullptr;        // the first file, "-" for standard input
  std::vector<const char*> paths{};  // every file, in order
  bool zone_given = false;
  std::int64_t zone_seconds = 0;  // how far the stamps lie east of UTC
  OutputFormat format = OutputFormat::gpx;
};

enum class Request { convert, help, version, usage };

// Reads the arguments; a bad one ends the run with a message on `messages`.
Request read_options_or_fail(int argc, char** argv, Options& options, track::TextOutput& messages);

}  // namespace gpxtrack
