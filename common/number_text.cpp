#include "number_text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The correctly rounded value of a checked plain decimal number without its
// sign. from_chars gives it unless it is out of a double's range, which can
// only be an overflow (infinity) when the first significant digit stands at
// decimal exponent 0 or above, and an underflow to 0 otherwise; a subnormal
// result is in range.
double read_general_decimal(const char* first, const char* last, std::int64_t leading_exponent) {
  double value = 0.0;
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    value = leading_exponent >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return value;
}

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

}  // namespace

double read_decimal(std::string_view text) {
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
    if (q < end && is_digit(*q)) {
      for (; q < end && is_digit(*q); ++q) exponent = std::min(exponent * 10 + (*q - '0'), exponent_limit);
      if (exponent_negative) exponent = -exponent;
      p = q;
    }
  }
  double value = 0.0;
  const std::int64_t scale = decimals - exponent;  // value = digits / 10^scale
  if (significant <= exact_digits && scale >= -22 && scale <= 22) {
    // Both operands are exact, so one correctly rounded operation gives the
    // correctly rounded value.
    const auto mantissa = static_cast<double>(digits);
    value = scale >= 0 ? mantissa / exact_powers_of_ten[static_cast<std::size_t>(scale)]
                       : mantissa * exact_powers_of_ten[static_cast<std::size_t>(-scale)];
  } else {
    value = read_general_decimal(number, p, leading_exponent + exponent);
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

// The number of decimal digits of value, 0 for 0: the count from the bit
// count, as 1233 / 4096 is just above log10(2), then one comparison.
int digit_count(std::uint64_t value) {
  static constexpr std::array<std::uint64_t, 20> bounds = [] {
    std::array<std::uint64_t, 20> b{};
    b[0] = 1;
    for (std::size_t i = 1; i < b.size(); ++i) b[i] = b[i - 1] * 10;
    return b;
  }();
  const auto estimate = static_cast<std::size_t>((std::bit_width(value) * 1233) >> 12);
  return static_cast<int>(estimate) + (value >= bounds[estimate] ? 1 : 0);
}

// Eight ASCII digits of value < 10^8, the first in the lowest byte: the two
// halves split in 32-bit lanes, then into pairs in 16-bit lanes, then into
// digits in bytes, each split a multiply by a reciprocal that is exact in
// its range (x / 100 as x * 10486 >> 20 below 10^4, x / 10 as x * 103 >> 10
// below 100).
static_assert(std::endian::native == std::endian::little);
std::uint64_t eight_digit_values(std::uint32_t value) {
  std::uint64_t x = (value / 10000) | (static_cast<std::uint64_t>(value % 10000) << 32);
  std::uint64_t high = ((x * 10486) >> 20) & 0x0000007F0000007FULL;
  x = high | ((x - high * 100) << 16);
  high = ((x * 103) >> 10) & 0x000F000F000F000FULL;
  return high | ((x - high * 10) << 8);
}

void store_16(char* out, uint128 bytes) { std::memcpy(out, &bytes, 16); }

}  // namespace

char* put_scaled(char* out, bool negative, std::uint64_t scaled, int precision) {
  const auto high = static_cast<std::uint32_t>(scaled / 100000000);
  const auto low = static_cast<std::uint32_t>(scaled % 100000000);
  if (precision == 8) {
    // The whole part is high and the decimals are low: no digits to move.
    if (negative) *out++ = '-';
    out = put_small_unsigned(out, high);
    *out++ = '.';
    const std::uint64_t decimals = eight_digit_values(low) | 0x3030303030303030ULL;
    std::memcpy(out, &decimals, 8);
    return out + 8;
  }
  const std::uint64_t high_digits = eight_digit_values(high);
  const std::uint64_t low_digits = eight_digit_values(low);
  // From scaled, not from the digits, so that where the next text goes is
  // known early and the next number's work overlaps this one's.
  const int digits = std::max(digit_count(scaled), precision + 1);
  // The sixteen digits with zeros in front, first digit in the lowest byte,
  // kept in registers: going through memory would stall the 16-byte loads.
  // Each store writes 16 bytes, past the text but inside fixed_text_capacity.
  constexpr std::uint64_t zeros = 0x3030303030303030ULL;
  const uint128 text = (static_cast<uint128>(low_digits | zeros) << 64) | (high_digits | zeros);
  if (negative) *out++ = '-';
  store_16(out, text >> (8 * (16 - digits)));
  out += digits - precision;
  if (precision > 0) {
    *out++ = '.';
    store_16(out, text >> (8 * (16 - precision)));
    out += precision;
  }
  return out;
}

namespace {

// The common case of put_exact_fixed: |value| x 10^p rounded is below 10^16,
// so all its digits come from one 64-bit integer. Returns nullptr otherwise.
char* put_short_fixed(char* out, double value, int precision) {
  const double magnitude = std::fabs(value);
  if (!(magnitude < 1e15)) return nullptr;
  std::uint64_t scaled = 0;
  if (magnitude >= 1e-10) {
    // Here 2^52 > m x 2^e >= 1e-10, so 0 < -e <= 86 and m x 10^p < 2^83.
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    const auto biased_exponent = static_cast<int>(bits >> 52);
    const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const int shift = 1075 - biased_exponent;
    const uint128 product = static_cast<uint128>(m) * powers_of_ten[static_cast<std::size_t>(precision)];
    const uint128 whole = product >> shift;
    if (whole >= 10000000000000000ULL) return nullptr;
    scaled = static_cast<std::uint64_t>(whole);
    const uint128 remainder = product - (whole << shift);
    const uint128 half = static_cast<uint128>(1) << (shift - 1);
    if (remainder > half || (remainder == half && (scaled & 1) != 0)) ++scaled;
  }
  // Below 1e-10 every precision up to 9 rounds to zero, and no tie is possible.
  return put_scaled(out, std::signbit(value), scaled, precision);
}

// printf's width: blanks in front, or zeros behind the sign (never for
// infinities and NaN, which printf fills with blanks even under the 0 flag).
char* pad_to_width(char* out, char* end, int width, bool zeros) {
  const auto length = static_cast<std::size_t>(end - out);
  if (static_cast<std::size_t>(width) <= length) return end;
  const std::size_t padding = static_cast<std::size_t>(width) - length;
  const std::size_t sign = zeros && out[0] == '-' ? 1 : 0;
  std::memmove(out + sign + padding, out + sign, length - sign);
  std::fill_n(out + sign, padding, zeros ? '0' : ' ');
  return end + padding;
}

// Adds one unit of the last digit to the digits and point from first_digit
// to end; returns the new end.
char* round_up(char* first_digit, char* end) {
  char* digit = end - 1;
  for (; digit >= first_digit && (*digit == '9' || *digit == '.'); --digit) {
    if (*digit == '9') *digit = '0';
  }
  if (digit >= first_digit) {
    ++*digit;
    return end;
  }
  // All nines: one whole digit more.
  std::memmove(first_digit + 1, first_digit, static_cast<std::size_t>(end - first_digit));
  *first_digit = '1';
  return end + 1;
}

// A plain decimal text, its point moved `power` places right and rounded to
// `precision` decimals, written digit by digit where that is surely the text
// that put_fixed writes for the double computation. That double differs from
// the exact decimal by at most 2^-52 of it (one rounding reading the text,
// one multiplying); with at most 10 significant digits up to the last decimal
// that is under 2.3e-6 units of the last decimal, so both round alike unless
// the digits behind the last decimal lie within 1e-5 units of a tie. Returns
// nullptr there, and for exponents, texts without digits and more digits.
char* put_plain_decimal(char* out, std::string_view text, int power, int precision) {
  const char* const end = text.data() + text.size();
  bool negative = false;
  const char* p = skip_to_digits(text.data(), end, negative);
  const char* const whole = p;
  while (p < end && is_digit(*p)) ++p;
  const char* const whole_end = p;
  const char* decimals = p;
  if (p < end && *p == '.') {
    decimals = ++p;
    while (p < end && is_digit(*p)) ++p;
  }
  const char* const decimals_end = p;
  if (whole == whole_end && decimals == decimals_end) return nullptr;
  if (p < end && (*p == 'e' || *p == 'E')) return nullptr;
  const auto decimal_count = static_cast<int>(decimals_end - decimals);
  const auto decimal = [&](int i) { return i < decimal_count ? decimals[i] : '0'; };
  int tail = 0;  // the five digits behind the last decimal
  for (int i = power + precision; i < power + precision + 5; ++i) tail = tail * 10 + (decimal(i) - '0');
  if (tail == 49999 || tail == 50000) return nullptr;
  // The digit limit before anything is written, so that a long text cannot
  // run past the room the caller gave: whole digits from the first nonzero
  // one, and all the moved and kept decimals.
  const char* first_nonzero = whole;
  while (first_nonzero < whole_end && *first_nonzero == '0') ++first_nonzero;
  if ((whole_end - first_nonzero) + power + precision > 10) return nullptr;

  if (negative) *out++ = '-';
  char* const first_digit = out;
  const auto put_whole_digit = [&](char digit) {
    *out = digit;
    out += out != first_digit || digit != '0' ? 1 : 0;  // no leading zeros
  };
  for (const char* d = whole; d < whole_end; ++d) put_whole_digit(*d);
  for (int i = 0; i < power; ++i) put_whole_digit(decimal(i));
  if (out == first_digit) *out++ = '0';
  if (precision > 0) {
    *out++ = '.';
    for (int i = power; i < power + precision; ++i) *out++ = decimal(i);
  }
  return tail > 50000 ? round_up(first_digit, out) : out;
}

#if defined(__SSE2__)
// The bytes of 16 at `bytes` that are decimal digits, as bits.
unsigned digit_bits(const char* bytes) {
  const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  const __m128i values = _mm_sub_epi8(chars, _mm_set1_epi8('0'));
  const __m128i digits = _mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values);
  return static_cast<unsigned>(_mm_movemask_epi8(digits));
}

unsigned zero_bits(const char* bytes) {
  const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, _mm_set1_epi8('0'))));
}

unsigned blank_bits(const char* bytes) {
  const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, _mm_set1_epi8(' '))));
}

void copy_16(char* out, const char* from) { std::memcpy(out, from, 16); }

// put_plain_decimal for the usual shape, found and copied 16 bytes at a
// time: whole digits without leading zeros, a point, enough decimals, and
// the text going on far enough behind them. nullptr for any other shape.
char* put_usual_decimal(char* out, std::string_view text, int power, int precision) {
  const char* p = text.data();
  const char* const end = p + text.size();
  if (end - p < 16) return nullptr;
  const int blanks = std::countr_one(blank_bits(p));
  if (blanks == 16) return nullptr;
  p += blanks;
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  if (end - p < 16) return nullptr;
  const int whole_count = std::countr_one(digit_bits(p));
  const int zeros = std::countr_one(zero_bits(p));
  if (zeros >= whole_count || whole_count == 16 || p[whole_count] != '.') return nullptr;
  const char* const decimals = p + whole_count + 1;
  if (end - decimals < power + 16 || end - decimals < power + precision + 8) return nullptr;
  const int decimal_count = std::countr_one(digit_bits(decimals));
  const int kept = power + precision;
  if (decimal_count == 16 || decimal_count < kept || whole_count - zeros + kept > 10) return nullptr;
  if (decimals[decimal_count] == 'e' || decimals[decimal_count] == 'E') return nullptr;
  // The five digits behind the last decimal, zeros where the text has none.
  std::uint64_t tail = 0;
  std::memcpy(&tail, decimals + kept, 8);
  const int tail_count = std::min(decimal_count - kept, 5);
  const std::uint64_t kept_bytes = tail_count == 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * tail_count);
  tail = (tail & kept_bytes) | (0x3030303030ULL & ~kept_bytes);
  constexpr std::uint64_t just_below_half = 0x3939393934ULL;  // "49999"
  constexpr std::uint64_t half = 0x3030303035ULL;             // "50000"
  if (tail == just_below_half || tail == half) return nullptr;
  const auto first_tail_digit = static_cast<char>(tail & 0xFF);
  const bool up = first_tail_digit > '5' || (first_tail_digit == '5' && tail != half);

  if (negative) *out++ = '-';
  char* const first_digit = out;
  copy_16(out, p + zeros);
  out += whole_count - zeros;
  if (power > 0) {
    copy_16(out, decimals);
    out += power;
  }
  if (precision > 0) {
    *out++ = '.';
    copy_16(out, decimals + power);
    out += precision;
  }
  if (!up) return out;
  if (out[-1] != '9' && out[-1] != '.') {
    ++out[-1];
    return out;
  }
  return round_up(first_digit, out);
}
#endif

}  // namespace

namespace {

// put_scaled_decimal for all but the usual shape; out of line so that the
// usual one needs no registers saved.
[[gnu::noinline]] char* put_unusual_decimal(char* out, std::string_view text, int power, int width, int precision,
                                            bool zero_fill) {
  char* const end = put_plain_decimal(out, text, power, precision);
  if (end == nullptr) {
    return put_fixed(out, read_decimal(text) * exact_powers_of_ten[static_cast<std::size_t>(power)], width, precision,
                     zero_fill);
  }
  return pad_to_width(out, end, width, zero_fill);
}

}  // namespace

char* put_scaled_decimal(char* out, std::string_view text, int power, int width, int precision, bool zero_fill) {
#if defined(__SSE2__)
  char* const end = put_usual_decimal(out, text, power, precision);
  if (end != nullptr) return pad_to_width(out, end, width, zero_fill);
#endif
  return put_unusual_decimal(out, text, power, width, precision, zero_fill);
}

char* put_fixed(char* out, double value, int width, int precision, bool zero_fill) {
  char* end = precision <= 9 ? put_short_fixed(out, value, precision) : nullptr;
  if (end == nullptr && precision <= 9) end = put_exact_fixed(out, value, precision);
  if (end == nullptr) {
    end = std::to_chars(out, out + fixed_text_capacity, value, std::chars_format::fixed, precision).ptr;
  }
  return pad_to_width(out, end, width, zero_fill && std::isfinite(value));
}

NumberText fixed_text(double value, int width, int precision, bool zero_fill) {
  NumberText text;
  text.length_ =
      static_cast<std::size_t>(put_fixed(text.chars_.data(), value, width, precision, zero_fill) - text.chars_.data());
  return text;
}

char* put_unsigned(char* out, std::uint64_t value) {
  const int length = std::max(digit_count(value), 1);
  int i = length;
  for (; i >= 2; i -= 2) {
    put_two_digits(out + i - 2, static_cast<unsigned>(value % 100));
    value /= 100;
  }
  if (i == 1) out[0] = static_cast<char>('0' + value);
  return out + length;
}

}  // namespace track
