#include "number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace track {

namespace {

// Blank, or one of \t \n \v \f \r, which are 9 to 13.
bool is_c_space(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') < 5; }

bool is_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// Reads a run of decimal digits into digits (which wraps beyond 19 of them)
// and returns its end. Four digits at a time where four bytes remain: the
// usual SWAR steps test that all four bytes are digits, then combine them
// pairwise with two multiplications.
const char* read_digit_run(const char* p, const char* end, std::uint64_t& digits) {
  std::uint64_t value = digits;
  while (end - p >= 4) {
    std::uint32_t chunk;
    std::memcpy(&chunk, p, 4);
    const std::uint32_t all_digits = (chunk & 0xF0F0F0F0u) | (((chunk + 0x06060606u) & 0xF0F0F0F0u) >> 4);
    if (all_digits != 0x33333333u) break;
    chunk -= 0x30303030u;
    chunk = chunk * 10 + (chunk >> 8);                                      // pairs: d0d1 in byte 0, d2d3 in byte 2
    chunk = ((chunk & 0x000000FFu) * 100) + ((chunk >> 16) & 0x000000FFu);  // little-endian bytes
    value = value * 10000 + chunk;
    p += 4;
  }
  unsigned digit = 0;
  for (; p < end && (digit = static_cast<unsigned char>(*p - '0')) < 10; ++p) value = value * 10 + digit;
  digits = value;
  return p;
}

constexpr std::array<double, 23> exact_powers_of_ten = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// At most this many significant digits fit a double exactly.
constexpr int exact_digits = 15;

double read_general_decimal(const char* first, const char* last) {
  double value = 0.0;
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Overflow and underflow: the grammar is checked, so the C conversion can
    // only see a plain decimal number here; it gives infinity, a subnormal or 0.
    std::array<char, 128> copy{};
    const auto length = static_cast<std::size_t>(last - first);
    if (length < copy.size()) {
      std::memcpy(copy.data(), first, length);
      value = std::strtod(copy.data(), nullptr);
    }
  }
  return value;
}

}  // namespace

double read_decimal(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && is_c_space(*p)) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  const char* const number = p;
  // Leading zeros are not significant; the digits after them go into one
  // integer, which is exact for up to exact_digits of them.
  const char* first_nonzero = p;
  while (first_nonzero < end && *first_nonzero == '0') ++first_nonzero;
  std::uint64_t digits = 0;
  p = read_digit_run(first_nonzero, end, digits);
  const auto whole_digits = static_cast<int>(p - number);
  int significant = static_cast<int>(p - first_nonzero);
  int decimals = 0;
  if (p < end && *p == '.') {
    const char* const first_decimal = ++p;
    if (significant == 0) {
      while (p < end && *p == '0') ++p;
    }
    const char* const first_significant = p;
    p = read_digit_run(p, end, digits);
    decimals = static_cast<int>(p - first_decimal);
    significant += static_cast<int>(p - first_significant);
  }
  if (whole_digits + decimals == 0) return 0.0;
  int exponent = 0;
  if (p < end && (*p == 'e' || *p == 'E')) {
    // An exponent counts only with a digit; "7e" is the number 7.
    const char* q = p + 1;
    const bool exponent_negative = q < end && *q == '-';
    if (q < end && (*q == '+' || *q == '-')) ++q;
    if (q < end && is_digit(*q)) {
      for (; q < end && is_digit(*q); ++q) exponent = std::min(exponent * 10 + (*q - '0'), 100000);
      if (exponent_negative) exponent = -exponent;
      p = q;
    }
  }
  double value = 0.0;
  const int scale = decimals - exponent;  // value = digits / 10^scale
  if (significant <= exact_digits && scale >= -22 && scale <= 22) {
    // Both operands are exact, so one correctly rounded operation gives the
    // correctly rounded value.
    const auto mantissa = static_cast<double>(digits);
    value = scale >= 0 ? mantissa / exact_powers_of_ten[static_cast<std::size_t>(scale)]
                       : mantissa * exact_powers_of_ten[static_cast<std::size_t>(-scale)];
  } else {
    value = read_general_decimal(number, p);
  }
  return negative ? -value : value;
}

int read_integer(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  // The usual fields of track text: two or four digits, then a separator or the end.
  if (text.size() >= 2 && is_digit(p[0]) && is_digit(p[1])) {
    if (text.size() == 2 || !is_digit(p[2])) return (p[0] - '0') * 10 + (p[1] - '0');
    if (is_digit(p[2]) && text.size() >= 4 && is_digit(p[3]) && (text.size() == 4 || !is_digit(p[4]))) {
      return (p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0');
    }
  }
  while (p < end && (*p == ' ' || *p == '\t')) ++p;
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  constexpr std::int64_t limit = std::int64_t{INT_MAX} + 1;
  std::int64_t magnitude = 0;
  for (; p < end && is_digit(*p); ++p) {
    if (magnitude < limit) magnitude = magnitude * 10 + (*p - '0');
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

namespace {

// GCC and clang's 128-bit integer; __extension__ keeps -Wpedantic quiet.
__extension__ typedef unsigned __int128 uint128;

constexpr std::array<std::uint64_t, 10> powers_of_ten = {1,      10,      100,      1000,      10000,
                                                         100000, 1000000, 10000000, 100000000, 1000000000};

// The exact decimal of a double below 10^15 with up to 9 decimals, rounded
// half to even as printf rounds: the double is m x 2^e, so the scaled value
// m x 2^e x 10^p is a 128-bit integer shifted right, with the remainder
// deciding the rounding. Returns the end, or nullptr to leave it to to_chars.
char* put_exact_fixed(char* out, double value, int precision) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < 1e15)) return nullptr;
  const auto bits = std::bit_cast<std::uint64_t>(magnitude);
  const auto biased_exponent = static_cast<int>(bits >> 52);
  const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
  const std::uint64_t m = biased_exponent == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
  const int e = biased_exponent == 0 ? -1074 : biased_exponent - 1075;
  const std::uint64_t scale = powers_of_ten[static_cast<std::size_t>(precision)];
  std::uint64_t whole = 0;
  std::uint64_t decimals = 0;
  if (e >= 0) {
    whole = m << e;
  } else if (magnitude >= 1e-10) {
    // Here -e is at most 86: the fraction bits times 10^9 and the half fit in 128 bits.
    const int shift = -e;
    const std::uint64_t fraction_bits = shift >= 64 ? m : m & ((std::uint64_t{1} << shift) - 1);
    whole = shift >= 64 ? 0 : m >> shift;
    bool round_up = false;
    std::uint64_t narrow = 0;
    if (shift < 64 && !__builtin_mul_overflow(fraction_bits, scale, &narrow)) {
      // The product fits 64 bits, as it does for most track values.
      decimals = narrow >> shift;
      const std::uint64_t remainder = narrow & ((std::uint64_t{1} << shift) - 1);
      const std::uint64_t half = std::uint64_t{1} << (shift - 1);
      const bool odd = ((precision == 0 ? whole : decimals) & 1) != 0;
      round_up = remainder > half || (remainder == half && odd);
    } else {
      const uint128 product = static_cast<uint128>(fraction_bits) * scale;
      decimals = static_cast<std::uint64_t>(product >> shift);
      const uint128 remainder = product - (static_cast<uint128>(decimals) << shift);
      const uint128 half = static_cast<uint128>(1) << (shift - 1);
      const bool odd = ((precision == 0 ? whole : decimals) & 1) != 0;
      round_up = remainder > half || (remainder == half && odd);
    }
    if (round_up) ++decimals;
    if (decimals == scale) {
      decimals = 0;
      ++whole;
    }
  }
  // Below 1e-10 every precision up to 9 rounds to zero, and no tie is possible.
  if (std::signbit(value)) *out++ = '-';
  out = put_unsigned(out, whole);
  if (precision > 0) {
    *out++ = '.';
    put_digits(out, static_cast<std::uint32_t>(decimals), precision);
    out += precision;
  }
  return out;
}

}  // namespace

char* put_fixed(char* out, double value, int width, int precision, bool zero_fill) {
  char* end = precision <= 9 ? put_exact_fixed(out, value, precision) : nullptr;
  if (end == nullptr) {
    end = std::to_chars(out, out + fixed_text_capacity, value, std::chars_format::fixed, precision).ptr;
  }
  const auto length = static_cast<std::size_t>(end - out);
  if (static_cast<std::size_t>(width) <= length) return end;
  const std::size_t padding = static_cast<std::size_t>(width) - length;
  // printf fills infinities and NaN with blanks even under the 0 flag; zeros go behind the sign.
  const bool zeros = zero_fill && std::isfinite(value);
  const std::size_t sign = zeros && out[0] == '-' ? 1 : 0;
  std::memmove(out + sign + padding, out + sign, length - sign);
  std::fill_n(out + sign, padding, zeros ? '0' : ' ');
  return end + padding;
}

NumberText fixed_text(double value, int width, int precision, bool zero_fill) {
  NumberText text;
  text.length_ =
      static_cast<std::size_t>(put_fixed(text.chars_.data(), value, width, precision, zero_fill) - text.chars_.data());
  return text;
}

char* put_unsigned(char* out, std::uint64_t value) {
  // The digit count from the bit count: 1233 / 4096 is just above log10(2).
  static constexpr std::array<std::uint64_t, 20> bounds = [] {
    std::array<std::uint64_t, 20> b{};
    b[0] = 1;
    for (std::size_t i = 1; i < b.size(); ++i) b[i] = b[i - 1] * 10;
    return b;
  }();
  const auto estimate = static_cast<std::size_t>((std::bit_width(value | 1) * 1233) >> 12);
  const int length = value == 0 ? 1 : static_cast<int>(estimate) + (value >= bounds[estimate] ? 1 : 0);
  int i = length;
  for (; i >= 2; i -= 2) {
    put_two_digits(out + i - 2, static_cast<unsigned>(value % 100));
    value /= 100;
  }
  if (i == 1) out[0] = static_cast<char>('0' + value);
  return out + length;
}

}  // namespace track
