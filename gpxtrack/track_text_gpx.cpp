#include "track_text_gpx.h"

#include <array>
#include <cmath>

#include "document_pipeline.h"
#include "line_input.h"
#include "text_document.h"
#include "text_message.h"
#include "text_parts.h"
#include "text_reading.h"
#include "track_reader.h"
#include "track_text.h"
#include "track_text_lines.h"

namespace gpxtrack {

namespace {

using documents::Batch;

datum::DatumShift shift_or_fail(const TextConversion& conversion, std::string_view datum_line) {
  const DatumLine line = read_datum_line(datum_line);
  const std::string_view name = line.name();
  datum::DatumChoice datum;
  if (!datum::choose_datum(name, line.parameters(), track_text_df_scale, datum)) {
    TextMessage message;
    message << "*Error - datum '" << InputText{name} << "' has missing or absurd parameters (line 1).\n";
    track::fail(conversion.streams.err, message.view());
  }
  datum::DatumShift shift{};
  if (!conversion.roads.shift_for(datum, shift)) {
    TextMessage message;
    message << "\n*Error - can't set up the datum transformation (" << InputText{name} << " to WGS 84).\n";
    track::fail(conversion.streams.err, message.view());
  }
  return shift;
}

// What the reading of the points' lines shares with the loop: the mode and
// the zone, which the pipeline's reading stage reads, and the counts, which
// the loop and, for each dropped point, the writing of its batch change.
struct PointLineReading {
  track::TextOutput& messages;
  std::int64_t zone_seconds;
  int mode_index = track::no_mode;
  // The reading loop counts every line while the reading stage's threads
  // read the settings above: sharing their cache line, each count would
  // take the line from the readers and back.
  alignas(documents::cache_line_size) std::uint64_t points = 0;
  std::uint64_t skipped = 0;
};

// Track text in GPX's order: its waypoint lines before its track point lines.
Section track_text_section(void* /*state*/, std::string_view line) {
  return is_waypoint_line(line)                  ? Section::waypoints
         : line.starts_with(track::point_prefix) ? Section::tracks
                                                 : Section::none;
}
constexpr std::string_view late_track_text_letters = waypoint_prefix.substr(0, 1);

// Why the reading drops a point, and what the warning says.
enum DropReason : std::uint8_t {
  kept,
  position_unreadable,
  off_the_globe,
  fields_unreadable,
  no_such_date,
  no_such_time,
  beyond_the_years,
};
constexpr std::array<std::string_view, 7> drop_reasons = {"",
                                                          "its position cannot be read",
                                                          "its position lies off the globe",
                                                          "its fields cannot be read",
                                                          "its date does not exist",
                                                          "its time does not exist",
                                                          "its time lies outside the years 1 to 9999"};

// The fields of a whole line, in the reading stage: its time, fraction and
// segment flag into the batch, and where its position texts start.
DropReason read_line_fields(PointLineReading& reading, track::MonthMemo& months, Batch& batch, std::size_t i,
                            std::string_view line) {
  PointFields fields;
  // A segment that a line skipped before started keeps its start; a
  // dropped point's segment starts at the next point written.
  if (!read_point_fields(line, reading.mode_index, fields)) return fields_unreadable;
  std::int64_t seconds = 0;
  const std::string_view why = time_or_why_not(fields, reading.zone_seconds, months, seconds);
  batch.segment_starts[i] = batch.segment_starts[i] || fields.flagged;
  if (!why.empty()) {
    return !track::date_exists(fields.year, fields.month, fields.day)             ? no_such_date
           : !track::clock_time_exists(fields.hour, fields.minute, fields.second) ? no_such_time
                                                                                  : beyond_the_years;
  }
  batch.seconds_since_1970[i] = seconds;
  batch.second_fractions[i] = fields.fraction;
  batch.elevation_decimals[i] = documents::no_elevation;
  batch.latitude_offsets[i] = static_cast<std::uint8_t>(fields.latitude_start);
  batch.longitude_offsets[i] = static_cast<std::uint8_t>(fields.longitude_start);
  return kept;
}

// The points of a batch of track point lines, off the reading loop's
// thread: the fields of the lines the loop only handed on, and every
// line's position; a line whose fields, time or position cannot be read,
// or whose position lies off the globe, drops its point.
void read_positions(void* context, Batch& batch, std::size_t begin, std::size_t end) {
  PointLineReading& reading = *static_cast<PointLineReading*>(context);
  const int mode_index = reading.mode_index;
  // The memo lives for the call: the reading threads read their parts of a batch at once.
  track::MonthMemo months;
  for (std::size_t i = begin; i < end; ++i) {
    // A waypoint came with its position read.
    if (batch.line_lengths[i] == 0) {
      batch.dropped[i] = kept;
      continue;
    }
    const std::string_view line(batch.lines[i].data(), batch.line_lengths[i]);
    if (batch.latitude_offsets[i] == documents::fields_unread) {
      const DropReason why = read_line_fields(reading, months, batch, i, line);
      if (why != kept) {
        batch.dropped[i] = why;
        continue;
      }
    }
    double latitude = 0;
    double longitude = 0;
    const bool readable = read_degrees(track::from_column(line, batch.latitude_offsets[i]), mode_index, latitude) &&
                          read_degrees(track::from_column(line, batch.longitude_offsets[i]), mode_index, longitude);
    place_position(batch, i, readable, latitude, longitude, position_unreadable, off_the_globe, kept);
  }
}

void drop_point(void* context, std::uint64_t line_number, std::uint8_t reason) {
  PointLineReading& reading = *static_cast<PointLineReading*>(context);
  report_dropped(reading.messages, line_number, drop_reasons[reason], reading.points, reading.skipped);
}

void time_back(void* context, std::uint64_t line_number) {
  warn_time_back(static_cast<PointLineReading*>(context)->messages, line_number);
}

// A track text file's reading: the document's pipeline, the line reading
// it shares with the pipeline's reading stage, and what the reading loop
// hands its rarer steps (the loop keeps the rest in its own locals).
struct TextReading {
  const TextConversion& conversion;
  documents::DocumentPipeline& pipeline;
  PointLineReading& points;
  std::uint64_t waypoints = 0;
  Pass pass = Pass::all;
  // Where the pass starts: the number of the line before its first, and
  // whether a skipped line's segment start waits for the next point.
  std::uint64_t line_number = 1;
  bool break_pending = false;
  // Whether a waypoint of a single pass asked whether points came before (a part's carry tells it).
  bool points_asked = false;
};

[[gnu::noinline]] void skip_line(TextReading& reading, std::uint64_t line_number, std::string_view why) {
  warn_skipped_line(reading.pipeline, line_number, why);
  ++reading.points.skipped;
}

[[gnu::noinline]] void read_waypoint(TextReading& reading, std::string_view line, std::uint64_t line_number,
                                     track::MonthMemo& months) {
  if (reading.pass == Pass::all) reading.points_asked = true;
  if (reading.pass == Pass::all && reading.points.points > 0) {
    // Only a file read once comes here: GPX has no place for it.
    skip_line(reading, line_number,
              "a waypoint behind the track points, where GPX has none (name the file to keep it)");
    return;
  }
  WaypointFields fields;
  PointFields clock{};
  bool timed = false;
  double latitude = 0;
  double longitude = 0;
  const int mode_index = reading.points.mode_index;
  if (!split_waypoint_line(line, fields) || !read_waypoint_time(fields, clock, timed) ||
      !read_degrees(fields.latitude, mode_index, latitude) || !read_degrees(fields.longitude, mode_index, longitude)) {
    skip_line(reading, line_number, "its fields cannot be read");
    return;
  }
  if (!(std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180)) {
    skip_line(reading, line_number, "its position lies off the globe");
    return;
  }
  std::int64_t seconds = documents::no_time;
  if (timed) {
    const std::string_view why = time_or_why_not(clock, reading.conversion.zone_seconds, months, seconds);
    if (!why.empty()) {
      skip_line(reading, line_number, why);
      return;
    }
  }
  reading.pipeline.name_next_point(documents::PointRole::waypoint, fields.name, fields.comment);
  reading.pipeline.add_point(latitude, longitude, seconds, false, 0, documents::no_elevation, clock.fraction);
  ++reading.waypoints;
}

// A line of a known prefix in no mode or another than the first point's;
// false where it is to be read.
[[gnu::noinline]] bool skipped_for_its_mode(TextReading& reading, std::string_view line, std::uint64_t line_number,
                                            bool taken) {
  PointLineReading& points = reading.points;
  const int line_mode = track::mode_of_line(line);
  if (line_mode == track::no_mode) {
    if (taken) skip_line(reading, line_number, "its coordinate mode is none of D, DM and DMS");
    return true;
  }
  if (points.mode_index != track::no_mode) {
    if (taken) {
      TextMessage why;
      why << "it is not in the first point's mode "
          << track::coordinate_modes[static_cast<std::size_t>(points.mode_index)].line_name;
      skip_line(reading, line_number, why.view());
    }
    return true;
  }
  points.mode_index = line_mode;
  return false;
}

// A file out of GPX's order is read for its waypoints, then its track points.
constexpr std::array<Pass, 2> track_text_parts = {Pass::waypoints, Pass::tracks};

// The lines behind the Datum line, as the pass takes them. A damaged line
// costs only itself: the first line in a known mode sets the mode, and any
// line in no mode or another is skipped. The loop over the points keeps its
// state in locals: it runs for every line of the file.
void read_lines(TextReading& reading) {
  track::LineInput& input = reading.conversion.streams.in;
  documents::DocumentPipeline& pipeline = reading.pipeline;
  PointLineReading& points = reading.points;
  const std::int64_t zone_seconds = reading.conversion.zone_seconds;
  const bool tracks_taken = takes_tracks(reading.pass);
  const bool waypoints_taken = takes_waypoints(reading.pass);
  std::uint64_t line_number = reading.line_number;
  track::MonthMemo months;
  bool break_pending = reading.break_pending;
  std::string_view line;
  while (input.next_line(line)) {
    ++line_number;
    const bool point_line = line.starts_with(track::point_prefix);
    const bool waypoint_line = !point_line && is_waypoint_line(line);
    if (!point_line && !waypoint_line) {
      if (tracks_taken) skip_line(reading, line_number, "not a track point line");
      continue;
    }
    const bool taken = point_line ? tracks_taken : waypoints_taken;
    if ((points.mode_index == track::no_mode || !track::mode_field_matches(line, points.mode_index)) &&
        skipped_for_its_mode(reading, line, line_number, taken)) {
      continue;
    }
    if (!taken) continue;
    if (waypoint_line) {
      read_waypoint(reading, line, line_number, months);
      continue;
    }
    if (line.size() <= documents::point_line_slot) {
      // The usual line goes on whole: the reading stage reads its fields beside this loop.
      pipeline.add_whole_line(line, line_number, break_pending);
      break_pending = false;
      ++points.points;
      continue;
    }
    PointFields fields;
    if (!read_point_fields(line, points.mode_index, fields)) {
      skip_line(reading, line_number, "its fields cannot be read");
      continue;
    }
    std::int64_t seconds = 0;
    const bool flagged = fields.flagged;
    // A position that does not fit the pipeline's slot from the line's start
    // is handed on from its latitude on.
    const std::size_t from = fields.position_end <= documents::point_line_slot ? 0 : fields.latitude_start;
    std::string_view why = time_or_why_not(fields, zone_seconds, months, seconds);
    if (why.empty() && fields.position_end - from > documents::point_line_slot) why = "its position cannot be read";
    if (!why.empty()) {
      skip_line(reading, line_number, why);
      // The segment it started starts at the next point written.
      break_pending = break_pending || flagged;
      continue;
    }
    const documents::PointLine point_line_text{line.substr(from),
                                               static_cast<std::uint8_t>(fields.latitude_start - from),
                                               static_cast<std::uint8_t>(fields.longitude_start - from), line_number};
    pipeline.add_point_line(point_line_text, seconds, fields.fraction, flagged || break_pending);
    break_pending = false;
    ++points.points;
  }
  reading.break_pending = break_pending;
}

// A part's pass: the mode from its line, where one came before the part
// (the Datum line, line 1, is the run's already), then the part's own lines.
void read_part(TextReading& reading, Pass pass, const TextPart& part) {
  reading.pass = pass;
  const std::uint64_t mode_line = part.cut.state_line(StateLine::mode);
  if (mode_line != no_line && reading.points.mode_index == track::no_mode) {
    reading.points.mode_index = track::mode_of_line(line_at(reading.conversion, reading.pipeline, mode_line));
  }
  attach_part_lines(reading.conversion, reading.pipeline, part);
  std::string_view datum_line;
  if (part.cut.offset == 0) reading.conversion.streams.in.next_line(datum_line);
  reading.line_number = part.cut.line_number - (part.cut.offset == 0 ? 0 : 1);
  reading.break_pending = part.first ? false : reading.conversion.part->carry.segment_pending;
  read_lines(reading);
}

}  // namespace

void convert_track_text(const TextConversion& conversion, std::string_view datum_line) {
  const datum::DatumShift shift = shift_or_fail(conversion, datum_line);
  // The reading outlives the pipeline, whose reading stage reads its mode.
  PointLineReading points{conversion.streams.err, conversion.zone_seconds};
  TextDocument document{conversion, shift, documents::PointLines{read_positions, drop_point, &points, time_back}};
  documents::DocumentPipeline& pipeline = document.pipeline();
  pipeline.name_track(conversion.track_name);
  TextReading reading{conversion, pipeline, points};
  const TextPartRun* const part = conversion.part;
  if (part != nullptr && !part->part.first) {
    points.points = part->carry.points;
    points.skipped = part->carry.skipped;
    reading.waypoints = part->carry.waypoints;
    // The one track is named by the file, as this part has named it: the carry holds no names.
    documents::OpenAtCut open = part->carry.document;
    const documents::OpenAtCut named = pipeline.leave_open();
    open.track_name = named.track_name;
    open.track_name_length = named.track_name_length;
    open.track_description = named.track_description;
    open.track_description_length = named.track_description_length;
    open.track_described = named.track_described;
    pipeline.resume_part(open);
  }
  const PassReading passes{[](void* state, Pass pass, std::string_view /*datum_line*/) {
                             TextReading& text = *static_cast<TextReading*>(state);
                             text.pass = pass;
                             text.line_number = 1;
                             text.break_pending = false;
                             read_lines(text);
                           },
                           [](void* state, Pass pass, const TextPart& text_part) {
                             read_part(*static_cast<TextReading*>(state), pass, text_part);
                           },
                           &reading, OrderCheck{track_text_section, nullptr, late_track_text_letters},
                           track_text_parts};
  read_in_passes(conversion, pipeline, datum_line, passes);
  // The points' positions are read behind the loop: their count is known once they are written.
  pipeline.write_waiting();
  if (part != nullptr && !part->part.last) {
    documents::OpenAtCut open = pipeline.leave_open();
    open.track_name_length = 0;
    open.track_description_length = 0;
    open.track_described = documents::OpenAtCut{}.track_described;
    open.track_name = {};
    open.track_description = {};
    part->carry = TextCarry{.points = points.points,
                            .waypoints = reading.waypoints,
                            .skipped = points.skipped,
                            .document = open,
                            .segment_pending = reading.break_pending,
                            .points_asked = reading.points_asked};
    return;
  }
  if (points.points == 0 && reading.waypoints == 0) {
    gpxtrack::fail_closed(pipeline, conversion.streams.err,
                          TextMessage{} << std::string_view(track::unexpected_eof_message));
  }
  pipeline.end_document();
  TextMessage summary;
  summary << InputText{conversion.track_name} << ": " << points.points << " track points";
  if (reading.waypoints > 0) summary << ", " << reading.waypoints << " waypoints";
  if (points.skipped > 0) summary << ", " << points.skipped << " lines skipped";
  conversion.streams.err.put_text((summary << "\n").view());
}

}  // namespace gpxtrack
