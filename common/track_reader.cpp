/*
 * Walks track text once and hands its datum, mode and points to the caller's steps. The Datum line
 * must come before the first point line taken, and that point line settles the mode index used for
 * every later one. The index serves twice: it says how many letters the mode field must show, and
 * how far each column moves right. Coordinates stay views into the line, so a TrackPoint is good
 * only while the line's characters are.
 */
#include "track_reader.h"

#include "clock_fields.h"
#include "decimal_reading.h"
#include "line_input.h"
#include "program_run.h"
#include "text_output.h"
#include "track_text.h"

namespace track {

namespace {

constexpr std::string_view unknown_mode_message = "*Error - illegal format(D or DM or DMS expected).\n";

// Inline in read_track_point, the hot loop of pcxtrack and unitlist; the
// exported functions below are the same code for other readers.
[[gnu::always_inline]] inline bool mode_matches(std::string_view line, int mode_index) {
  // The first mode_index + 1 letters of "DMS", compared one by one: a call
  // to compare one to three bytes costs more than the comparing.
  const auto length = static_cast<std::size_t>(mode_index) + 1;
  // The compare uses the display name, so mode D looks for the "D" of "DEG" and would also accept
  // a line marked DM or DMS.
  const std::string_view name = coordinate_modes[static_cast<std::size_t>(mode_index)].display_name;
  // Guards the indexing below: DMS, for example, needs at least 3 + 3 = 6 characters.
  if (line.size() < mode_name_column + length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (line[mode_name_column + i] != name[i]) return false;
  }
  return true;
}

// A line that ends before the column hands read_integer an empty field.
std::int64_t integer_at(std::string_view line, std::size_t mode_d_column, int mode_index) {
  return read_integer(from_column(line, column_for_mode(mode_d_column, mode_index)));
}

[[gnu::always_inline]] inline TrackPoint point_columns(std::string_view line, int mode_index) {
  const std::string_view latitude = from_column(line, column_for_mode(latitude_column, mode_index));
  const std::string_view longitude = from_column(line, column_for_mode(longitude_column, mode_index));
  // The date and time columns as one "MM/DD/YYYY,hh:mm:ss", as they mostly are.
  ClockFields clock;
  // The usual shape is read in one go; otherwise each field is read alone from its own column.
  // Both ways give the same bases: month 1 becomes 0, year 1996 becomes 96.
  if (read_clock_fields(from_column(line, column_for_mode(month_column, mode_index)), clock)) {
    return TrackPoint{latitude,          longitude,  clock.month - 1, clock.day,
                      clock.year - 1900, clock.hour, clock.minute,    clock.second};
  }
  return TrackPoint{
      latitude,
      longitude,
      integer_at(line, month_column, mode_index) - 1,
      integer_at(line, day_column, mode_index),
      integer_at(line, year_column, mode_index) - 1900,
      integer_at(line, hour_column, mode_index),
      integer_at(line, minute_column, mode_index),
      integer_at(line, second_column, mode_index),
  };
}

[[noreturn]] void fail_mode_check(int mode_index, TextOutput& messages) {
  // "*Error - illegal format(%s expected).\n" of the mode's display name
  messages.put_text("*Error - illegal format(");
  messages.put_text(coordinate_modes[static_cast<std::size_t>(mode_index)].display_name);
  fail(messages, " expected).\n");
}

}  // namespace

bool mode_field_matches(std::string_view line, int mode_index) { return mode_matches(line, mode_index); }

int mode_of_line(std::string_view line) {
  // Longest name first, because a DMS line matches all three modes; starting at D would never
  // reach the others.
  for (int mode_index = mode_dms; mode_index >= mode_d; --mode_index) {
    if (mode_matches(line, mode_index)) return mode_index;
  }
  return no_mode;
}

int detect_coordinate_mode(std::string_view line, TextOutput& messages) {
  const int mode_index = mode_of_line(line);
  if (mode_index == no_mode) fail(messages, unknown_mode_message);
  return mode_index;
}

TrackPoint read_track_point(std::string_view line, int mode_index, TextOutput& messages) {
  // The check comes before the columns, whose places hold only for a line in this mode.
  if (!mode_matches(line, mode_index)) fail_mode_check(mode_index, messages);
  return point_columns(line, mode_index);
}

TrackPoint read_point_columns(std::string_view line, int mode_index) { return point_columns(line, mode_index); }

ReadEnd read_track_text(Streams& streams, const TrackSteps& steps) {
  LineInput& input = streams.in;
  TextOutput& messages = streams.out;
  const std::string_view datum_line = skip_to_prefix_or_fail(input, datum_prefix, messages);
  // The step gets everything from column 6 on: of "Datum,Tokyo mean,Bessel 1841" it sees "Tokyo
  // mean,Bessel 1841".
  steps.datum_step(steps.context, from_column(datum_line, datum_name_column));

  std::string_view text = skip_to_prefix_or_fail(input, point_prefix, messages);
  const int mode_index = detect_coordinate_mode(text, messages);
  steps.mode_step(steps.context, mode_index);

  // The first point line is already in text, so the body runs before another line is fetched.
  // line_test is asked before every line, also those that are no points and are passed over.
  do {
    if (!steps.line_test(steps.context)) return ReadEnd::stopped;
    if (text.starts_with(point_prefix)) {
      steps.point_step(steps.context, read_track_point(text, mode_index, messages), mode_index);
    }
  } while (input.next_line(text));
  return ReadEnd::end_of_input;
}

}  // namespace track
