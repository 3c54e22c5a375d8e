// Reading of the numbers in track text, as the C conversions read them but
// without their locale and without hexadecimal, "inf" or "nan".
#pragma once

#include <cstdint>
#include <string_view>

namespace track {

// White space as the C conversions skip it: blank, or \t \n \v \f \r.
bool is_c_space(char c);

// Past the white space and the sign in front of a number, which sets `negative`.
const char* skip_to_digits(const char* p, const char* end, bool& negative);

// A decimal number at the start of the text: white space, an optional sign,
// digits with an optional point, an optional exponent; the correctly rounded
// double, infinity or 0 beyond a double's range. Where no number begins, 0.
double read_decimal(std::string_view text);

// The same, false where no number begins the text (no digit before or behind
// its point): a field of text where a number should be.
bool read_decimal_number(std::string_view text, double& value);

// The same by the plain code alone, which a portable build uses throughout;
// the tests and benchmarks hold the two to each other.
double read_decimal_plain(std::string_view text);

// A number in the shape of track text's coordinates, at the start of the
// text: blanks, a sign, up to max_usual_whole_digits whole digits,
// a point, decimals, at most 15 digits in all and no exponent; found 16
// bytes at a time where the build can.
inline constexpr int max_usual_whole_digits = 8;
struct UsualDecimal {
  bool negative;
  std::uint64_t whole;
  std::uint64_t decimals;  // the digits after the point as one integer
  int first_two_decimals;  // as a number, where there are two
  int decimal_count;
};
// False for a text of any other shape.
bool split_usual_decimal(std::string_view text, UsualDecimal& number);

// An integer at the start of the text: blanks and tabs, an optional sign,
// decimal digits; clamped to the range of int. Where no digit follows, 0.
int read_integer(std::string_view text);

}  // namespace track
