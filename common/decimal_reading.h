// Reading of the numbers in track text, as the C conversions read them but
// without their locale and without hexadecimal, "inf" or "nan".
#pragma once

#include <string_view>

namespace track {

inline bool is_decimal_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// White space as the C conversions skip it: blank, or \t \n \v \f \r.
bool is_c_space(char c);

// Past the white space and the sign in front of a number, which sets `negative`.
const char* skip_to_digits(const char* p, const char* end, bool& negative);

// A decimal number at the start of the text: white space, an optional sign,
// digits with an optional point, an optional exponent; the correctly rounded
// double, infinity or 0 beyond a double's range. Where no number begins, 0.
double read_decimal(std::string_view text);

// The same by the plain code alone, which a portable build uses throughout;
// the tests and benchmarks hold the two to each other.
double read_decimal_plain(std::string_view text);

// An integer at the start of the text: blanks and tabs, an optional sign,
// decimal digits; clamped to the range of int. Where no digit follows, 0.
int read_integer(std::string_view text);

}  // namespace track
