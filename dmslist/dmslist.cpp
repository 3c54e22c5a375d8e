#include "dmslist.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

#include "byte_scans.h"
#include "clock_fields.h"
#include "decimal_reading.h"
#include "fixed_writing.h"
#include "hour_text.h"
#include "jst_shift.h"
#include "layout.h"
#include "line_input.h"
#include "program_run.h"
#include "scaled_decimal.h"
#include "stamp_shapes.h"
#include "text_output.h"
#include "track_text.h"

namespace dmslist {

namespace {

using track::fail;

constexpr std::string_view illegal_datum_message = "*Error - illegal Datum('Tokyo mean' expected).\n";
constexpr std::string_view illegal_modes_message = "*Error - illegal modes('DMS' expected).\n";
constexpr std::string_view illegal_line_message = "*Error - illegal line format.\n";
constexpr std::string_view tokyo_mean = "Tokyo mean";  // columns 6 to 15 of the Datum line
constexpr std::string_view dms_name = "DMS";
constexpr std::size_t seconds_decimals = 5;  // "%6.5f": the fifth decimal is the tenth of a second

// The fields of the current line, taken one after the other, each up to a
// delimiter of its own.
class FieldReader {
 public:
  // A line without the field asked for ends the run with its message on `messages`.
  FieldReader(std::string_view line, track::TextOutput& messages) : rest_(line), messages_(messages) {}

  // The next field; a line without one ends the run.
  std::string_view next_field(char delimiter) {
    const char* start = rest_.data();
    const char* const end = start + rest_.size();
    while (start < end && *start == delimiter) ++start;
    if (start == end) fail(messages_, illegal_line_message);
    const char* const field_end = track::find_byte(start, end, delimiter);
    const std::string_view field(start, static_cast<std::size_t>(field_end - start));
    const char* const rest_start = field_end + (field_end < end ? 1 : 0);
    rest_ = std::string_view(rest_start, static_cast<std::size_t>(end - rest_start));
    return field;
  }

  // What no field has taken yet.
  std::string_view rest() const { return rest_; }

  // The line from the start of a field it gave to the end. A number ends
  // at the delimiter anyway, and the text behind lets the number be read
  // 16 bytes at a time.
  std::string_view line_from(std::string_view field) const {
    return {field.data(), static_cast<std::size_t>(rest_.data() + rest_.size() - field.data())};
  }

 private:
  std::string_view rest_;
  track::TextOutput& messages_;
};

// One run: its streams and the text of the last date and hour written.
struct DmsRun {
  track::Streams& streams;
  track::HourText hour_text{};
};

void check_preamble(track::Streams& streams) {
  const std::string_view line = track::skip_to_prefix_or_fail(streams.in, track::datum_prefix, streams.err);
  if (line.substr(std::min(line.size(), track::datum_name_column), tokyo_mean.size()) != tokyo_mean) {
    fail(streams.err, illegal_datum_message);
  }
}

// The first track point line, which the listing starts with.
std::string_view first_track_point(track::Streams& streams) {
  const std::string_view line = track::skip_to_prefix_or_fail(streams.in, track::point_prefix, streams.err);
  if (line.substr(std::min(line.size(), track::mode_name_column), dms_name.size()) != dms_name) {
    fail(streams.err, illegal_modes_message);
  }
  return line;
}

// "%y/%m/%d %H" of a shifted time.
constexpr std::string_view stamp_to_hour = track::up_to_hour(track::listing_stamp_shape);

char* put_up_to_hour(char* out, const track::CivilTime& t) {
  track::put_layout_literals<stamp_to_hour>(out);
  track::put_digit_field<stamp_to_hour, 'Y'>(out, track::two_digit_year(t.year));
  track::put_digit_field<stamp_to_hour, 'M'>(out, t.month);
  track::put_digit_field<stamp_to_hour, 'D'>(out, t.day);
  track::put_digit_field<stamp_to_hour, 'h'>(out, t.hour);
  return out + stamp_to_hour.size();
}

// "%y/%m/%d %H:%M:%S" of the time moved to Japan Standard Time.
constexpr std::size_t time_stamp_length = track::listing_stamp_shape.size();
constexpr std::string_view latitude_start = " N";
constexpr std::string_view longitude_start = " E";
// "%s N%s E%s", and what the stamp helper stores past its end.
constexpr std::size_t listing_line_capacity = time_stamp_length + track::HourText::capacity + latitude_start.size() +
                                              dms_text_capacity + longitude_start.size() + dms_text_capacity;
static_assert(listing_line_capacity <= track::longest_line_reservation);

void list_line(DmsRun& run, std::string_view line) {
  FieldReader fields(line, run.streams.err);
  if (!fields.next_field(',').starts_with(track::point_prefix)) return;
  if (!fields.next_field(',').starts_with(dms_name)) fail(run.streams.err, illegal_modes_message);
  const std::string_view latitude = fields.next_field(',');
  const std::string_view longitude = fields.next_field(',');
  const std::string_view latitude_number = fields.line_from(latitude);
  const std::string_view longitude_number = fields.line_from(longitude);
  std::int64_t month, day, year, hour, minute, second;
  track::ClockFields clock;
  if (track::read_clock_fields(fields.rest(), clock)) {
    // The fields as the delimiters would give them, all in one.
    month = clock.month;
    day = clock.day;
    year = clock.year;
    hour = clock.hour;
    minute = clock.minute;
    second = clock.second;
  } else {
    month = track::read_integer(fields.next_field('/'));
    day = track::read_integer(fields.next_field('/'));
    year = track::read_integer(fields.next_field(','));
    hour = track::read_integer(fields.next_field(':'));
    minute = track::read_integer(fields.next_field(':'));
    second = track::read_integer(fields.next_field(','));
  }

  char* const text = run.streams.out.line_space(listing_line_capacity);
  char* out = track::put_jst_stamp(run.hour_text, text, track::StampTime{year, month - 1, day, hour, minute, second},
                                   put_up_to_hour);
  out = track::put_text(out, latitude_start);
  out = dms_text(out, latitude_number);
  out = track::put_text(out, longitude_start);
  out = dms_text(out, longitude_number);
  run.streams.out.end_line(out);
}

// Adds one degree away from zero to the degrees text [start, end), an
// optional '-' and digits of any length; returns the new end, one further
// when all the digits were nines.
char* grow_degrees(char* start, char* end) {
  char* const digits = start + (*start == '-' ? 1 : 0);
  for (char* p = end; p > digits;) {
    if (*--p != '9') {
      ++*p;
      return end;
    }
    *p = '0';
  }
  std::memmove(digits + 1, digits, static_cast<std::size_t>(end - digits));
  *digits = '1';
  return end + 1;
}

}  // namespace

char* dms_text(char* out, std::string_view number) {
  // "%6.5f" is written in place and then split: no copy of the degrees.
  char* const start = out;
  const char* const end = track::put_scaled_decimal(start, number, 0, 6, static_cast<int>(seconds_decimals), false);
  const std::string_view digits(start, static_cast<std::size_t>(end - start));
  // Infinity (from a number too large for a double) has no decimals to split.
  if (digits.back() < '0' || digits.back() > '9') {
    const std::string_view word = digits.substr(digits.find_first_not_of(' '));
    std::memmove(start, word.data(), word.size());
    return start + word.size();
  }
  // A finite value always ends in the point and its five decimals:
  // "D.mmsst" becomes "D:mm:ss.t", the minutes staying where they are.
  const std::size_t degrees_length = digits.size() - seconds_decimals - 1;
  char* const point = start + degrees_length;
  const char seconds_tens = point[3];
  const char seconds_units = point[4];
  const char tenths = point[5];
  point[0] = ':';
  point[3] = ':';
  char* const seconds = point + 4;
  seconds[0] = seconds_tens;
  seconds[1] = seconds_units;
  seconds[2] = '.';
  seconds[3] = tenths;
  out = seconds + 4;
  // Seconds rounded up to 60.0 become the next minute. Only the first digit
  // is looked at, so 60.0 to 69.9 all carry: the rule of the format.
  if (*seconds != '6') return out;
  unsigned minutes = static_cast<unsigned>((point[1] - '0') * 10 + (point[2] - '0')) + 1;
  char* degrees_end = point;
  if (minutes >= 60) {
    minutes = 0;
    degrees_end = grow_degrees(start, point);
  }
  // "%d:%02d:00.0", the degrees as written
  *degrees_end = ':';
  track::put_two_digits(degrees_end + 1, minutes);
  return std::copy_n(":00.0", 5, degrees_end + 3);
}

int run(track::Streams& streams, int, char**) {
  DmsRun run{streams};
  check_preamble(streams);
  std::string_view line = first_track_point(streams);
  do list_line(run, line);
  while (streams.in.next_line(line));
  return 0;
}

}  // namespace dmslist
