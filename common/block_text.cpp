#include "block_text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>

#include "cp932.h"
#include "file_text.h"
#include "fixed_writing.h"

namespace track {

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// The longest UTF-8 sequence: U+10000 and beyond.
constexpr std::size_t longest_utf8_sequence = 4;

// Room for a whole block text converted, with one more four-byte sequence to spare.
constexpr std::size_t utf8_capacity = longest_track_text * utf8_per_cp932_byte + longest_utf8_sequence;
using Utf8Text = std::array<char, utf8_capacity>;

char* put_escaped_ascii(char* out, char c) {
  switch (c) {
    case '&':
      return track::put_text(out, "&amp;");
    case '<':
      return track::put_text(out, "&lt;");
    case '>':
      return track::put_text(out, "&gt;");
    case '"':
      return track::put_text(out, "&quot;");
    case '\'':
      return track::put_text(out, "&apos;");
    default:
      *out++ = c;
      return out;
  }
}

// The length of the UTF-8 sequence that starts with `lead`, as iconv writes them.
std::size_t sequence_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xF0) return 4;
  if (lead >= 0xE0) return 3;
  return 2;
}

bool is_control(std::string_view character) {
  const auto first = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) return first < 0x20 || first == 0x7F;
  // U+0080 to U+009F, the C1 controls, are C2 80 to C2 9F.
  return character.size() == 2 && first == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
}

// Valid UTF-8 as XML text: control characters become U+FFFD, the
// metacharacters are escaped, everything else is kept.
char* put_utf8_as_xml(char* out, std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = std::min(sequence_length(static_cast<unsigned char>(utf8[i])), utf8.size() - i);
    const std::string_view character = utf8.substr(i, n);
    if (is_control(character)) {
      out = track::put_text(out, replacement);
    } else if (n == 1) {
      out = put_escaped_ascii(out, character[0]);
    } else {
      out = track::put_text(out, character);
    }
    i += n;
  }
  return out;
}

}  // namespace

char* put_xml_name(char* out, std::string_view bytes) {
  const TextChoice choice = choose_text_charset(bytes);
  if (choice.charset == TextCharset::utf8) return put_utf8_as_xml(out, bytes.substr(0, choice.length));
  Utf8Text utf8{};
  std::size_t length = 0;
  // Every kept byte of CP932 or Windows-1252 gives at most three bytes of UTF-8: the text fits.
  file_text_to_utf8(bytes, choice, utf8, length);
  return put_utf8_as_xml(out, {utf8.data(), length});
}

char* put_xml_text(char* out, std::string_view bytes) {
  // No block text is longer; a longer text would write past xml_text_capacity.
  bytes = bytes.substr(0, longest_track_text);
  Utf8Text utf8{};
  std::size_t length = 0;
  if (cp932_to_utf8(bytes, utf8, length)) {
    return put_utf8_as_xml(out, {utf8.data(), length});
  }
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    out = byte >= 0x20 && byte < 0x7F ? put_escaped_ascii(out, c) : track::put_text(out, replacement);
  }
  return out;
}

}  // namespace track
