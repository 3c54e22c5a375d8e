#include "track_text_gpx.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "clock_fields.h"
#include "decimal_reading.h"
#include "document_pipeline.h"
#include "fixed_writing.h"
#include "jst_shift.h"
#include "powers_of_ten.h"
#include "sexagesimal.h"
#include "stamp_shapes.h"
#include "text_document.h"
#include "text_io.h"
#include "text_message.h"
#include "text_reading.h"
#include "track_reader.h"
#include "track_text.h"

namespace gpxtrack {

namespace {

using documents::Batch;

constexpr std::size_t datum_field_count = 8;  // Datum, name, ellipsoid, DA, DF x 10^4, DX, DY, DZ
constexpr std::size_t first_parameter_field = 3;
constexpr double track_text_df_scale = 1e4;  // the Datum line gives DF times 10^4

// The comma-separated fields of the Datum line, as many as it has up to the count.
std::size_t split_fields(std::string_view line, std::array<std::string_view, datum_field_count>& fields) {
  std::size_t count = 0;
  while (count < fields.size()) {
    const std::size_t comma = line.find(',');
    fields[count++] = line.substr(0, comma);
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  return count;
}

datum::DatumShift shift_or_fail(const TextConversion& conversion, std::string_view datum_line) {
  std::array<std::string_view, datum_field_count> fields{};
  const std::size_t count = split_fields(datum_line, fields);
  const std::string_view name = count > 1 ? fields[1] : std::string_view{};
  const std::span<const std::string_view> numbers(fields.data() + first_parameter_field,
                                                  count > first_parameter_field ? count - first_parameter_field : 0);
  datum::DatumChoice datum;
  if (!datum::choose_datum(name, numbers, track_text_df_scale, datum)) {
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

// DM and DMS from the digits themselves: the minutes and seconds as one
// fraction of exact integers, so that one rounding makes the fraction and
// one the sum. False where the text has another shape, or too few decimals
// to hold the minutes and the whole seconds.
bool degrees_from_digits(std::string_view text, int mode_index, double& degrees) {
  track::UsualDecimal number;
  if (!track::split_usual_decimal(text, number)) return false;
  const auto count = static_cast<std::size_t>(number.decimal_count);
  double fraction = 0;
  if (mode_index == track::mode_dm) {
    constexpr std::size_t minute_digits = 2;
    if (count < minute_digits) return false;
    fraction = static_cast<double>(number.decimals) / (60 * track::double_powers_of_ten[count - minute_digits]);
  } else {
    // decimals = minutes x 10^(count - 2) + seconds x 10^(count - 4), and
    // minutes / 60 + seconds / 3600 = (decimals - 40 x minutes x 10^(count - 4)) / (3600 x 10^(count - 4)).
    constexpr std::size_t minute_and_second_digits = 4;
    if (count < minute_and_second_digits) return false;
    const auto minutes = static_cast<std::uint64_t>(number.first_two_decimals);
    const std::size_t second_decimals = count - minute_and_second_digits;
    fraction = static_cast<double>(number.decimals - 40 * minutes * track::integer_powers_of_ten[second_decimals]) /
               (3600 * track::double_powers_of_ten[second_decimals]);
  }
  const double magnitude = static_cast<double>(number.whole) + fraction;
  degrees = number.negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

double degrees_from_text(std::string_view text, int mode_index) {
  double degrees = 0;
  if (mode_index != track::mode_d && degrees_from_digits(text, mode_index, degrees)) return degrees;
  return degrees_from_notation(track::read_decimal(text), mode_index);
}

bool read_degrees(std::string_view text, int mode_index, double& degrees) {
  if (mode_index == track::mode_d) return track::read_decimal_number(text, degrees);
  if (degrees_from_digits(text, mode_index, degrees)) return true;
  double value = 0;
  if (!track::read_decimal_number(text, value)) return false;
  degrees = degrees_from_notation(value, mode_index);
  return true;
}

// Out of line: the fallback stays out of the hot reading of the usual texts.
[[gnu::noinline]] double degrees_from_notation(double value, int mode_index) {
  if (mode_index == track::mode_d) return value;
  const double degrees = track::degrees_from_track_notation(std::fabs(value), mode_index == track::mode_dms);
  return std::signbit(value) ? -degrees : degrees;
}

namespace {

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

// A track point line's fields as the loop reads them: where its position
// texts start, its date and time, and its segment flag.
struct PointFields {
  // Left unset: every reading sets every field, once per line of the hot loop.
  std::size_t latitude_start;
  std::size_t longitude_start;
  std::size_t position_end;  // behind the longitude's text
  std::int64_t month;        // from 1
  std::int64_t day;
  std::int64_t year;
  std::int64_t hour;
  std::int64_t minute;
  std::int64_t second;
  documents::SecondFraction fraction;
  bool flagged;
};

// The suite's own lines: commas at their columns and the clock fields in
// their usual shape, read at the fixed columns exactly as they always were.
bool read_fixed_columns(std::string_view line, int mode_index, PointFields& fields) {
  const std::size_t latitude = track::column_for_mode(track::latitude_column, mode_index);
  const std::size_t longitude = track::column_for_mode(track::longitude_column, mode_index);
  const std::size_t month = track::column_for_mode(track::month_column, mode_index);
  const std::size_t clock_end = month + track::point_clock_shape.size();
  // Each field starts with the comma behind the one before: a blank stands
  // between the comma and a coordinate's column, none before the month's.
  if (line.size() < clock_end || line[latitude - 2] != ',' || line[longitude - 2] != ',' || line[month - 1] != ',' ||
      (line.size() > clock_end && line[clock_end] != ',')) {
    return false;
  }
  track::ClockFields clock;
  if (!track::read_clock_fields(line.substr(month), clock)) return false;
  const std::size_t flag = track::column_for_mode(track::flag_column, mode_index);
  fields.latitude_start = latitude;
  fields.longitude_start = longitude;
  fields.position_end = month - 1;
  fields.month = clock.month;
  fields.day = clock.day;
  fields.year = clock.year;
  fields.hour = clock.hour;
  fields.minute = clock.minute;
  fields.second = clock.second;
  fields.fraction = {};
  fields.flagged = flag < line.size() && line[flag] == '1';
  return true;
}

// A field of at most `most` digits, blanks around them allowed; false for
// any other text. Two digits for all but the year keep every time far
// inside the calendar's range.
bool read_digits(std::string_view text, std::int64_t& value, std::size_t most = 2) {
  text = track::without_blanks(text);
  if (text.empty() || text.size() > most) return false;
  value = 0;
  for (const char c : text) {
    if (!track::is_decimal_digit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// Splits the text at the separator into exactly `count` parts.
template <std::size_t count>
bool split_exactly(std::string_view text, char separator, std::array<std::string_view, count>& parts) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t at = text.find(separator);
    if ((at == std::string_view::npos) != (i + 1 == count)) return false;
    parts[i] = text.substr(0, at);
    if (at != std::string_view::npos) text.remove_prefix(at + 1);
  }
  return true;
}

// "ss" or "ss.fff": the whole seconds and the fraction's digits as written.
bool read_seconds(std::string_view text, std::int64_t& second, documents::SecondFraction& fraction) {
  text = track::without_blanks(text);
  const std::size_t point = text.find('.');
  fraction = {};
  if (point == std::string_view::npos) return read_digits(text, second);
  const std::string_view digits = text.substr(point + 1);
  if (!read_digits(text.substr(0, point), second) || digits.empty()) return false;
  for (const char c : digits) {
    if (!track::is_decimal_digit(c)) return false;
    // Beyond nanoseconds the digits say nothing a GPX reader keeps.
    if (fraction.digits == documents::max_fraction_digits) continue;
    fraction.value = fraction.value * 10 + static_cast<std::uint32_t>(c - '0');
    ++fraction.digits;
  }
  return true;
}

// Four digits and one more, so that a year past 9999 is read and refused as such.
constexpr std::size_t year_digits = 5;

// Any other line by its commas: TP, the mode, latitude, longitude,
// MM/DD/YYYY, hh:mm:ss with or without a fraction, and the segment flag,
// which may be empty (0) or absent.
bool read_by_commas(std::string_view line, PointFields& fields) {
  std::array<std::size_t, 7> starts{};
  std::array<std::string_view, 7> field{};
  std::size_t count = 0;
  for (std::size_t at = 0; count < field.size();) {
    const std::size_t comma = line.find(',', at);
    starts[count] = at;
    field[count++] = line.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  constexpr std::size_t latitude = 2;
  constexpr std::size_t longitude = 3;
  constexpr std::size_t date = 4;
  constexpr std::size_t time = 5;
  constexpr std::size_t flag = 6;
  if (count < flag) return false;
  std::array<std::string_view, 3> date_parts{};
  std::array<std::string_view, 3> time_parts{};
  if (!split_exactly(field[date], '/', date_parts) || !split_exactly(field[time], ':', time_parts) ||
      !read_digits(date_parts[0], fields.month) || !read_digits(date_parts[1], fields.day) ||
      !read_digits(date_parts[2], fields.year, year_digits) || !read_digits(time_parts[0], fields.hour) ||
      !read_digits(time_parts[1], fields.minute) || !read_seconds(time_parts[2], fields.second, fields.fraction)) {
    return false;
  }
  fields.latitude_start = starts[latitude];
  fields.longitude_start = starts[longitude];
  fields.position_end = starts[longitude] + field[longitude].size();
  fields.flagged = count > flag && track::without_blanks(field[flag]) == "1";
  return true;
}

// A waypoint line's fields: WP, the mode, its name, latitude, longitude,
// MM/DD/YYYY, hh:mm:ss (both empty where it has no time) and a comment,
// which runs to the line's end, commas and all.
struct WaypointFields {
  std::string_view name;
  std::string_view latitude;
  std::string_view longitude;
  std::string_view date;
  std::string_view time;
  std::string_view comment;
};

bool split_waypoint_line(std::string_view line, WaypointFields& fields) {
  constexpr std::size_t fields_before_comment = 7;
  std::array<std::string_view, fields_before_comment> field{};
  for (std::size_t i = 0; i < field.size(); ++i) {
    const std::size_t comma = line.find(',');
    field[i] = line.substr(0, comma);
    if (comma == std::string_view::npos) {
      if (i + 1 < field.size()) return false;
      line = {};
      break;
    }
    line.remove_prefix(comma + 1);
  }
  fields = WaypointFields{track::without_blanks(field[2]),
                          field[3],
                          field[4],
                          track::without_blanks(field[5]),
                          track::without_blanks(field[6]),
                          track::without_blanks(line)};
  return true;
}

// The time of a waypoint line as written, or no time where both fields are empty.
bool read_waypoint_time(const WaypointFields& fields, PointFields& clock, bool& timed) {
  timed = !fields.date.empty() || !fields.time.empty();
  if (!timed) return true;
  std::array<std::string_view, 3> date_parts{};
  std::array<std::string_view, 3> time_parts{};
  return split_exactly(fields.date, '/', date_parts) && split_exactly(fields.time, ':', time_parts) &&
         read_digits(date_parts[0], clock.month) && read_digits(date_parts[1], clock.day) &&
         read_digits(date_parts[2], clock.year, year_digits) && read_digits(time_parts[0], clock.hour) &&
         read_digits(time_parts[1], clock.minute) && read_seconds(time_parts[2], clock.second, clock.fraction);
}

}  // namespace

bool is_waypoint_line(std::string_view line) { return line.starts_with(waypoint_prefix); }

namespace {

// Track text in GPX's order: its waypoint lines before its track point lines.
Section track_text_section(void* /*state*/, std::string_view line) {
  return is_waypoint_line(line)                  ? Section::waypoints
         : line.starts_with(track::point_prefix) ? Section::tracks
                                                 : Section::none;
}
constexpr std::string_view late_track_text_letters = waypoint_prefix.substr(0, 1);

// The time of the fields as seconds since 1970 in UTC, or why it is none.
inline std::string_view time_or_why_not(const PointFields& fields, std::int64_t zone_seconds, track::MonthMemo& months,
                                        std::int64_t& seconds) {
  seconds =
      months.seconds_from_fields(fields.year, fields.month - 1, fields.day, fields.hour, fields.minute, fields.second) -
      zone_seconds;
  return !track::date_exists(fields.year, fields.month, fields.day)             ? "its date does not exist"
         : !track::clock_time_exists(fields.hour, fields.minute, fields.second) ? "its time does not exist"
         : seconds < earliest_second || seconds > latest_second ? "its time lies outside the years 1 to 9999"
                                                                : std::string_view{};
}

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
  if (!read_fixed_columns(line, reading.mode_index, fields) && !read_by_commas(line, fields)) return fields_unreadable;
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
};

[[gnu::noinline]] void skip_line(TextReading& reading, std::uint64_t line_number, std::string_view why) {
  warn_skipped_line(reading.pipeline, line_number, why);
  ++reading.points.skipped;
}

[[gnu::noinline]] void read_waypoint(TextReading& reading, std::string_view line, std::uint64_t line_number,
                                     track::MonthMemo& months) {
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
  std::uint64_t line_number = 1;
  track::MonthMemo months;
  bool break_pending = false;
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
    if (!read_fixed_columns(line, points.mode_index, fields) && !read_by_commas(line, fields)) {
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
  const PassReading passes{[](void* state, Pass pass, std::string_view /*datum_line*/) {
                             TextReading& text = *static_cast<TextReading*>(state);
                             text.pass = pass;
                             read_lines(text);
                           },
                           &reading, OrderCheck{track_text_section, nullptr, late_track_text_letters},
                           track_text_parts};
  read_in_passes(conversion, pipeline, datum_line, passes);
  // The points' positions are read behind the loop: their count is known once they are written.
  pipeline.write_waiting();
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
