#include "number_text.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace track {

namespace {

bool is_c_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of the longest prefix that forms an unsigned decimal number, or 0.
std::size_t decimal_length(std::string_view text) {
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && is_digit(text[j])) {
      while (j < text.size() && is_digit(text[j])) ++j;
      i = j;
    }
  }
  return i;
}

}  // namespace

double read_decimal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && is_c_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  const std::string_view number = text.substr(i, decimal_length(text.substr(i)));
  if (number.empty()) return 0.0;
  double value = 0.0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Overflow and underflow: the grammar is checked, so the C conversion can
    // only see a plain decimal number here; it gives infinity, a subnormal or 0.
    std::array<char, 128> copy{};
    if (number.size() < copy.size()) {
      std::memcpy(copy.data(), number.data(), number.size());
      value = std::strtod(copy.data(), nullptr);
    }
  }
  return negative ? -value : value;
}

int read_integer(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  constexpr std::int64_t limit = std::int64_t{INT_MAX} + 1;
  std::int64_t magnitude = 0;
  while (i < text.size() && is_digit(text[i])) {
    magnitude = std::min(limit, magnitude * 10 + (text[i] - '0'));
    ++i;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

NumberText fixed_text(double value, int width, int precision, bool zero_fill) {
  NumberText text;
  char* const first = text.chars_.data();
  std::array<char, 352> digits{};
  const auto result =
      std::to_chars(digits.data(), digits.data() + digits.size(), value, std::chars_format::fixed, precision);
  const auto length = static_cast<std::size_t>(result.ptr - digits.data());
  const auto padding = static_cast<std::size_t>(
      std::max<std::ptrdiff_t>(0, static_cast<std::ptrdiff_t>(width) - static_cast<std::ptrdiff_t>(length)));
  char* out = first;
  // printf fills infinities and NaN with blanks even under the 0 flag.
  if (zero_fill && std::isfinite(value)) {
    const std::size_t sign = digits[0] == '-' ? 1 : 0;
    out = std::copy_n(digits.data(), sign, out);
    out = std::fill_n(out, padding, '0');
    out = std::copy(digits.data() + sign, digits.data() + length, out);
  } else {
    out = std::fill_n(out, padding, ' ');
    out = std::copy_n(digits.data(), length, out);
  }
  text.length_ = static_cast<std::size_t>(out - first);
  return text;
}

char* put_unsigned(char* out, std::uint64_t value) { return std::to_chars(out, out + 20, value).ptr; }

}  // namespace track
