#include "scaled_decimal.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>

#include "byte_scans.h"
#include "decimal_digit.h"
#include "decimal_reading.h"
#include "powers_of_ten.h"

namespace track {

namespace {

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

// Whether a positive double lies above the point half-way between two texts
// of `precision` decimals, half_units / 10^(precision + 1) (half_units is
// the lower text's digits, a 5 behind them), found exactly from the double's
// binary digits. Nothing where the double is that point, which printf rounds
// to even, or where the two sides outgrow 128 bits: put_fixed decides there.
std::optional<bool> above_half_way(double magnitude, std::uint64_t half_units, int precision) {
#if defined(__SIZEOF_INT128__)
  __extension__ typedef unsigned __int128 Wide;
  constexpr int wide_bits = std::numeric_limits<Wide>::digits;
  const auto places = static_cast<std::size_t>(precision + 1);
  if (places >= integer_powers_of_ten.size() || !std::isnormal(magnitude)) return std::nullopt;
  // magnitude = mantissa * 2^exponent, from the fields of a normal double:
  // the stored fraction behind its leading 1, and the biased exponent above it.
  constexpr int fraction_bits = std::numeric_limits<double>::digits - 1;
  constexpr int exponent_bias = std::numeric_limits<double>::max_exponent - 1 + fraction_bits;
  constexpr std::uint64_t leading_one = std::uint64_t{1} << fraction_bits;
  // Copied, not std::bit_cast: the page's C++ library has none.
  std::uint64_t bits = 0;
  static_assert(sizeof bits == sizeof magnitude);
  std::memcpy(&bits, &magnitude, sizeof bits);
  const std::uint64_t mantissa = (bits & (leading_one - 1)) | leading_one;
  const int exponent = static_cast<int>(bits >> fraction_bits) - exponent_bias;
  // magnitude * 10^places against half_units: mantissa * 5^places * 2^(exponent + places).
  const std::uint64_t five_power = integer_powers_of_ten[places] >> places;
  Wide scaled = Wide{mantissa} * five_power;
  Wide half = half_units;
  const int shift = exponent + static_cast<int>(places);
  const auto bits_of = [](std::uint64_t value) { return static_cast<int>(std::bit_width(value)); };
  if (shift >= 0) {
    if (bits_of(mantissa) + bits_of(five_power) + shift >= wide_bits) return std::nullopt;
    scaled <<= shift;
  } else {
    if (bits_of(half_units) - shift >= wide_bits) return std::nullopt;
    half <<= -shift;
  }
  if (scaled == half) return std::nullopt;
  return scaled > half;
#else
  (void)magnitude;
  (void)half_units;
  (void)precision;
  return std::nullopt;
#endif
}

// For a text whose digits behind the last decimal lie within 1e-5 units of
// a tie, with at most 10 significant digits up to the last decimal: whether
// put_fixed rounds the double computation up from the text's kept digits.
// Those digits are the double's units, cut: a tie is too far from a whole
// unit for the double's error to cross one. Nothing where put_fixed must tell.
std::optional<bool> tie_rounds_up(std::string_view text, int power, int precision) {
  const double scaled = std::fabs(read_decimal(text) * double_powers_of_ten[static_cast<std::size_t>(power)]);
  const auto units = static_cast<std::uint64_t>(scaled * double_powers_of_ten[static_cast<std::size_t>(precision)]);
  return above_half_way(scaled, units * 10 + 5, precision);
}

// A plain decimal text, its point moved `power` places right and rounded to
// `precision` decimals, written digit by digit where that is surely the text
// that put_fixed writes for the double computation. That double differs from
// the exact decimal by at most 2^-52 of it (one rounding reading the text,
// one multiplying); with at most 10 significant digits up to the last decimal
// that is under 2.3e-6 units of the last decimal, so both round alike unless
// the digits behind the last decimal lie within 1e-5 units of a tie. There
// the double still rounds to one of the two texts beside the tie, and which
// one is found by setting the double against the tie itself. Returns nullptr
// where that cannot tell, and for exponents, texts without digits and more digits.
char* put_plain_decimal(char* out, std::string_view text, int power, int precision) {
  const char* const end = text.data() + text.size();
  bool negative = false;
  const char* p = skip_to_digits(text.data(), end, negative);
  const char* const whole = p;
  while (p < end && is_decimal_digit(*p)) ++p;
  const char* const whole_end = p;
  const char* decimals = p;
  if (p < end && *p == '.') {
    decimals = ++p;
    while (p < end && is_decimal_digit(*p)) ++p;
  }
  const char* const decimals_end = p;
  if (whole == whole_end && decimals == decimals_end) return nullptr;
  if (p < end && (*p == 'e' || *p == 'E')) return nullptr;
  const auto decimal_count = static_cast<int>(decimals_end - decimals);
  const auto decimal = [&](int i) { return i < decimal_count ? decimals[i] : '0'; };
  // The digit limit before anything is written, so that a long text cannot
  // run past the room the caller gave: whole digits from the first nonzero
  // one, and all the moved and kept decimals.
  const char* first_nonzero = whole;
  while (first_nonzero < whole_end && *first_nonzero == '0') ++first_nonzero;
  if ((whole_end - first_nonzero) + power + precision > 10) return nullptr;
  int tail = 0;  // the five digits behind the last decimal
  for (int i = power + precision; i < power + precision + 5; ++i) tail = tail * 10 + (decimal(i) - '0');
  bool up = tail > 50000;
  if (tail == 49999 || tail == 50000) {
    // Receivers' texts often hold a 5 right behind the last decimal kept.
    const std::optional<bool> tie_up = tie_rounds_up(text, power, precision);
    if (!tie_up) return nullptr;
    up = *tie_up;
  }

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
  return up ? round_up(first_digit, out) : out;
}

#if defined(TRACK_SSE2_SCANS)
constexpr int scan = static_cast<int>(scan_width);

// Copies a whole scan's bytes: the text and up to spill_room bytes behind it.
void copy_scan(char* out, const char* from) { std::memcpy(out, from, scan_width); }

// The same for `wanted` decimals of which the text has `count` (maybe none,
// then count is below 0): a '0' for each byte from `count` on, as printf
// writes the decimals that the text leaves out.
void copy_decimals(char* out, const char* from, int count, int wanted) {
  if (count >= wanted) {
    copy_scan(out, from);
    return;
  }
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i places = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i kept = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(std::max(count, -1))), places);
  const __m128i filled = _mm_or_si128(_mm_and_si128(kept, bytes), _mm_andnot_si128(kept, _mm_set1_epi8('0')));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), filled);
}

// put_plain_decimal for the usual shape, found and copied 16 bytes at a
// time: whole digits without leading zeros, a point, decimals (fewer than
// kept ones too, as receivers write them), and the text going on far enough
// behind them. nullptr for any other shape.
char* put_usual_decimal(char* out, std::string_view text, int power, int precision) {
  const char* p = text.data();
  const char* const end = p + text.size();
  if (end - p < scan) return nullptr;
  const int blanks = std::countr_one(equal_bits(p, ' '));
  if (blanks == scan) return nullptr;
  p += blanks;
  const bool negative = p < end && *p == '-';
  if (p < end && (*p == '-' || *p == '+')) ++p;
  if (end - p < scan) return nullptr;
  const int whole_count = std::countr_one(digit_bits(p));
  const int zeros = std::countr_one(equal_bits(p, '0'));
  if (zeros >= whole_count || whole_count == scan || p[whole_count] != '.') return nullptr;
  const char* const decimals = p + whole_count + 1;
  if (end - decimals < power + scan || end - decimals < power + precision + 8) return nullptr;
  const int decimal_count = std::countr_one(digit_bits(decimals));
  const int kept = power + precision;
  if (decimal_count == scan || whole_count - zeros + kept > 10) return nullptr;
  if (decimals[decimal_count] == 'e' || decimals[decimal_count] == 'E') return nullptr;
  // The five digits behind the last decimal, zeros where the text has none.
  std::uint64_t tail = 0;
  std::memcpy(&tail, decimals + kept, 8);
  const int tail_count = std::min(decimal_count - kept, 5);
  const std::uint64_t kept_bytes = tail_count <= 0 ? 0 : ~std::uint64_t{0} >> (64 - 8 * tail_count);
  tail = (tail & kept_bytes) | (0x3030303030ULL & ~kept_bytes);
  constexpr std::uint64_t just_below_half = 0x3939393934ULL;  // "49999"
  constexpr std::uint64_t half = 0x3030303035ULL;             // "50000"
  // A tie goes the plain way: settled here, it costs every other number time.
  if (tail == just_below_half || tail == half) return nullptr;
  const auto first_tail_digit = static_cast<char>(tail & 0xFF);
  const bool up = first_tail_digit > '5' || (first_tail_digit == '5' && tail != half);

  if (negative) *out++ = '-';
  char* const first_digit = out;
  copy_scan(out, p + zeros);
  out += whole_count - zeros;
  if (power > 0) {
    copy_decimals(out, decimals, decimal_count, power);
    out += power;
  }
  if (precision > 0) {
    *out++ = '.';
    copy_decimals(out, decimals + power, decimal_count - power, precision);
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

// put_scaled_decimal for all but the usual shape; out of line so that the
// usual one needs no registers saved.
[[gnu::noinline]] char* put_unusual_decimal(char* out, std::string_view text, int power, int width, int precision,
                                            bool zero_fill) {
  char* const end = put_plain_decimal(out, text, power, precision);
  if (end == nullptr) {
    return put_fixed(out, read_decimal(text) * double_powers_of_ten[static_cast<std::size_t>(power)], width, precision,
                     zero_fill);
  }
  return pad_to_width(out, end, width, zero_fill);
}

}  // namespace

char* put_scaled_decimal(char* out, std::string_view text, int power, int width, int precision, bool zero_fill) {
#if defined(TRACK_SSE2_SCANS)
  char* const end = put_usual_decimal(out, text, power, precision);
  if (end != nullptr) return pad_to_width(out, end, width, zero_fill);
#endif
  return put_unusual_decimal(out, text, power, width, precision, zero_fill);
}

char* put_scaled_decimal_plain(char* out, std::string_view text, int power, int width, int precision, bool zero_fill) {
  return put_unusual_decimal(out, text, power, width, precision, zero_fill);
}

}  // namespace track
