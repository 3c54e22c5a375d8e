// CP932 (Shift_JIS as the navigation software wrote it) to UTF-8, from
// whichever converter the build has: iconv for the programs, the browser's
// own decoder in the page.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace gpx {

// The whole text into `utf8`, its length into `length`; false when the text
// is not valid CP932 or its UTF-8 does not fit.
bool cp932_to_utf8(std::string_view bytes, std::span<char> utf8, std::size_t& length);

}  // namespace gpx
