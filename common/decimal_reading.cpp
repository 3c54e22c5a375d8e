#include "decimal_reading.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "byte_scans.h"
#include "decimal_digit.h"
#include "fixed_writing.h"
#include "powers_of_ten.h"

namespace track {

namespace {

// Reads a run of decimal digits into digits (which wraps beyond 19 of them)
// and returns its end.
const char* read_digit_run(const char* p, const char* end, std::uint64_t& digits) {
  for (; p < end && is_decimal_digit(*p); ++p) digits = digits * 10 + static_cast<unsigned>(*p - '0');
  return p;
}

// At most this many significant digits fit a double exactly.
constexpr int exact_digits = 15;

// More significant digits than correct rounding to a double ever looks at;
// behind them only whether any digit is nonzero counts.
constexpr std::size_t kept_digits = 800;
// "0." the kept digits, one sticky digit, "e", a sign and the exponent's digits.
constexpr std::size_t normal_text_capacity = 2 + kept_digits + 1 + 2 + std::numeric_limits<std::int64_t>::digits10 + 1;

// The correctly rounded value of a checked plain decimal number without its
// sign, from its significant digits (from the first nonzero one, the point
// left out) and the decimal exponent of the first: strtod on the number
// written as 0.DDD...e(exponent + 1), the digits cut where they no longer
// matter. strtod follows the C locale, which these programs never change.
double read_general_decimal(const char* first, const char* last, std::int64_t leading_exponent) {
  std::array<char, normal_text_capacity> text{};
  char* out = text.data();
  *out++ = '0';
  *out++ = '.';
  std::size_t kept = 0;
  bool dropped_nonzero = false;
  for (const char* p = first; p < last && *p != 'e' && *p != 'E'; ++p) {
    if (*p == '.') continue;
    if (kept == 0 && *p == '0') continue;
    if (kept < kept_digits) {
      *out++ = *p;
      ++kept;
    } else if (*p != '0') {
      dropped_nonzero = true;
    }
  }
  if (kept == 0) return 0.0;
  if (dropped_nonzero) *out++ = '1';
  *out++ = 'e';
  std::int64_t exponent = leading_exponent + 1;
  if (exponent < 0) {
    *out++ = '-';
    exponent = -exponent;
  }
  *put_unsigned(out, static_cast<std::uint64_t>(exponent)) = '\0';
  return std::strtod(text.data(), nullptr);
}

}  // namespace

// Blank, or one of \t \n \v \f \r, which are 9 to 13.
bool is_c_space(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') < 5; }

// Past the white space and the sign in front of a number.
const char* skip_to_digits(const char* p, const char* end, bool& negative) {
  while (p < end && is_c_space(*p)) ++p;
  negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  return p;
}

namespace {

// The value of `count` digits at p, count at most exact_digits, with at
// least eight bytes readable behind the first eight.
#if defined(TRACK_SSE2_SCANS)
// Up to eight digits with whatever follows them in the eight bytes: the
// digits shifted to the top, zeros below them, and the usual SWAR steps
// combine pairs, then fours, then the eight.
std::uint64_t eight_digits_value(const char* p, int count) {
  std::uint64_t chunk = 0;
  std::memcpy(&chunk, p, sizeof chunk);
  chunk -= 0x3030303030303030ULL;
  chunk = count == 0 ? 0 : chunk << (8 * (8 - count));
  chunk = chunk * 10 + (chunk >> 8);
  return (((chunk & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32))) +
          (((chunk >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32)))) >>
         32;
}

[[gnu::always_inline]] inline std::uint64_t digits_value(const char* p, int count) {
  const int first = std::min(count, 8);
  const int later = count - first;
  return eight_digits_value(p, first) * integer_powers_of_ten[static_cast<std::size_t>(later)] +
         eight_digits_value(p + 8, later);
}
#else
[[gnu::always_inline]] inline std::uint64_t digits_value(const char* p, int count) {
  std::uint64_t digits = 0;
  read_digit_run(p, p + count, digits);
  return digits;
}
#endif

}  // namespace

namespace {

enum class Split { done, other_shape, too_short };

// The scans read 16 bytes at the blanks, at the whole digits and at the decimals.
Split split_in_place(const char* p, const char* end, UsualDecimal& number) {
  constexpr auto scan = static_cast<std::ptrdiff_t>(scan_width);
  if (end - p < scan) return Split::too_short;
  const int blanks = std::countr_one(equal_bits(p, ' '));
  if (blanks == scan) return Split::other_shape;
  p += blanks;
  number.negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  if (end - p < scan) return Split::too_short;
  const int whole_count = std::countr_one(digit_bits(p));
  if (whole_count == 0 || whole_count > max_usual_whole_digits || p[whole_count] != '.') return Split::other_shape;
  const char* const decimals = p + whole_count + 1;
  if (end - decimals < scan) return Split::too_short;
  const int decimal_count = std::countr_one(digit_bits(decimals));
  if (whole_count + decimal_count > exact_digits || decimal_count == scan) return Split::other_shape;
  if (decimals[decimal_count] == 'e' || decimals[decimal_count] == 'E') return Split::other_shape;
  number.whole = digits_value(p, whole_count);
  number.decimals = digits_value(decimals, decimal_count);
  number.first_two_decimals = decimal_count < 2 ? 0 : (decimals[0] - '0') * 10 + (decimals[1] - '0');
  number.decimal_count = decimal_count;
  return Split::done;
}

}  // namespace

// A text too short for the scans, character by character: the same shape
// as split_in_place finds (fewer blanks than a scan, a sign, the whole
// digits and a point, fewer decimals than a scan, at most exact_digits in
// all, no exponent), with the text's end read as a byte that ends every run.
bool split_short(std::string_view text, UsualDecimal& number) {
  constexpr auto scan = static_cast<int>(scan_width);
  const auto at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
  std::size_t i = 0;
  while (at(i) == ' ') ++i;
  if (i >= scan_width) return false;
  number.negative = at(i) == '-';
  if (at(i) == '-' || at(i) == '+') ++i;
  const std::size_t whole_start = i;
  std::uint64_t whole = 0;
  for (; is_decimal_digit(at(i)); ++i) whole = whole * 10 + static_cast<unsigned>(at(i) - '0');
  const auto whole_count = static_cast<int>(i - whole_start);
  if (whole_count == 0 || whole_count > max_usual_whole_digits || at(i) != '.') return false;
  const std::size_t decimals_start = ++i;
  std::uint64_t decimals = 0;
  for (; is_decimal_digit(at(i)) && i - decimals_start < scan_width; ++i) {
    decimals = decimals * 10 + static_cast<unsigned>(at(i) - '0');
  }
  const auto decimal_count = static_cast<int>(i - decimals_start);
  if (whole_count + decimal_count > exact_digits || decimal_count == scan) return false;
  if (at(i) == 'e' || at(i) == 'E') return false;
  number.whole = whole;
  number.decimals = decimals;
  number.first_two_decimals =
      decimal_count < 2 ? 0 : (text[decimals_start] - '0') * 10 + (text[decimals_start + 1] - '0');
  number.decimal_count = decimal_count;
  return true;
}

bool split_usual_decimal(std::string_view text, UsualDecimal& number) {
  const Split split = split_in_place(text.data(), text.data() + text.size(), number);
  if (split != Split::too_short) return split == Split::done;
  return split_short(text, number);
}

namespace {

#if defined(TRACK_SSE2_SCANS)
// read_decimal for the usual shape: the same one division of exact operands.
bool read_usual_decimal(std::string_view text, double& value) {
  UsualDecimal number;
  if (!split_usual_decimal(text, number)) return false;
  const auto count = static_cast<std::size_t>(number.decimal_count);
  const std::uint64_t mantissa = number.whole * integer_powers_of_ten[count] + number.decimals;
  const double magnitude = static_cast<double>(mantissa) / double_powers_of_ten[count];
  value = number.negative ? -magnitude : magnitude;
  return true;
}
#endif

}  // namespace

double read_decimal(std::string_view text) {
#if defined(TRACK_SSE2_SCANS)
  double value = 0;
  if (read_usual_decimal(text, value)) return value;
#endif
  return read_decimal_plain(text);
}

bool read_decimal_number(std::string_view text, double& value) {
#if defined(TRACK_SSE2_SCANS)
  if (read_usual_decimal(text, value)) return true;
#endif
  const char* const end = text.data() + text.size();
  bool negative = false;
  const char* p = skip_to_digits(text.data(), end, negative);
  if (p < end && *p == '.') ++p;
  if (p == end || !is_decimal_digit(*p)) return false;
  value = read_decimal_plain(text);
  return true;
}

double read_decimal_plain(std::string_view text) {
  const char* const end = text.data() + text.size();
  bool negative = false;
  const char* p = skip_to_digits(text.data(), end, negative);
  const char* const number = p;
  // Leading zeros are not significant; the digits after them go into one
  // integer, which is exact for up to exact_digits of them.
  const char* first_nonzero = p;
  while (first_nonzero < end && *first_nonzero == '0') ++first_nonzero;
  std::uint64_t digits = 0;
  p = read_digit_run(first_nonzero, end, digits);
  const auto whole_digits = static_cast<int>(p - number);
  int significant = static_cast<int>(p - first_nonzero);
  // The decimal exponent of the first significant digit.
  std::int64_t leading_exponent = significant - 1;
  int decimals = 0;
  if (p < end && *p == '.') {
    const char* const first_decimal = ++p;
    if (significant == 0) {
      while (p < end && *p == '0') ++p;
      leading_exponent = -(p - first_decimal) - 1;
    }
    const char* const first_significant = p;
    p = read_digit_run(p, end, digits);
    decimals = static_cast<int>(p - first_decimal);
    significant += static_cast<int>(p - first_significant);
  }
  if (whole_digits + decimals == 0) return 0.0;
  // Far beyond any double's range, and beyond any text's length, so that an
  // exponent cut to it still leaves the number's size on the right side of 1.
  constexpr std::int64_t exponent_limit = 1'000'000'000'000;
  std::int64_t exponent = 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    // An exponent counts only with a digit; "7e" is the number 7.
    const char* q = p + 1;
    const bool exponent_negative = q < end && *q == '-';
    if (q < end && (*q == '+' || *q == '-')) ++q;
    if (q < end && is_decimal_digit(*q)) {
      for (; q < end && is_decimal_digit(*q); ++q) exponent = std::min(exponent * 10 + (*q - '0'), exponent_limit);
      if (exponent_negative) exponent = -exponent;
      p = q;
    }
  }
  double value = 0.0;
  const std::int64_t scale = decimals - exponent;  // value = digits / 10^scale
  constexpr auto exact_scale = static_cast<std::int64_t>(double_powers_of_ten.size()) - 1;
  if (significant <= exact_digits && scale >= -exact_scale && scale <= exact_scale) {
    // Both operands are exact, so one correctly rounded operation gives the
    // correctly rounded value.
    const auto mantissa = static_cast<double>(digits);
    value = scale >= 0 ? mantissa / double_powers_of_ten[static_cast<std::size_t>(scale)]
                       : mantissa * double_powers_of_ten[static_cast<std::size_t>(-scale)];
  } else {
    value = read_general_decimal(number, p, leading_exponent + exponent);
  }
  return negative ? -value : value;
}

int read_integer(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  constexpr std::int64_t limit = std::int64_t{INT_MAX} + 1;
  std::int64_t magnitude = 0;
  for (; p < end && is_decimal_digit(*p); ++p) {
    if (magnitude < limit) magnitude = magnitude * 10 + (*p - '0');
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

}  // namespace track
