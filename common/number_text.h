// Reading and writing of numbers in track text. Reading follows the C
// conversions without their locale and without hexadecimal, "inf" or "nan";
// writing gives exactly the text of the printf format each helper names.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace track {

// A decimal number at the start of the text: white space, an optional sign,
// digits with an optional point, an optional exponent; the correctly rounded
// double. Where no number begins, 0.
double read_decimal(std::string_view text);

// An integer at the start of the text: blanks and tabs, an optional sign,
// decimal digits; clamped to the range of int. Where no digit follows, 0.
int read_integer(std::string_view text);

// The six numbers of a text that starts "MM/DD/YYYY,hh:mm:ss" with exactly
// those digits and no digit behind, the usual date and time of track text.
struct ClockFields {
  int month;  // from 1
  int day;
  int year;
  int hour;
  int minute;
  int second;
};

inline bool is_decimal_digit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// True and the fields when the text has that shape: each is what
// read_integer gives at its place then. False for any other text. Inline,
// so that the fields stay in registers.
inline bool read_clock_fields(std::string_view text, ClockFields& fields) {
  constexpr std::size_t length = 19;  // "MM/DD/YYYY,hh:mm:ss"
  if (text.size() < length) return false;
  const char* const p = text.data();
#if defined(__SSE2__)
  // Digits and separators of the first 16 characters in one comparison each.
  const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i values = _mm_sub_epi8(chars, _mm_set1_epi8('0'));
  const auto digits =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(values, _mm_set1_epi8(9)), values)));
  const __m128i separators = _mm_setr_epi8(0, 0, '/', 0, 0, '/', 0, 0, 0, 0, ',', 0, 0, ':', 0, 0);
  const auto matches = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(chars, separators)));
  constexpr unsigned digit_places = 0xDBDB;      // 0-1 3-4 6-9 11-12 14-15
  constexpr unsigned separator_places = 0x2424;  // 2 5 10 13
  if ((digits & digit_places) != digit_places || (matches & separator_places) != separator_places) return false;
#else
  for (std::size_t i : {0, 1, 3, 4, 6, 7, 8, 9, 11, 12, 14, 15}) {
    if (!is_decimal_digit(p[i])) return false;
  }
  if (p[2] != '/' || p[5] != '/' || p[10] != ',' || p[13] != ':') return false;
#endif
  if (p[16] != ':' || !is_decimal_digit(p[17]) || !is_decimal_digit(p[18])) return false;
  if (text.size() > length && is_decimal_digit(p[length])) return false;
  const auto pair = [&](std::size_t i) { return (p[i] - '0') * 10 + (p[i + 1] - '0'); };
  fields = ClockFields{pair(0), pair(3), pair(6) * 100 + pair(8), pair(11), pair(14), pair(17)};
  return true;
}

// Room for any double in fixed notation with up to 9 decimals and a width below 32.
inline constexpr std::size_t fixed_text_capacity = 352;

// Writes "%0W.Pf" when zero_fill, else "%W.Pf", exactly as printf does,
// infinities and NaN included; returns the end. Needs fixed_text_capacity bytes.
char* put_fixed(char* out, double value, int width, int precision, bool zero_fill);

// What put_fixed writes for read_decimal(text) times 10^power (power 0 to
// 4, the product rounded to a double), mostly found from the digits of the
// text alone. Needs fixed_text_capacity bytes.
char* put_scaled_decimal(char* out, std::string_view text, int power, int width, int precision, bool zero_fill);

// scaled / 10^precision with `precision` decimals, '-' first when negative,
// as "%.*f" writes the value whose rounded decimals those are; scaled <
// 10^16, precision <= 9. Needs 40 bytes.
char* put_scaled(char* out, bool negative, std::uint64_t scaled, int precision);

// The same text in a buffer of its own.
class NumberText {
 public:
  std::string_view view() const { return {chars_.data(), length_}; }

 private:
  friend NumberText fixed_text(double value, int width, int precision, bool zero_fill);
  std::array<char, fixed_text_capacity> chars_;
  std::size_t length_ = 0;
};

NumberText fixed_text(double value, int width, int precision, bool zero_fill);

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

// "%02d:%02d:%02d" of a time of day; returns the end.
inline char* put_clock_time(char* out, unsigned hour, unsigned minute, unsigned second) {
  put_two_digits(out, hour);
  out[2] = ':';
  put_two_digits(out + 3, minute);
  out[5] = ':';
  put_two_digits(out + 6, second);
  return out + 8;
}

// ":%02d:%02d" of a minute and second; returns the end.
inline char* put_minute_second(char* out, unsigned minute, unsigned second) {
  out[0] = ':';
  put_two_digits(out + 1, minute);
  out[3] = ':';
  put_two_digits(out + 4, second);
  return out + 6;
}

// Appends "%u" of value; returns the end.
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
