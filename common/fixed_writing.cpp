#include "fixed_writing.h"

#include <algorithm>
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

char* put_scaled(char* out, bool negative, std::uint64_t scaled, int precision) {
  const std::uint64_t scale = integer_powers_of_ten[static_cast<std::size_t>(precision)];
  if (negative) *out++ = '-';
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
