// gpxtrack: a drive log, track text or PCX5 straight to GPX 1.1, positions on
// WGS 84 and times in UTC.
#pragma once

#include <cstddef>
#include <string_view>

#include "datum_roads.h"
#include "drive_log_file.h"
#include "options.h"
#include "text_io.h"

namespace gpxtrack {

enum class Format { drive_log, track_text, pcx5 };

// The format's name as users know it, and as the page shows it: "drive log", "track text", "PCX5".
std::string_view format_name(Format format);

// Enough of a file's first bytes to see its first line and tell its format.
inline constexpr std::size_t first_bytes_size = 4096;

// A first line that is a Datum line makes track text; a first line, or one
// behind an empty first line, that is a PCX5 record makes PCX5; anything
// else is taken for a drive log.
Format format_of(std::string_view first_bytes);

// The whole run on the path in argv[1]; returns the exit status or ends through track::fail.
int run(track::Streams& streams, int argc, char** argv);

// The same with datum roads that the caller keeps from run to run, as a
// fuzzer does: PROJ's operations take long to build.
int run_with_roads(track::Streams& streams, datum::DatumRoads& roads, int argc, char** argv);

// The log blocks of the drive log at `path` (see drive_log::log_blocks).
std::vector<drive_log::BlockSpan> log_blocks(const char* path, track::TextOutput& messages);

// The run's part; with `writer`, the document it writes is the writer's in
// the place of the one the arguments name (the page's map).
int run_part(track::Streams& streams, const DriveLogPart& part, int argc, char** argv,
             const gpx::DocumentWriter* writer = nullptr);

}  // namespace gpxtrack
