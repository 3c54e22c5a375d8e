#include "file_text.h"

#include <algorithm>
#include <array>

#include "block_text.h"
#include "cp932.h"

namespace track {

namespace {

constexpr std::uint16_t replacement_character = 0xFFFD;

// Windows-1252's bytes 80 to 9F, where it differs from Latin-1 (0: undefined).
constexpr unsigned windows_1252_own_start = 0x80;
constexpr std::array<std::uint16_t, 32> windows_1252_own = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x0000, 0x017D, 0x0000, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178,
};

// CP932's user-defined area gives code points in the private-use area.
constexpr std::uint16_t private_use_start = 0xE000;
constexpr std::uint16_t private_use_end = 0xF900;

// The length of the valid UTF-8 sequence at the start of the text, or 0.
std::size_t utf8_sequence(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  const std::size_t length = lead < 0x80                   ? 1
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                             : lead >= 0xE0 && lead < 0xF0 ? 3
                             : lead >= 0xF0 && lead < 0xF5 ? 4
                                                           : 0;
  if (length == 0 || length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) return 0;
  }
  const auto second = static_cast<unsigned char>(length > 1 ? text[1] : 0);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second >= 0x90)) {
    return 0;  // overlong, a surrogate, or beyond U+10FFFF
  }
  return length;
}

// Whether the text is valid up to its cut in the character set whose
// characters `next` measures (the length of the one at a text's start, 0
// for none), and in `kept` the bytes of the whole characters the cut keeps.
template <class NextCharacter>
bool valid_to_cut(std::string_view bytes, NextCharacter next, std::size_t& kept) {
  kept = 0;
  while (kept < std::min(bytes.size(), longest_track_text)) {
    const std::size_t n = next(bytes.substr(kept));
    if (n == 0) return false;
    if (kept + n > longest_track_text) return true;
    kept += n;
  }
  return true;
}

std::size_t cp932_without_user_area(std::string_view text) {
  const Cp932Character character = cp932_character(text);
  const bool user_defined = character.code_point >= private_use_start && character.code_point < private_use_end;
  return user_defined ? 0 : character.length;
}

}  // namespace

TextChoice choose_text_charset(std::string_view bytes) {
  std::size_t kept = 0;
  if (valid_to_cut(bytes, utf8_sequence, kept)) return {TextCharset::utf8, kept};
  if (valid_to_cut(bytes, cp932_without_user_area, kept)) return {TextCharset::cp932, kept};
  return {TextCharset::windows_1252, std::min(bytes.size(), longest_track_text)};
}

std::uint16_t windows_1252_code_point(unsigned char byte) {
  if (byte < windows_1252_own_start || byte >= windows_1252_own_start + windows_1252_own.size()) return byte;
  const std::uint16_t code_point = windows_1252_own[byte - windows_1252_own_start];
  return code_point == 0 ? replacement_character : code_point;
}

bool file_text_to_utf8(std::string_view bytes, TextChoice choice, std::span<char> utf8, std::size_t& length) {
  const std::string_view kept = bytes.substr(0, choice.length);
  switch (choice.charset) {
    case TextCharset::utf8:
      if (kept.size() > utf8.size()) return false;
      std::copy(kept.begin(), kept.end(), utf8.begin());
      length = kept.size();
      return true;
    case TextCharset::cp932:
      return cp932_to_utf8(kept, utf8, length);
    case TextCharset::windows_1252: {
      std::size_t at = 0;
      for (const char c : kept) {
        if (!put_utf8(windows_1252_code_point(static_cast<unsigned char>(c)), utf8, at)) return false;
      }
      length = at;
      return true;
    }
  }
  return false;
}

}  // namespace track
