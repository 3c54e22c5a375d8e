// What the number helpers are held to, written once for the unit tests and
// the fuzz targets: printf's own text, and the helpers' text as a string.
#pragma once

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "decimal_reading.h"
#include "fixed_writing.h"
#include "powers_of_ten.h"
#include "scaled_decimal.h"

namespace oracles {

// "%0W.Pf" or "%W.Pf" as the C library writes it.
inline std::string printf_fixed(double value, int width, int precision, bool zero_fill) {
  std::array<char, track::fixed_text_capacity + 64> text{};
  std::snprintf(text.data(), text.size(), zero_fill ? "%0*.*f" : "%*.*f", width, precision, value);
  return text.data();
}

inline std::string fixed_text(double value, int width, int precision, bool zero_fill) {
  std::array<char, track::fixed_text_capacity> text{};
  return {text.data(), track::put_fixed(text.data(), value, width, precision, zero_fill)};
}

// The double computation that the text shortcut stands for: read, times
// 10^power rounded to a double, printf.
inline std::string scaled_by_double(std::string_view number, int power, int width, int precision, bool zero_fill) {
  const double value = track::read_decimal(number) * track::double_powers_of_ten[static_cast<std::size_t>(power)];
  return printf_fixed(value, width, precision, zero_fill);
}

using ScaledDecimal = char* (*)(char* out, std::string_view text, int power, int width, int precision, bool zero_fill);

inline std::string scaled_text(ScaledDecimal put, std::string_view number, int power, int width, int precision,
                               bool zero_fill) {
  std::array<char, track::scaled_text_capacity> text{};
  return {text.data(), put(text.data(), number, power, width, precision, zero_fill)};
}

}  // namespace oracles
