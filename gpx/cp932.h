// CP932 (Shift_JIS as the navigation software wrote it) to UTF-8, by one
// table that the programs and the page share, generated from the system's
// converter (scripts/make-cp932-table.py) and held to it by a test.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace gpx {

// The whole text into `utf8`, its length into `length`; false when the text
// is not valid CP932 or its UTF-8 does not fit.
bool cp932_to_utf8(std::string_view bytes, std::span<char> utf8, std::size_t& length);

}  // namespace gpx
