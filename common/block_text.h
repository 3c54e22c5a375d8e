// Block texts as GPX text: bytes of no stated character set, which the
// navigation software wrote as Shift_JIS (CP932), made into escaped UTF-8.
#pragma once

#include <cstddef>
#include <string_view>

namespace track {

// The longest name or description a track is given: a drive log's block
// texts keep 127 bytes, and a file's name is cut to as many.
inline constexpr std::size_t longest_track_text = 127;

// A CP932 byte gives at most three bytes of UTF-8 (a half-width katakana
// byte does), as a Windows-1252 byte does (the euro sign), and escaping an ASCII byte at most six: "&quot;".
inline constexpr std::size_t utf8_per_cp932_byte = 3;
inline constexpr std::size_t longest_escape = 6;
inline constexpr std::size_t xml_text_capacity = longest_track_text * longest_escape;

// Writes the text as UTF-8 with the XML metacharacters escaped: converted
// from CP932 where the whole text is valid CP932, otherwise its printable
// ASCII kept and every other byte replaced by U+FFFD. Control characters
// become U+FFFD too. At most longest_track_text bytes of it (a block
// text's), so at most xml_text_capacity bytes out. Returns the end.
char* put_xml_text(char* out, std::string_view bytes);

// A text file's text or a file's name as GPX text: read in the first of
// UTF-8, CP932 and Windows-1252 it is valid in (see file_text.h), then as
// put_xml_text writes it; at most longest_track_text bytes of it, cut at a
// character's start.
char* put_xml_name(char* out, std::string_view bytes);

}  // namespace track
