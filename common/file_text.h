// The texts of text files (track text and PCX5: names, comments, route and
// track names) and files' names: bytes of no stated character set, read in
// the first of UTF-8, CP932 and Windows-1252 that they are valid in, each
// text for itself, so that no text becomes a private-use character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace track {

// UTF-8 as files and their names mostly are now; CP932 as the Japanese PC
// software wrote names (its user-defined area, lead bytes F0 to F9, names
// no character and is no CP932 here); Windows-1252 as GPS Utility and the
// European software wrote them, which every byte reads in (its five
// undefined bytes 81, 8D, 8F, 90 and 9D as U+FFFD).
enum class TextCharset : std::uint8_t { utf8, cp932, windows_1252 };

// How a text is read: its character set, and how many of its bytes are
// kept (at most a track text's longest, cut at a character's start).
struct TextChoice {
  TextCharset charset;
  std::size_t length;
};

// Decided on the bytes kept: a text valid up to its cut is valid.
TextChoice choose_text_charset(std::string_view bytes);

// The code point of a Windows-1252 byte; U+FFFD for the five it leaves undefined.
std::uint16_t windows_1252_code_point(unsigned char byte);

// The kept bytes of a text in UTF-8 by the choice, into `utf8`, their length
// into `length`; false when they do not fit.
bool file_text_to_utf8(std::string_view bytes, TextChoice choice, std::span<char> utf8, std::size_t& length);

}  // namespace track
