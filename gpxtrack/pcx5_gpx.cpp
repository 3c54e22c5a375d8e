#include "pcx5_gpx.h"

#include <algorithm>
#include <array>

#include "datum_choice.h"
#include "line_input.h"
#include "pcx5_reading.h"
#include "text_document.h"
#include "text_parts.h"
#include "track_text.h"

namespace gpxtrack {

namespace pcx5 {

namespace {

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

// A W record where the pass takes its part: a waypoint, or a point of the open route.
void take_w_record(Reading& reading, std::string_view line, Section section) {
  if (section == Section::waypoints ? !takes_waypoints(reading.pass) : !takes_routes(reading.pass)) return;
  if (too_late(reading, section)) return;
  // A route skipped as too late takes its points with it.
  if (section == Section::routes && !reading.route_open) return;
  read_w_record(reading, line,
                section == Section::waypoints ? documents::PointRole::waypoint : documents::PointRole::route_point);
}

void take_r_record(Reading& reading, std::string_view line, Section section) {
  if (!takes_routes(reading.pass)) return;
  if (too_late(reading, section)) {
    end_route(reading);
    return;
  }
  read_r_record(reading, line);
}

// "H  LATITUDE ...", the header of a track, and "H  TN NAME", its name.
void read_header(Reading& reading, std::string_view line) {
  if (line.starts_with(track_header)) {
    end_route(reading);
    start_track(reading);
  } else if (line.starts_with(track_name_header)) {
    read_track_name(reading, line);
  }
}

// A record that sets how the records behind it are read (datum,
// coordinate system, settings, field layouts), read; false for any other.
bool read_setting_record(Reading& reading, std::string_view line, bool warns) {
  switch (line[0]) {
    case 'M':
      read_datum_record(reading, line);
      return true;
    case 'U':
      read_coordinate_system(reading, line);
      return true;
    case 'S':
      read_setting(reading, line, warns);
      return true;
    case 'F':
      read_field_layout(reading, line);
      return true;
    default:
      return false;
  }
}

void read_line(Reading& reading, std::string_view line) {
  if (line.empty()) return;  // the blank lines between the header's parts
  const bool writes_tracks = takes_tracks(reading.pass);
  if (!is_pcx5_record(line)) {
    if (writes_tracks) warn_skipped(reading, "not a PCX5 record");
    return;
  }
  const Section section = reading.order.section_of_record(line);
  if (read_setting_record(reading, line, writes_tracks)) return;
  switch (line[0]) {
    case 'T':
      if (writes_tracks && !too_late(reading, section)) {
        end_route(reading);
        read_t_record(reading, line);
      }
      return;
    case 'W':
      take_w_record(reading, line, section);
      return;
    case 'R':
      take_r_record(reading, line, section);
      return;
    case 'H':
      if (writes_tracks) read_header(reading, line);
      return;
    default:
      return;  // I and the other headers name the software
  }
}

// What a pass starts from: nothing read yet.
void start_pass(Reading& reading, Pass pass) {
  reading.pass = pass;
  reading.settings = Settings{};
  reading.pipeline.write_waiting();
  reading.lines.mode_index = track::no_mode;
  set_zone(reading, reading.conversion.zone_seconds);
  reading.order = Pcx5Order{};
  reading.reached = Section::none;
  // Points are on WGS 84 until a datum record says otherwise.
  reading.pipeline.shift_after_waiting() = datum::unchanged_positions();
}

void read_rest(Reading& reading) {
  track::LineInput& input = reading.conversion.streams.in;
  std::string_view line;
  while (input.next_line(line)) {
    ++reading.line_number;
    read_line(reading, line);
  }
}

// One reading of the file from its first line on.
void read_pass(Reading& reading, Pass pass, std::string_view first_line) {
  start_pass(reading, pass);
  reading.line_number = 1;
  read_line(reading, first_line);
  read_rest(reading);
  end_route(reading);
}

// A line before a part that sets how its lines are read, read quietly: no
// warning, and what it opens or counts is the carry's.
void read_state_line(Reading& reading, std::string_view line) {
  if (is_pcx5_record(line)) read_setting_record(reading, line, false);
}

// The kinds of line before a part that a PCX5 part reads, in the file's order.
constexpr std::array<StateLine, 6> pcx5_state_lines = {StateLine::datum,        StateLine::coordinate_system,
                                                       StateLine::zone,         StateLine::date_format,
                                                       StateLine::track_fields, StateLine::waypoint_fields};

// A part's pass: the lines before it that set how its lines are read, the
// order and route where the part before left them, then its own lines. The
// route still open goes on into the part behind.
void read_part(Reading& reading, Pass pass, const TextPart& part) {
  start_pass(reading, pass);
  std::array<std::uint64_t, pcx5_state_lines.size()> starts{};
  std::transform(pcx5_state_lines.begin(), pcx5_state_lines.end(), starts.begin(),
                 [&](StateLine kind) { return part.cut.state_line(kind); });
  std::sort(starts.begin(), starts.end());
  for (const std::uint64_t start : starts) {
    if (start != no_line) read_state_line(reading, line_at(reading.conversion, reading.pipeline, start));
  }
  if (!part.first) {
    const TextCarry& carry = reading.conversion.part->carry;
    reading.order.in_route = carry.in_route;
    reading.reached = carry.reached;
    reading.route_open = carry.route_open;
  }
  attach_part_lines(reading.conversion, reading.pipeline, part);
  reading.line_number = part.cut.line_number - 1;
  read_rest(reading);
  if (part.last) end_route(reading);
}

// A file out of GPX's order is read for its waypoints, its routes, then its tracks.
constexpr std::array<Pass, 3> pcx5_parts = {Pass::waypoints, Pass::routes, Pass::tracks};

// "NAME: N track points in N tracks", and the waypoints, routes and skipped lines where there are any.
void write_summary(const Reading& reading) {
  const TextConversion& conversion = reading.conversion;
  TextMessage summary;
  summary << InputText{conversion.track_name} << ": " << reading.lines.points << " track points in "
          << reading.pipeline.tracks_written() << " tracks";
  if (reading.waypoints > 0) summary << ", " << reading.waypoints << " waypoints";
  if (reading.routes > 0) summary << ", " << reading.routes << " routes";
  if (reading.lines.skipped > 0) summary << ", " << reading.lines.skipped << " lines skipped";
  conversion.streams.err.put_text((summary << "\n").view());
}

void convert(const TextConversion& conversion, std::string_view first_line) {
  // The line reading outlives the pipeline, whose reading stage reads its coordinate system.
  LineReading lines{conversion.streams.err};
  TextDocument document{conversion, datum::unchanged_positions(), t_record_lines(lines)};
  documents::DocumentPipeline& pipeline = document.pipeline();
  Reading reading{conversion, pipeline, lines};
  const TextPartRun* const part = conversion.part;
  if (part != nullptr && !part->part.first) {
    const TextCarry& carry = part->carry;
    lines.points = carry.points;
    lines.skipped = carry.skipped;
    reading.waypoints = carry.waypoints;
    reading.routes = carry.routes;
    reading.tracks = carry.tracks;
    reading.track_named = carry.track_named;
    reading.segment_pending = carry.segment_pending;
    reading.next_name = carry.next_name;
    reading.next_name_length = carry.next_name_length;
    pipeline.resume_part(carry.document);
  }
  Pcx5Order order;
  const PassReading passes{
      [](void* state, Pass pass, std::string_view line) { read_pass(*static_cast<Reading*>(state), pass, line); },
      [](void* state, Pass pass, const TextPart& text_part) {
        read_part(*static_cast<Reading*>(state), pass, text_part);
      },
      &reading,
      OrderCheck{[](void* state, std::string_view line) { return static_cast<Pcx5Order*>(state)->section_of(line); },
                 &order, late_pcx5_letters},
      pcx5_parts};
  read_in_passes(conversion, pipeline, first_line, passes);
  if (part != nullptr && !part->part.last) {
    // Written out first: a dropped point's count changes as its batch is written.
    const documents::OpenAtCut open = pipeline.leave_open();
    part->carry = TextCarry{.points = lines.points,
                            .waypoints = reading.waypoints,
                            .routes = reading.routes,
                            .skipped = lines.skipped,
                            .document = open,
                            .segment_pending = reading.segment_pending,
                            .tracks = reading.tracks,
                            .track_named = reading.track_named,
                            .route_open = reading.route_open,
                            .in_route = reading.order.in_route,
                            .reached = reading.reached,
                            .next_name = reading.next_name,
                            .next_name_length = reading.next_name_length,
                            .tracks_numbered = reading.tracks_numbered,
                            .track_renamed = reading.track_renamed};
    return;
  }
  pipeline.end_document();
  write_summary(reading);
}

}  // namespace

}  // namespace pcx5

void convert_pcx5(const TextConversion& conversion, std::string_view first_line) {
  pcx5::convert(conversion, first_line);
}

}  // namespace gpxtrack
