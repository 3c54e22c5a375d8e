// The text-to-text shortcut for coordinates: a decimal text with its point
// moved and rounded, without going through a double where that gives the
// same text.
#pragma once

#include <cstddef>
#include <string_view>

#include "fixed_writing.h"

namespace track {

// What a helper may store past the end of the text it writes, as its
// 16-byte copies do; every buffer it writes into includes it.
inline constexpr std::size_t spill_room = 16;
inline constexpr std::size_t scaled_text_capacity = fixed_text_capacity + spill_room;

// What put_fixed writes for read_decimal(text) times 10^power (power 0 to
// 4, the product rounded to a double), mostly found from the digits of the
// text alone. Needs scaled_text_capacity bytes.
char* put_scaled_decimal(char* out, std::string_view text, int power, int width, int precision, bool zero_fill);

// The same by the plain code alone, which a portable build uses throughout;
// the tests and benchmarks hold the two to each other.
char* put_scaled_decimal_plain(char* out, std::string_view text, int power, int width, int precision, bool zero_fill);

}  // namespace track
