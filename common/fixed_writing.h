// Writing of numbers: each helper gives exactly the text of the printf
// format its comment names, and returns the end of what it wrote.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

namespace track {

// The longest fixed-point text of a double with up to max_fixed_precision
// decimals: a sign, 309 whole digits, the point and the decimals. A width
// below it adds nothing, and the programs' widths are far below it.
inline constexpr int max_fixed_precision = 9;
inline constexpr std::size_t fixed_text_capacity =
    1 + std::numeric_limits<double>::max_exponent10 + 1 + 1 + max_fixed_precision;

// "%0W.Pf" when zero_fill, else "%W.Pf", exactly as printf writes it,
// infinities and NaN included; precision up to max_fixed_precision. Needs
// fixed_text_capacity bytes.
char* put_fixed(char* out, double value, int width, int precision, bool zero_fill);

// "%.*f" of scaled / 10^precision, '-' first when negative: the text of the
// value whose rounded decimals those are. precision up to max_fixed_precision.
char* put_scaled(char* out, bool negative, std::uint64_t scaled, int precision);

// printf's width: blanks in front of the text [out, end), or zeros behind
// its sign (never for infinities and NaN, which printf fills with blanks
// even under the 0 flag); returns the new end.
inline char* pad_to_width(char* out, char* end, int width, bool zeros) {
  const auto length = static_cast<std::size_t>(end - out);
  if (static_cast<std::size_t>(width) <= length) return end;
  const std::size_t padding = static_cast<std::size_t>(width) - length;
  const std::size_t sign = zeros && out[0] == '-' ? 1 : 0;
  std::memmove(out + sign + padding, out + sign, length - sign);
  std::fill_n(out + sign, padding, zeros ? '0' : ' ');
  return end + padding;
}

// Copies the text; returns its end.
inline char* put_text(char* out, std::string_view text) {
  for (char c : text) *out++ = c;
  return out;
}

// The two digits of 0 to 99, one pair after the other.
inline constexpr std::array<char, 200> digit_pairs = [] {
  std::array<char, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// "%02d" for 0 to 99.
inline void put_two_digits(char* out, unsigned value) {
  out[0] = digit_pairs[2 * value];
  out[1] = digit_pairs[2 * value + 1];
}

// Writes value as exactly `digits` decimal digits with leading zeros; value < 10^digits.
inline void put_digits(char* out, std::uint32_t value, int digits) {
  int i = digits;
  for (; i >= 2; i -= 2) {
    put_two_digits(out + i - 2, value % 100);
    value /= 100;
  }
  if (i == 1) out[0] = static_cast<char>('0' + value);
}

// "%02d:%02d:%02d" of a time of day.
inline char* put_clock_time(char* out, unsigned hour, unsigned minute, unsigned second) {
  put_two_digits(out, hour);
  out[2] = ':';
  put_two_digits(out + 3, minute);
  out[5] = ':';
  put_two_digits(out + 6, second);
  return out + 8;
}

// ":%02d:%02d" of a minute and second.
inline char* put_minute_second(char* out, unsigned minute, unsigned second) {
  out[0] = ':';
  put_two_digits(out + 1, minute);
  out[3] = ':';
  put_two_digits(out + 4, second);
  return out + 6;
}

// "%u" of value.
char* put_unsigned(char* out, std::uint64_t value);

// The same, quickest for the one- to three-digit values of degrees.
inline char* put_small_unsigned(char* out, std::uint32_t value) {
  if (value < 10) {
    *out = static_cast<char>('0' + value);
    return out + 1;
  }
  if (value < 100) {
    put_two_digits(out, value);
    return out + 2;
  }
  if (value < 1000) {
    *out = static_cast<char>('0' + value / 100);
    put_two_digits(out + 1, value % 100);
    return out + 3;
  }
  return put_unsigned(out, value);
}

}  // namespace track
