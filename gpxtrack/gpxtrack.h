// gpxtrack: a drive log, track text or PCX5 straight to GPX 1.1, positions on
// WGS 84 and times in UTC.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "datum_roads.h"
#include "document_writer.h"
#include "drive_log_file.h"
#include "options.h"
#include "program_run.h"
#include "text_output.h"

namespace gpxtrack {

enum class Format { drive_log, track_text, pcx5 };

// The format's name as users know it, and as the page shows it: "drive log", "track text", "PCX5".
std::string_view format_name(Format format);

// Whether --time-zone applies to a file of the format: not to a drive log,
// whose records carry UTC.
bool zone_applies(Format format);

// The zone a text file's times are read in where no --time-zone is given, in
// seconds east of UTC: track text UTC, PCX5 +09:00 (pcxtrack writes UTC track
// text's times 9 hours later).
std::int64_t default_zone_seconds(Format format);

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

// A part of a drive log's run, which runs beside the other parts and whose
// streams are joined with theirs in order (the page's workers): its range of
// blocks, and whether it is the first (which writes the banner and the
// document's or table's start) and the last (which writes the document's
// end). The parts of a run joined up to the first that fails give the
// bytes of the whole run. A text file is cut at its lines instead (text_parts.h).
struct DriveLogPart {
  drive_log::BlockRange blocks{};
  bool first = true;
  bool last = true;
};

// The log blocks of the drive log at `path` (see drive_log::log_blocks).
std::vector<drive_log::BlockSpan> log_blocks(const char* path, track::TextOutput& messages);

// The run's part; with `writer`, the document it writes is the writer's in
// the place of the one the arguments name (the page's map).
int run_part(track::Streams& streams, const DriveLogPart& part, const documents::DocumentWriter* writer, int argc,
             char** argv);

}  // namespace gpxtrack
