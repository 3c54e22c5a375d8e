// The texts every document writer writes of a point and of a name, one
// copy each: a coordinate with eight decimals, a height as written, a time
// in ISO 8601, and a name or comment from its XML text into JSON's or CSV's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "datum_shift.h"
#include "document_writer.h"
#include "fixed_writing.h"
#include "jst_shift.h"
#include "layout.h"
#include "stamp_shapes.h"

namespace documents {

// Inline: every writer's loop writes them for every point.

// "%.8f" of a coordinate, from its units where the datum shift knew them.
inline char* put_coordinate(char* out, double degrees, std::int64_t units) {
  if (units == datum::no_eight_decimal_units) return track::put_fixed(out, degrees, 0, coordinate_decimals, false);
  return track::put_scaled(out, false, static_cast<std::uint64_t>(units), coordinate_decimals);
}

// The same for a longitude, in [-180, 180): the meridian of 180 degrees is written as -180.
inline constexpr std::string_view antimeridian = "180.00000000";
inline constexpr std::string_view antimeridian_west = "-180.00000000";
inline char* put_longitude(char* out, double degrees, std::int64_t units) {
  char* const end = put_coordinate(out, degrees, units);
  // Only a longitude that may print as 180 is looked at again.
  if (degrees < 179.999999 || std::string_view(out, static_cast<std::size_t>(end - out)) != antimeridian) return end;
  return track::put_text(out, antimeridian_west);
}

// A height with as many decimals as its text had.
inline char* put_elevation(char* out, double metres, int decimals) {
  return track::put_fixed(out, metres, 0, decimals, false);
}

// "YYYY-MM-DDTHH:MM:SSZ", or "YYYY-MM-DDTHH:MM:SS.fffZ" with the fraction as written.
inline char* put_utc_time(char* out, track::DateMemo& dates, std::int64_t seconds_since_1970, SecondFraction fraction) {
  using track::utc_time_shape;
  const track::CivilTime t = dates.civil_from_seconds(seconds_since_1970);
  track::put_layout_literals<utc_time_shape>(out);
  track::put_digit_field<utc_time_shape, 'Y'>(out, static_cast<unsigned>(t.year));
  track::put_digit_field<utc_time_shape, 'M'>(out, t.month);
  track::put_digit_field<utc_time_shape, 'D'>(out, t.day);
  track::put_digit_field<utc_time_shape, 'h'>(out, t.hour);
  track::put_digit_field<utc_time_shape, 'm'>(out, t.minute);
  track::put_digit_field<utc_time_shape, 's'>(out, t.second);
  if (fraction.digits == 0) return out + utc_time_shape.size();
  // The fraction goes before the zone letter that ends the shape.
  out += utc_time_shape.size() - 1;
  *out++ = fraction_point.front();
  track::put_digits(out, fraction.value, fraction.digits);
  out += fraction.digits;
  *out++ = utc_time_shape.back();
  return out;
}

// The same time in a zone east of UTC: "YYYY-MM-DDTHH:MM:SS[.fff]+HH:MM".
inline constexpr std::string_view zone_suffix_shape = "+HH:MM";
char* put_zoned_time(char* out, track::DateMemo& dates, std::int64_t seconds_since_1970, SecondFraction fraction,
                     std::int64_t zone_seconds);

// A time with its fraction as long as it may be, and its zone's suffix.
inline constexpr std::size_t zoned_time_length =
    track::utc_time_shape.size() - 1 + fraction_point.size() + max_fraction_digits + zone_suffix_shape.size();

// An XML text (UTF-8 with &amp; &lt; &gt; &quot; &apos; as GPX writes them)
// as a JSON string's characters, without its quotes: '"' and '\' escaped.
char* put_json_characters(char* out, std::string_view xml_text);

// The first characters that make a spreadsheet (Excel, LibreOffice Calc,
// Google Sheets) read a CSV field as a formula, or drop them and read one
// behind them (a tab, a carriage return); a field of text that starts with
// one gets the text mark before it, so that it stays text.
inline constexpr std::string_view formula_starts = "=+-@\t\r";
inline constexpr char text_mark = '\'';
// A minus alone is no formula, and every spreadsheet reads it as text: the
// name of standard input stays as it always was.
inline constexpr std::string_view lone_minus = "-";

// An XML text as a CSV field (RFC 4180): quoted, its quotes doubled, where
// it holds a comma, a quote or a line end; as it is otherwise; and marked
// as text where it starts like a formula. Only texts go through here (names
// of tracks and files): the numbers, negative ones among them, are written
// as they are.
char* put_csv_field(char* out, std::string_view xml_text);

}  // namespace documents
