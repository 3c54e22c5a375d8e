// The date and time columns of a track point line read in one piece, the
// way nearly every line writes them; for the two readers of track text,
// whose hot loops call it, and not in the header that every program includes.
#pragma once

#include <cstddef>
#include <string_view>

#include "byte_scans.h"
#include "decimal_reading.h"
#include "track_text.h"

namespace track {

// The date and time of a track point line as they mostly stand, from the
// month column on: "MM/DD/YYYY,hh:mm:ss" with exactly those digits and no
// digit behind.
inline constexpr std::string_view clock_fields_shape = "MM/DD/YYYY,hh:mm:ss";
static_assert(day_column == month_column + 3 && year_column == month_column + 6 && hour_column == month_column + 11 &&
              minute_column == month_column + 14 && second_column == month_column + 17);

struct ClockFields {
  int month;  // from 1
  int day;
  int year;
  int hour;
  int minute;
  int second;
};

namespace clock_detail {

inline constexpr std::size_t separator_places[] = {2, 5, 10, 13, 16};
inline constexpr std::size_t digit_places[] = {0, 1, 3, 4, 6, 7, 8, 9, 11, 12, 14, 15, 17, 18};

inline bool separators_in_place(const char* p) {
  for (std::size_t i : separator_places) {
    if (p[i] != clock_fields_shape[i]) return false;
  }
  return true;
}

inline ClockFields fields_of(const char* p) {
  const auto pair = [p](std::size_t i) { return (p[i] - '0') * 10 + (p[i + 1] - '0'); };
  return ClockFields{pair(0), pair(3), pair(6) * 100 + pair(8), pair(11), pair(14), pair(17)};
}

inline bool nothing_digit_behind(std::string_view text) {
  return text.size() == clock_fields_shape.size() || !is_decimal_digit(text[clock_fields_shape.size()]);
}

}  // namespace clock_detail

// The plain reading, which a portable build uses alone; the tests and
// benchmarks hold the two to each other.
inline bool read_clock_fields_plain(std::string_view text, ClockFields& fields) {
  using namespace clock_detail;
  if (text.size() < clock_fields_shape.size()) return false;
  const char* const p = text.data();
  for (std::size_t i : digit_places) {
    if (!is_decimal_digit(p[i])) return false;
  }
  if (!separators_in_place(p) || !nothing_digit_behind(text)) return false;
  fields = fields_of(p);
  return true;
}

// True and the fields when the text has that shape: each is what
// read_integer gives at its place then. False for any other text. Inline,
// so that the fields stay in registers.
inline bool read_clock_fields(std::string_view text, ClockFields& fields) {
  using namespace clock_detail;
#if defined(TRACK_SSE2_SCANS)
  // The digits and separators of the first 16 characters in one comparison each.
  if (text.size() < clock_fields_shape.size()) return false;
  const char* const p = text.data();
  constexpr unsigned first_digit_places = 0xDBDB;      // 0-1 3-4 6-9 11-12 14-15
  constexpr unsigned first_separator_places = 0x2424;  // 2 5 10 13
  if ((digit_bits(p) & first_digit_places) != first_digit_places) return false;
  if ((pattern_bits(p, clock_fields_shape.data()) & first_separator_places) != first_separator_places) return false;
  if (p[16] != ':' || !is_decimal_digit(p[17]) || !is_decimal_digit(p[18])) return false;
  if (!nothing_digit_behind(text)) return false;
  fields = fields_of(p);
  return true;
#else
  return read_clock_fields_plain(text, fields);
#endif
}

}  // namespace track
