#include "dmslist.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "jst_shift.h"
#include "number_text.h"
#include "text_io.h"
#include "track_text.h"

namespace dmslist {

namespace {

using track::fail;
using track::standard_error;

constexpr std::string_view unexpected_eof_message = "*Error - Unexpected EOF.\n";
constexpr std::string_view illegal_datum_message = "*Error - illegal Datum('Tokyo mean' expected).\n";
constexpr std::string_view illegal_modes_message = "*Error - illegal modes('DMS' expected).\n";
constexpr std::string_view illegal_line_message = "*Error - illegal line format.\n";
constexpr std::string_view tokyo_mean = "Tokyo mean";  // columns 6 to 15 of the Datum line
constexpr std::string_view dms_name = "DMS";
constexpr std::size_t seconds_decimals = 5;  // "%6.5f": the fifth decimal is the tenth of a second

// The fields of the current line, taken one after the other, each up to a
// character of its own delimiter set.
class FieldReader {
 public:
  explicit FieldReader(std::string_view line) : rest_(line) {}

  // The next field; a line without one ends the run.
  std::string_view next_field(std::string_view delimiters) {
    const std::size_t start = rest_.find_first_not_of(delimiters);
    if (start == std::string_view::npos) fail(standard_error(), illegal_line_message);
    rest_.remove_prefix(start);
    const std::size_t end = std::min(rest_.find_first_of(delimiters), rest_.size());
    const std::string_view field = rest_.substr(0, end);
    rest_.remove_prefix(std::min(end + 1, rest_.size()));
    return field;
  }

 private:
  std::string_view rest_;
};

std::string_view next_line_or_fail() {
  const std::optional<std::string_view> line = track::standard_input().next_line();
  if (!line) fail(standard_error(), unexpected_eof_message);
  return *line;
}

void check_preamble() {
  std::string_view line;
  do line = next_line_or_fail();
  while (!line.starts_with(track::datum_prefix));
  if (line.substr(std::min(line.size(), track::datum_name_column), tokyo_mean.size()) != tokyo_mean) {
    fail(standard_error(), illegal_datum_message);
  }
}

// The first track point line, which the listing starts with.
std::string_view first_track_point() {
  std::string_view line;
  do line = next_line_or_fail();
  while (!line.starts_with(track::point_prefix));
  if (line.substr(std::min(line.size(), track::mode_name_column), dms_name.size()) != dms_name) {
    fail(standard_error(), illegal_modes_message);
  }
  return line;
}

// "%y/%m/%d %H:%M:%S": 17 characters.
char* put_time_stamp(char* out, const track::CivilTime& t) {
  track::put_two_digits(out, track::two_digit_year(t.year));
  out[2] = '/';
  track::put_two_digits(out + 3, t.month);
  out[5] = '/';
  track::put_two_digits(out + 6, t.day);
  out[8] = ' ';
  return track::put_clock_time(out + 9, t.hour, t.minute, t.second);
}

void list_line(std::string_view line) {
  FieldReader fields(line);
  if (!fields.next_field(",").starts_with(track::point_prefix)) return;
  if (!fields.next_field(",").starts_with(dms_name)) fail(standard_error(), illegal_modes_message);
  const double latitude = track::read_decimal(fields.next_field(","));
  const double longitude = track::read_decimal(fields.next_field(","));
  const std::int64_t month = track::read_integer(fields.next_field("/"));
  const std::int64_t day = track::read_integer(fields.next_field("/"));
  const std::int64_t year = track::read_integer(fields.next_field(","));
  const std::int64_t hour = track::read_integer(fields.next_field(":"));
  const std::int64_t minute = track::read_integer(fields.next_field(":"));
  const std::int64_t second = track::read_integer(fields.next_field(","));

  // "%s N%s E%s\n"
  std::array<char, 768> text{};
  char* out = put_time_stamp(text.data(), track::jst_shift(year, month - 1, day, hour, minute, second));
  const std::string latitude_text = dms_text(latitude);
  const std::string longitude_text = dms_text(longitude);
  out = std::copy_n(" N", 2, out);
  out = std::copy(latitude_text.begin(), latitude_text.end(), out);
  out = std::copy_n(" E", 2, out);
  out = std::copy(longitude_text.begin(), longitude_text.end(), out);
  track::standard_output().put_line({text.data(), static_cast<std::size_t>(out - text.data())});
}

}  // namespace

std::string dms_text(double value) {
  const track::NumberText fixed = track::fixed_text(value, 6, static_cast<int>(seconds_decimals), false);
  std::string_view digits = fixed.view();
  const std::size_t point = digits.find('.');
  // Infinity and NaN have no decimals to split.
  if (point == std::string_view::npos) return std::string(digits.substr(digits.find_first_not_of(' ')));
  const std::string_view degrees = digits.substr(0, point);
  const std::string_view decimals = digits.substr(point + 1);
  std::string text;
  text.reserve(degrees.size() + 10);
  text.append(degrees).append(":").append(decimals.substr(0, 2)).append(":").append(decimals.substr(2, 2));
  text.append(".").append(decimals.substr(4, 1));
  // Seconds rounded up to 60.0 become the next minute. Only the first digit
  // is looked at, so 60.0 to 69.9 all carry: the rule of the format.
  if (text[text.rfind(':') + 1] == '6') {
    const std::size_t first_colon = text.find(':');
    std::int64_t whole_degrees = track::read_integer(text);
    std::int64_t minutes = track::read_integer(std::string_view(text).substr(first_colon + 1)) + 1;
    if (minutes >= 60) {
      minutes = 0;
      ++whole_degrees;
    }
    // "%d:%02d:00.0"
    std::array<char, 32> carried{};
    char* out = carried.data();
    if (whole_degrees < 0) *out++ = '-';
    out = track::put_unsigned(out, static_cast<std::uint64_t>(whole_degrees < 0 ? -whole_degrees : whole_degrees));
    *out++ = ':';
    track::put_two_digits(out, static_cast<unsigned>(minutes));
    out = std::copy_n(":00.0", 5, out + 2);
    text.assign(carried.data(), out);
  }
  return text;
}

int run(int, char**) {
  check_preamble();
  std::optional<std::string_view> line = first_track_point();
  for (; line; line = track::standard_input().next_line()) list_line(*line);
  return 0;
}

}  // namespace dmslist
