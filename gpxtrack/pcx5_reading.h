// The state of a PCX5 file's reading, shared by the reader's loop over its
// records (pcx5_gpx.cpp) and its tracks' points with their reading stage
// (pcx5_tracks.cpp). Not for other readers: they include pcx5_gpx.h.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "document_pipeline.h"
#include "pcx5_dates.h"
#include "pcx5_points.h"
#include "pcx5_records.h"
#include "rereading.h"
#include "text_message.h"
#include "text_reading.h"
#include "track_reader.h"

namespace gpxtrack::pcx5 {

// Where each record stands in GPX's order: a W record behind an R record
// is a point of its route, up to the next track (or its header) or route.
struct Pcx5Order {
  bool in_route = false;
  Section section_of(std::string_view line) { return is_pcx5_record(line) ? section_of_record(line) : Section::none; }
  Section section_of_record(std::string_view line) {
    switch (line[0]) {
      case 'R':
        in_route = true;
        return Section::routes;
      case 'W':
        return in_route ? Section::routes : Section::waypoints;
      case 'T':
        in_route = false;
        return Section::tracks;
      case 'H':
        if (line.starts_with(track_header) || line.starts_with(track_name_header)) in_route = false;
        return Section::none;
      default:
        return Section::none;
    }
  }
};

// Behind the first T record only a W or R record is out of GPX's order.
inline constexpr std::string_view late_pcx5_letters = "WR";

// What a pass knows from the records before the line: datum, coordinate
// system, settings and layouts hold from their records on.
struct Settings {
  bool datum_set = false;
  PointSettings points{track::no_mode, 0, {}};
  Layout track_fields = track_layout;
  Layout waypoint_fields = waypoint_layout;
};

// What the pipeline's reading stage shares with the loop: the coordinate
// system, which it reads the T records' positions in (the loop changes it
// only once the pipeline is written out), the zone, and the counts, which a
// dropped point changes when its batch is written.
struct LineReading {
  track::TextOutput& messages;
  int mode_index = track::no_mode;
  // The zone of the times of the records it reads whole (the loop changes
  // it, too, only once the pipeline is written out).
  std::int64_t zone_seconds = 0;
  // The loop counts every record while the reading stage's threads read the
  // settings above: sharing their cache line, each count would take the line
  // from the readers and back.
  alignas(documents::cache_line_size) std::uint64_t points = 0;
  std::uint64_t skipped = 0;
};

struct Reading {
  const TextConversion& conversion;
  documents::DocumentPipeline& pipeline;
  LineReading& lines;
  Pass pass = Pass::all;
  std::uint64_t line_number = 0;
  Settings settings{};
  Pcx5Order order{};
  Section reached = Section::none;  // in a single pass, the furthest part written
  StampMemo months{};
  bool route_open = false;
  // The file's tracks so far, which number the unnamed ones' names.
  std::uint64_t tracks = 0;
  bool track_named = false;
  bool segment_pending = false;
  // The name an "H  TN" record gave the next track, if any.
  std::array<char, documents::longest_track_text> next_name{};
  std::size_t next_name_length = 0;
  // Whether a track was named here, and by its number (a part's carry tells it).
  bool track_renamed = false;
  bool tracks_numbered = false;
  std::uint64_t waypoints = 0;
  std::uint64_t routes = 0;
};

// A fatal message, the document closed first.
[[noreturn]] void fail_closed(const Reading& reading, const TextMessage& message);

// "Warning - line N skipped: WHY.", counted.
void warn_skipped(Reading& reading, std::string_view why);

// A point's record needs the coordinate system and the datum before it.
void require_position_records(Reading& reading, std::string_view record);

// A track named by its "H  TN" record, or else after the file and its number.
void start_track(Reading& reading);

// "H  TN ACTIVE LOG": the name of the next track.
void read_track_name(Reading& reading, std::string_view line);

// A track point: handed on to the reading stage where it is the usual
// record, else read here; skipped with its reason where it cannot be written.
void read_t_record(Reading& reading, std::string_view line);

// The reading stage of the T records handed on, on the line reading.
documents::PointLines t_record_lines(LineReading& lines);

}  // namespace gpxtrack::pcx5
