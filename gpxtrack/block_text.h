// Block texts as GPX text: bytes of no stated character set, which the
// navigation software wrote as Shift_JIS (CP932), made into escaped UTF-8.
#pragma once

#include <cstddef>
#include <string_view>

namespace gpxtrack {

// A block text is at most 127 bytes; as UTF-8 each byte gives at most three,
// and escaping at most six: "&quot;".
inline constexpr std::size_t xml_text_capacity = 127 * 6 + 1;

// Writes the text as UTF-8 with the XML metacharacters escaped: converted
// from CP932 where the whole text is valid CP932, otherwise its printable
// ASCII kept and every other byte replaced by U+FFFD. Control characters
// become U+FFFD too. Returns the end.
char* put_xml_text(char* out, std::string_view bytes);

}  // namespace gpxtrack
