#include "track_reader.h"

#include <string>

#include "number_text.h"
#include "text_io.h"
#include "track_text.h"

namespace track {

namespace {

constexpr std::string_view unexpected_eof_message = "*Error - Unexpected EOF.\n";
constexpr std::string_view unknown_mode_message = "*Error - illegal format(D or DM or DMS expected).\n";

// A column beyond the end of the line reads as an empty field.
std::string_view from_column(std::string_view line, std::size_t column) {
  return column < line.size() ? line.substr(column) : std::string_view{};
}

bool mode_field_matches(std::string_view line, int mode_index) {
  // The first mode_index + 1 letters of "DMS", compared one by one: a call
  // to compare one to three bytes costs more than the comparing.
  const auto length = static_cast<std::size_t>(mode_index) + 1;
  const std::string_view name = coordinate_modes[static_cast<std::size_t>(mode_index)].display_name;
  if (line.size() < mode_name_column + length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (line[mode_name_column + i] != name[i]) return false;
  }
  return true;
}

std::int64_t integer_at(std::string_view line, std::size_t mode_d_column, int mode_index) {
  return read_integer(from_column(line, column_for_mode(mode_d_column, mode_index)));
}

[[noreturn]] void fail_mode_check(int mode_index) {
  std::string message = "*Error - illegal format(";
  message += coordinate_modes[static_cast<std::size_t>(mode_index)].display_name;
  message += " expected).\n";
  fail(standard_output(), message);
}

}  // namespace

std::optional<std::string_view> read_track_line() { return standard_input().next_line(); }

int detect_coordinate_mode(std::string_view line) {
  for (int mode_index = mode_dms; mode_index >= mode_d; --mode_index) {
    if (mode_field_matches(line, mode_index)) return mode_index;
  }
  fail(standard_output(), unknown_mode_message);
}

TrackPoint read_track_point(std::string_view line, int mode_index) {
  if (!mode_field_matches(line, mode_index)) fail_mode_check(mode_index);
  const std::string_view latitude = from_column(line, column_for_mode(latitude_column, mode_index));
  const std::string_view longitude = from_column(line, column_for_mode(longitude_column, mode_index));
  // The date and time columns as one "MM/DD/YYYY,hh:mm:ss", as they mostly are.
  static_assert(day_column == month_column + 3 && year_column == month_column + 6 && hour_column == month_column + 11 &&
                minute_column == month_column + 14 && second_column == month_column + 17);
  ClockFields clock;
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

ReadEnd read_track_text(const TrackSteps& steps) {
  std::optional<std::string_view> line;
  do {
    line = read_track_line();
    if (!line) fail(standard_output(), unexpected_eof_message);
  } while (!line->starts_with(datum_prefix));
  steps.datum_step(from_column(*line, datum_name_column));

  do {
    line = read_track_line();
    if (!line) fail(standard_output(), unexpected_eof_message);
  } while (!line->starts_with(point_prefix));
  const int mode_index = detect_coordinate_mode(*line);
  steps.mode_step(mode_index);

  LineInput& input = standard_input();
  std::string_view text = *line;
  do {
    if (!steps.line_test()) return ReadEnd::stopped;
    if (text.starts_with(point_prefix)) steps.point_step(read_track_point(text, mode_index), mode_index);
  } while (input.next_line(text));
  return ReadEnd::end_of_input;
}

}  // namespace track
