#include "fixed_writing.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "powers_of_ten.h"

namespace track {

char* put_fixed(char* out, double value, int width, int precision, bool zero_fill) {
  // snprintf's digits are exact; the C locale, which these programs never
  // change, gives the point. The text is written without the width, which
  // pad_to_width adds as printf would.
  std::array<char, fixed_text_capacity + 1> text{};
  const int length = std::snprintf(text.data(), text.size(), "%.*f", precision, value);
  if (length < 0) return out;
  char* const end = std::copy_n(text.data(), static_cast<std::size_t>(length), out);
  return pad_to_width(out, end, width, zero_fill && std::isfinite(value));
}

namespace {

// Eight ASCII digits of value < 10^8, the first in the lowest byte: the two
// halves split in 32-bit lanes, then into pairs in 16-bit lanes, then into
// digits in bytes, each split a multiply by a reciprocal that is exact in
// its range (x / 100 as x * 10486 >> 20 below 10^4, x / 10 as x * 103 >> 10
// below 100). gpxtrack writes every coordinate with eight decimals.
std::uint64_t eight_digit_values(std::uint32_t value) {
  std::uint64_t x = (value / 10000) | (static_cast<std::uint64_t>(value % 10000) << 32);
  std::uint64_t high = ((x * 10486) >> 20) & 0x0000007F0000007FULL;
  x = high | ((x - high * 100) << 16);
  high = ((x * 103) >> 10) & 0x000F000F000F000FULL;
  return high | ((x - high * 10) << 8);
}

constexpr int swar_precision = 8;

}  // namespace

char* put_scaled(char* out, bool negative, std::uint64_t scaled, int precision) {
  const std::uint64_t scale = integer_powers_of_ten[static_cast<std::size_t>(precision)];
  if (negative) *out++ = '-';
  if (precision == swar_precision && std::endian::native == std::endian::little) {
    out = put_small_unsigned(out, static_cast<std::uint32_t>(scaled / scale));
    *out++ = '.';
    const std::uint64_t digits = eight_digit_values(static_cast<std::uint32_t>(scaled % scale)) | 0x3030303030303030ULL;
    std::memcpy(out, &digits, sizeof digits);
    return out + swar_precision;
  }
  out = put_unsigned(out, scaled / scale);
  if (precision == 0) return out;
  *out++ = '.';
  put_digits(out, static_cast<std::uint32_t>(scaled % scale), precision);
  return out + precision;
}

char* put_unsigned(char* out, std::uint64_t value) {
  std::size_t length = 1;
  while (length < integer_powers_of_ten.size() && value >= integer_powers_of_ten[length]) ++length;
  for (std::size_t i = length; i > 0; --i) {
    out[i - 1] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + length;
}

}  // namespace track
