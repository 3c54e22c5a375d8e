// The date and time columns of a track point line read in one piece, the
// way nearly every line writes them; for the two readers of track text,
// whose hot loops call it, and not in the header that every program includes.
#pragma once

#include <cstddef>
#include <string_view>

#include "byte_scans.h"
#include "decimal_digit.h"
#include "layout.h"
#include "stamp_shapes.h"
#include "track_text.h"

namespace track {

// The date and time of a track point line as they mostly stand, from the
// month column on: point_clock_shape with exactly those digits and no digit behind.
static_assert(day_column == month_column + layout_field(point_clock_shape, 'D').offset &&
              year_column == month_column + layout_field(point_clock_shape, 'Y').offset &&
              hour_column == month_column + layout_field(point_clock_shape, 'h').offset &&
              minute_column == month_column + layout_field(point_clock_shape, 'm').offset &&
              second_column == month_column + layout_field(point_clock_shape, 's').offset);

struct ClockFields {
  int month;  // from 1
  int day;
  int year;
  int hour;
  int minute;
  int second;
};

namespace clock_detail {

inline ClockFields fields_of(const char* p) {
  return ClockFields{digit_field<point_clock_shape, 'M'>(p), digit_field<point_clock_shape, 'D'>(p),
                     digit_field<point_clock_shape, 'Y'>(p), digit_field<point_clock_shape, 'h'>(p),
                     digit_field<point_clock_shape, 'm'>(p), digit_field<point_clock_shape, 's'>(p)};
}

inline bool nothing_digit_behind(std::string_view text) {
  return text.size() == point_clock_shape.size() || !is_decimal_digit(text[point_clock_shape.size()]);
}

// The places among the first `count` of the shape that hold a digit, or a fixed character, as bits.
constexpr unsigned place_bits(std::string_view shape, std::size_t count, bool digits) {
  unsigned bits = 0;
  for (std::size_t i = 0; i < count && i < shape.size(); ++i) {
    if (is_field_letter(shape[i]) == digits) bits |= 1u << i;
  }
  return bits;
}

}  // namespace clock_detail

// The plain reading, which a portable build uses alone; the tests and
// benchmarks hold the two to each other.
inline bool read_clock_fields_plain(std::string_view text, ClockFields& fields) {
  using namespace clock_detail;
  if (!starts_with_layout<point_clock_shape>(text) || !nothing_digit_behind(text)) return false;
  fields = fields_of(text.data());
  return true;
}

// True and the fields when the text has that shape: each is what
// read_integer gives at its place then. False for any other text. Inline,
// so that the fields stay in registers.
inline bool read_clock_fields(std::string_view text, ClockFields& fields) {
  using namespace clock_detail;
#if defined(TRACK_SSE2_SCANS)
  // The digits and separators of the first 16 characters in one comparison
  // each, then the last three one by one.
  constexpr std::size_t scanned = 16;
  static_assert(point_clock_shape.size() == scanned + 3 && point_clock_shape[scanned] == ':');
  if (text.size() < point_clock_shape.size()) return false;
  const char* const p = text.data();
  constexpr unsigned first_digit_places = place_bits(point_clock_shape, scanned, true);
  constexpr unsigned first_separator_places = place_bits(point_clock_shape, scanned, false);
  if ((digit_bits(p) & first_digit_places) != first_digit_places) return false;
  if ((pattern_bits(p, point_clock_shape.data()) & first_separator_places) != first_separator_places) return false;
  if (p[scanned] != point_clock_shape[scanned] || !is_decimal_digit(p[scanned + 1]) ||
      !is_decimal_digit(p[scanned + 2])) {
    return false;
  }
  if (!nothing_digit_behind(text)) return false;
  fields = fields_of(p);
  return true;
#else
  return read_clock_fields_plain(text, fields);
#endif
}

}  // namespace track
