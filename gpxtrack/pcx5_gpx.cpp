#include "pcx5_gpx.h"

#include <algorithm>
#include <array>
#include <limits>

#include "datum_choice.h"
#include "fixed_writing.h"
#include "gpx_years.h"
#include "pcx5_dates.h"
#include "pcx5_points.h"
#include "pcx5_records.h"
#include "text_document.h"
#include "text_io.h"
#include "text_message.h"
#include "text_reading.h"
#include "track_reader.h"
#include "track_text.h"

namespace gpxtrack {

namespace {

// A later track is named after the file and its number: "name #2".
constexpr std::string_view track_number_start = " #";
// Room behind the file's name for the number: its start, a track count's
// twenty digits, and two to spare, as names have always been cut.
constexpr std::size_t track_number_room =
    track_number_start.size() + std::numeric_limits<std::uint64_t>::digits10 + 1 + 2;
static_assert(track_number_room < documents::longest_track_text);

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
constexpr std::string_view late_pcx5_letters = "WR";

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
  std::uint64_t waypoints = 0;
  std::uint64_t routes = 0;
};

[[noreturn]] void fail_closed(const Reading& reading, const TextMessage& message) {
  fail_closed(reading.pipeline, reading.conversion.streams.err, message);
}

void warn_skipped(Reading& reading, std::string_view why) {
  warn_skipped_line(reading.pipeline, reading.line_number, why);
  ++reading.lines.skipped;
}

void read_datum_record(Reading& reading, std::string_view line) {
  if (may_have_been_cut(line)) fail_closed(reading, too_long_message("datum record", reading.line_number));
  const DatumRecord record = gpxtrack::read_datum_record(line);
  datum::DatumChoice datum;
  if (!datum::choose_datum(record.name, record.parameters(), 1, datum)) {
    TextMessage message;
    message << "*Error - datum '" << InputText{record.name} << "' has missing or absurd parameters (line "
            << reading.line_number << ").\n";
    fail_closed(reading, message);
  }
  // The points before the record stay on the datum they were read on.
  if (!reading.conversion.roads.shift_for(datum, reading.pipeline.shift_after_waiting())) {
    TextMessage message;
    message << "\n*Error - can't set up the datum transformation (" << InputText{record.name} << " to WGS 84).\n";
    fail_closed(reading, message);
  }
  reading.settings.datum_set = true;
}

void read_coordinate_system(Reading& reading, std::string_view line) {
  const int mode_index = coordinate_system_of(line);
  if (mode_index == track::no_mode) {
    TextMessage message;
    message << "*Error - coordinate system '" << InputText{track::without_blanks(line.substr(record_prefix_length))}
            << "' is not read: only LAT LON DEG, DM or DMS (line " << reading.line_number << ").\n";
    fail_closed(reading, message);
  }
  reading.settings.points.mode_index = mode_index;
  // The T records before it are read in the system they were written in.
  if (reading.lines.mode_index != mode_index) {
    reading.pipeline.write_waiting();
    reading.lines.mode_index = mode_index;
  }
}

// A track named by its "H  TN" record, or else after the file and its number.
void start_track(Reading& reading) {
  ++reading.tracks;
  reading.pipeline.end_track();
  if (reading.next_name_length > 0) {
    reading.pipeline.name_track({reading.next_name.data(), reading.next_name_length});
    reading.next_name_length = 0;
  } else {
    std::array<char, documents::longest_track_text> name{};
    const std::string_view base = reading.conversion.track_name;
    const std::size_t length = std::min(base.size(), name.size() - track_number_room);
    char* end = track::put_text(name.data(), base.substr(0, length));
    if (reading.tracks > 1) end = track::put_unsigned(track::put_text(end, track_number_start), reading.tracks);
    reading.pipeline.name_track({name.data(), static_cast<std::size_t>(end - name.data())});
  }
  reading.track_named = true;
  reading.segment_pending = true;
}

void read_track_name(Reading& reading, std::string_view line) {
  const std::string_view name = track_name_of(line);
  reading.next_name_length = std::min(name.size(), reading.next_name.size());
  std::copy_n(name.begin(), reading.next_name_length, reading.next_name.begin());
  // Right behind a header, before the header's points, it names the
  // header's track, which its first point then starts: one track, counted once.
  if (reading.track_named && reading.segment_pending) --reading.tracks;
  // Points behind it belong to the track it names, header or no header.
  reading.track_named = false;
}

void require_position_records(Reading& reading, std::string_view record) {
  if (reading.settings.points.mode_index == track::no_mode) {
    TextMessage message;
    message << "*Error - line " << reading.line_number << ": a " << record
            << " record before the coordinate system record.\n";
    fail_closed(reading, message);
  }
  if (!reading.settings.datum_set) {
    TextMessage message;
    message << "*Error - line " << reading.line_number << ": a " << record << " record before the datum record.\n";
    fail_closed(reading, message);
  }
}

// A blank-separated T record in PCX5's own order and dates, read whole in
// the reading stage: its point into the batch, or why it is dropped, by the
// loop's own check.
PointCheck read_whole_t_record(const PointSettings& settings, StampMemo& months, documents::Batch& batch, std::size_t i,
                               std::string_view line) {
  RecordPoint point;
  const PointCheck check = check_t_record(line, settings, months, point);
  if (check != kept) return check;
  batch.latitudes[i] = point.latitude;
  batch.longitudes[i] = point.longitude;
  batch.seconds_since_1970[i] = point.seconds;
  batch.second_fractions[i] = {};
  batch.elevations[i] = point.metres;
  batch.elevation_decimals[i] = point.decimals;
  return kept;
}

// The word of a record's line at an offset, up to the blank behind it.
std::string_view word_at(std::string_view line, std::size_t offset) {
  const std::string_view rest = line.substr(std::min(offset, line.size()));
  return rest.substr(0, rest.find(' '));
}

// The positions of a batch's T records, off the loop's thread, and the
// records the loop handed on whole; a record that cannot be read, or a
// position that is no coordinate or lies off the globe, drops its point.
void read_positions(void* context, documents::Batch& batch, std::size_t begin, std::size_t end) {
  const LineReading& lines = *static_cast<const LineReading*>(context);
  // Records read whole are in PCX5's own dates: the loop hands on no other.
  const PointSettings settings{lines.mode_index, lines.zone_seconds, {}};
  // The memo lives for the call: the reading threads read their parts of a batch at once.
  StampMemo months;
  for (std::size_t i = begin; i < end; ++i) {
    if (batch.line_lengths[i] == 0) {
      batch.dropped[i] = kept;  // a point read in the loop
      continue;
    }
    const std::string_view line(batch.lines[i].data(), batch.line_lengths[i]);
    if (batch.latitude_offsets[i] == documents::fields_unread) {
      batch.dropped[i] = read_whole_t_record(settings, months, batch, i, line);
      continue;
    }
    double latitude = 0;
    double longitude = 0;
    const bool readable =
        read_position(word_at(line, batch.latitude_offsets[i]), word_at(line, batch.longitude_offsets[i]),
                      lines.mode_index, latitude, longitude);
    place_position(batch, i, readable, latitude, longitude, record_unreadable, off_the_globe, kept);
  }
}

void drop_point(void* context, std::uint64_t line_number, std::uint8_t reason) {
  LineReading& lines = *static_cast<LineReading*>(context);
  report_dropped(lines.messages, line_number, point_check_reason(static_cast<PointCheck>(reason), unreadable_t_record),
                 lines.points, lines.skipped);
}

void time_back(void* context, std::uint64_t line_number) {
  warn_time_back(static_cast<LineReading*>(context)->messages, line_number);
}

// A point the loop read whole, into the pipeline.
void add_read_point(Reading& reading, const RecordPoint& point) {
  if (!reading.track_named) start_track(reading);
  reading.pipeline.add_point(point.latitude, point.longitude, point.seconds, reading.segment_pending, point.metres,
                             point.decimals, {}, reading.line_number);
  reading.segment_pending = false;
  ++reading.lines.points;
}

// The usual record of a track under way goes on whole: the reading stage
// reads it beside this loop, by the same check. A track's first point is
// read here, for a track is counted and named only once a point of it is
// written.
bool handed_on_whole(Reading& reading, std::string_view line) {
  if (!reading.track_named || reading.settings.points.date_format.length != 0 ||
      line.size() > documents::point_line_slot) {
    return false;
  }
  reading.pipeline.add_whole_line(line, reading.line_number, reading.segment_pending);
  reading.segment_pending = false;
  ++reading.lines.points;
  return true;
}

// The usual record whose time and height the loop reads: its position is
// read in the pipeline's reading stage, beside this loop.
bool handed_on_for_position(Reading& reading, std::string_view line, const RecordTexts& texts) {
  RecordPoint point;
  if (line.size() > documents::point_line_slot ||
      check_point_but_position(texts, reading.settings.points, reading.months, point) != kept) {
    return false;
  }
  if (!reading.track_named) start_track(reading);
  const auto offset = [&](std::string_view word) { return static_cast<std::uint8_t>(word.data() - line.data()); };
  reading.pipeline.add_point_line(
      documents::PointLine{line, offset(texts.latitude), offset(texts.longitude), reading.line_number}, point.seconds,
      {}, reading.segment_pending, point.metres, point.decimals);
  reading.segment_pending = false;
  ++reading.lines.points;
  return true;
}

void read_t_record(Reading& reading, std::string_view line) {
  require_position_records(reading, "T");
  RecordTexts texts;
  bool has_fields = true;
  if (is_tabbed(line)) {
    texts = record_texts(tabbed_values(line, reading.settings.track_fields));
  } else {
    if (handed_on_whole(reading, line)) return;
    has_fields = t_record_words(line, texts);
    if (has_fields && handed_on_for_position(reading, line, texts)) return;
  }
  RecordPoint point;
  const PointCheck check =
      has_fields ? check_point(texts, reading.settings.points, reading.months, false, point) : record_unreadable;
  if (check != kept) {
    warn_skipped(reading, point_check_reason(check, unreadable_t_record));
    return;
  }
  add_read_point(reading, point);
}

// A waypoint of the document, or a point of the route that an R record opened.
void read_w_record(Reading& reading, std::string_view line, documents::PointRole role) {
  require_position_records(reading, "W");
  const RecordValues values =
      is_tabbed(line) ? tabbed_values(line, reading.settings.waypoint_fields) : blank_waypoint_values(line);
  RecordPoint point;
  const PointCheck check = check_point(record_texts(values), reading.settings.points, reading.months, true, point);
  if (check != kept) {
    warn_skipped(reading, point_check_reason(check, unreadable_w_record));
    return;
  }
  reading.pipeline.name_next_point(role, values[Field::name], values[Field::comment]);
  reading.pipeline.add_point(point.latitude, point.longitude, point.seconds, false, point.metres, point.decimals);
  if (role == documents::PointRole::waypoint) ++reading.waypoints;
}

void end_route(Reading& reading) {
  if (reading.route_open) reading.pipeline.end_route();
  reading.route_open = false;
}

// A route named by its number and comment, its points the W records behind it.
void read_r_record(Reading& reading, std::string_view line) {
  end_route(reading);
  reading.pipeline.start_route(read_route_name(line).view(), {});
  reading.route_open = true;
  ++reading.routes;
}

void read_field_layout(Reading& reading, std::string_view line) {
  const FieldLayout read = gpxtrack::read_field_layout(line);
  (read.named ? reading.settings.waypoint_fields : reading.settings.track_fields) = read.layout;
}

// The zone of the times from here on; the records read whole before it keep theirs.
void set_zone(Reading& reading, std::int64_t zone_seconds) {
  reading.settings.points.zone_seconds = zone_seconds;
  if (reading.lines.zone_seconds != zone_seconds) {
    reading.pipeline.write_waiting();
    reading.lines.zone_seconds = zone_seconds;
  }
}

// The zone of the file's times, unless --time-zone gives one, and the
// order of its dates; a pass that writes tracks warns of what it cannot read.
void read_setting(Reading& reading, std::string_view line, bool warns) {
  const Setting setting = gpxtrack::read_setting(line);
  switch (setting.kind) {
    case Setting::Kind::zone:
      if (!reading.conversion.zone_given) set_zone(reading, setting.zone_seconds);
      return;
    case Setting::Kind::unread_zone:
      if (warns) warn_skipped(reading, "its time zone is not +HH:MM or -HH:MM");
      return;
    case Setting::Kind::date_format:
      reading.settings.points.date_format = setting.date_format;
      return;
    case Setting::Kind::unread_date_format:
      if (warns) warn_skipped(reading, "its date format is not read");
      return;
    case Setting::Kind::other:
      return;
  }
}

// Whether a single pass has already written a later part of GPX's order:
// then what comes now has no place, and is skipped.
bool too_late(Reading& reading, Section section) {
  if (reading.pass != Pass::all) return false;
  if (section < reading.reached) {
    warn_skipped(reading, section == Section::waypoints
                              ? "a waypoint behind routes or tracks, where GPX has none (name the file to keep it)"
                              : "a route behind tracks, where GPX has none (name the file to keep it)");
    return true;
  }
  reading.reached = section;
  return false;
}

void read_line(Reading& reading, std::string_view line) {
  if (line.empty()) return;  // the blank lines between the header's parts
  const bool writes_tracks = takes_tracks(reading.pass);
  if (!is_pcx5_record(line)) {
    if (writes_tracks) warn_skipped(reading, "not a PCX5 record");
    return;
  }
  const Section section = reading.order.section_of_record(line);
  switch (line[0]) {
    case 'M':
      read_datum_record(reading, line);
      return;
    case 'U':
      read_coordinate_system(reading, line);
      return;
    case 'S':
      read_setting(reading, line, writes_tracks);
      return;
    case 'F':
      read_field_layout(reading, line);
      return;
    case 'T':
      if (!writes_tracks || too_late(reading, section)) return;
      end_route(reading);
      read_t_record(reading, line);
      return;
    case 'W':
      if (section == Section::waypoints ? !takes_waypoints(reading.pass) : !takes_routes(reading.pass)) return;
      if (too_late(reading, section)) return;
      // A route skipped as too late takes its points with it.
      if (section == Section::routes && !reading.route_open) return;
      read_w_record(reading, line,
                    section == Section::waypoints ? documents::PointRole::waypoint : documents::PointRole::route_point);
      return;
    case 'R':
      if (!takes_routes(reading.pass)) return;
      if (too_late(reading, section)) {
        end_route(reading);
        return;
      }
      read_r_record(reading, line);
      return;
    case 'H':
      if (!writes_tracks) return;
      if (line.starts_with(track_header)) {
        end_route(reading);
        start_track(reading);
      } else if (line.starts_with(track_name_header)) {
        read_track_name(reading, line);
      }
      return;
    default:
      return;  // I and the other headers name the software
  }
}

// One reading of the file from its first line on.
void read_pass(Reading& reading, Pass pass, std::string_view first_line) {
  reading.pass = pass;
  reading.settings = Settings{};
  reading.pipeline.write_waiting();
  reading.lines.mode_index = track::no_mode;
  set_zone(reading, reading.conversion.zone_seconds);
  reading.order = Pcx5Order{};
  reading.reached = Section::none;
  // Points are on WGS 84 until a datum record says otherwise.
  reading.pipeline.shift_after_waiting() = datum::unchanged_positions();
  reading.line_number = 1;
  read_line(reading, first_line);
  track::LineInput& input = reading.conversion.streams.in;
  std::string_view line;
  while (input.next_line(line)) {
    ++reading.line_number;
    read_line(reading, line);
  }
  end_route(reading);
}

// A file out of GPX's order is read for its waypoints, its routes, then its tracks.
constexpr std::array<Pass, 3> pcx5_parts = {Pass::waypoints, Pass::routes, Pass::tracks};

}  // namespace

void convert_pcx5(const TextConversion& conversion, std::string_view first_line) {
  // The line reading outlives the pipeline, whose reading stage reads its coordinate system.
  LineReading lines{conversion.streams.err};
  TextDocument document{conversion, datum::unchanged_positions(),
                        documents::PointLines{read_positions, drop_point, &lines, time_back}};
  documents::DocumentPipeline& pipeline = document.pipeline();
  Reading reading{conversion, pipeline, lines};
  Pcx5Order order;
  const PassReading passes{
      [](void* state, Pass pass, std::string_view line) { read_pass(*static_cast<Reading*>(state), pass, line); },
      &reading,
      OrderCheck{[](void* state, std::string_view line) { return static_cast<Pcx5Order*>(state)->section_of(line); },
                 &order, late_pcx5_letters},
      pcx5_parts};
  read_in_passes(conversion, pipeline, first_line, passes);
  pipeline.end_document();
  TextMessage summary;
  summary << InputText{conversion.track_name} << ": " << reading.lines.points << " track points in "
          << pipeline.tracks_written() << " tracks";
  if (reading.waypoints > 0) summary << ", " << reading.waypoints << " waypoints";
  if (reading.routes > 0) summary << ", " << reading.routes << " routes";
  if (reading.lines.skipped > 0) summary << ", " << reading.lines.skipped << " lines skipped";
  conversion.streams.err.put_text((summary << "\n").view());
}

}  // namespace gpxtrack
