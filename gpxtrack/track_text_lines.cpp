#include "track_text_lines.h"

#include <cmath>

#include "clock_fields.h"
#include "decimal_reading.h"
#include "powers_of_ten.h"
#include "sexagesimal.h"
#include "stamp_shapes.h"
#include "track_reader.h"
#include "track_text.h"

namespace gpxtrack {

namespace {

constexpr std::size_t first_parameter_field = 3;  // DA, behind "Datum", the name and the ellipsoid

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

}  // namespace

bool is_waypoint_line(std::string_view line) { return line.starts_with(waypoint_prefix); }

DatumLine read_datum_line(std::string_view line) {
  DatumLine datum;
  while (datum.count < datum.fields.size()) {
    const std::size_t comma = line.find(',');
    datum.fields[datum.count++] = line.substr(0, comma);
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  return datum;
}

std::span<const std::string_view> DatumLine::parameters() const {
  return {fields.data() + first_parameter_field, count > first_parameter_field ? count - first_parameter_field : 0};
}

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

bool read_point_fields(std::string_view line, int mode_index, PointFields& fields) {
  return read_fixed_columns(line, mode_index, fields) || read_by_commas(line, fields);
}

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

}  // namespace gpxtrack
