// CP932 (Shift_JIS as the navigation software wrote it) to UTF-8, by one
// table that the programs and the page share, generated from the system's
// converter (scripts/make-cp932-table.py) and held to it by a test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace track {

// The CP932 character a text starts with: its length in bytes (1 or 2) and
// its code point, or length 0 where it starts with none (a byte CP932 leaves
// undefined, a lead byte without its trail). An empty text has none.
struct Cp932Character {
  std::size_t length;
  std::uint16_t code_point;
};
Cp932Character cp932_character(std::string_view text);

// The UTF-8 of a code point below U+10000 at `at` in `utf8`, `at` moved
// behind it; false when it does not fit.
bool put_utf8(std::uint16_t code_point, std::span<char> utf8, std::size_t& at);

// The whole text into `utf8`, its length into `length`; false when the text
// is not valid CP932 or its UTF-8 does not fit.
bool cp932_to_utf8(std::string_view bytes, std::span<char> utf8, std::size_t& length);

}  // namespace track
