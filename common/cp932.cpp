/*
 * Decodes CP932 text one character at a time and re-encodes it as UTF-8 in a buffer the caller
 * supplies. The conversion loop takes a code point and a byte count from the decoder, passes the
 * code point to the encoder and advances by the count. A count of 0 marks empty, cut-off or
 * unmapped input and ends the whole conversion in failure.
 */
#include "cp932.h"

#include <array>
#include <cstdint>

namespace track {

namespace {

#include "cp932_table.inc"

// The lead bytes of two-byte characters come in two runs; a trail byte lies in 0x40 to 0xFC.
constexpr unsigned first_leads_start = 0x81;
// Each end is exclusive: the last lead bytes are 0x9F and 0xFC.
constexpr unsigned first_leads_end = 0xA0;
constexpr unsigned second_leads_start = 0xE0;
constexpr unsigned second_leads_end = 0xFD;
constexpr unsigned trail_start = 0x40;
constexpr unsigned trail_end = 0xFD;
constexpr std::size_t trails_per_lead = trail_end - trail_start;
static_assert(cp932_double_bytes.size() ==
              (first_leads_end - first_leads_start + second_leads_end - second_leads_start) * trails_per_lead);

bool is_lead(unsigned byte) {
  return (byte >= first_leads_start && byte < first_leads_end) ||
         (byte >= second_leads_start && byte < second_leads_end);
}

// The code point of a lead and trail byte, or 0 for none.
std::uint16_t double_byte(unsigned lead, unsigned trail) {
  if (trail < trail_start || trail >= trail_end) return 0;
  // The two lead runs are packed without the gap between them: 0x9F has index 30 and 0xE0 index
  // 31, so E0 40 reads entry 31 * 189 = 5859.
  const unsigned lead_index = lead < first_leads_end
                                  ? lead - first_leads_start
                                  : lead - second_leads_start + (first_leads_end - first_leads_start);
  return cp932_double_bytes[lead_index * trails_per_lead + (trail - trail_start)];
}

}  // namespace

Cp932Character cp932_character(std::string_view text) {
  if (text.empty()) return {0, 0};
  const auto byte = static_cast<unsigned char>(text[0]);
  // A NUL byte is a valid character with code point 0, so callers must test the length, not the
  // code point.
  if (byte < 0x80) return {1, byte};
  if (!is_lead(byte)) {
    const std::uint16_t code_point = cp932_single_bytes[byte];
    return {code_point == 0 ? 0U : 1U, code_point};
  }
  if (text.size() < 2) return {0, 0};
  const std::uint16_t code_point = double_byte(byte, static_cast<unsigned char>(text[1]));
  return {code_point == 0 ? 0U : 2U, code_point};
}

// A code point below U+10000 (all of CP932's and Windows-1252's) takes at most three bytes of UTF-8.
constexpr std::size_t longest_bmp_utf8 = 3;

// Needs `at` no greater than the buffer's size, or the unsigned subtraction below wraps. When the
// sequence does not fit, nothing is written and `at` stays put.
bool put_utf8(std::uint16_t code_point, std::span<char> utf8, std::size_t& at) {
  std::array<char, longest_bmp_utf8> bytes{};
  std::size_t length = 0;
  if (code_point < 0x80) {
    bytes[length++] = static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    bytes[length++] = static_cast<char>(0xC0 | code_point >> 6);
    bytes[length++] = static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    // U+3042 becomes E3 81 82.
    bytes[length++] = static_cast<char>(0xE0 | code_point >> 12);
    bytes[length++] = static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    bytes[length++] = static_cast<char>(0x80 | (code_point & 0x3F));
  }
  if (utf8.size() - at < length) return false;
  for (std::size_t i = 0; i < length; ++i) utf8[at++] = bytes[i];
  return true;
}

// On failure `length` is left untouched, though the buffer may already hold the characters before
// the bad one; empty input succeeds with length 0.
bool cp932_to_utf8(std::string_view bytes, std::span<char> utf8, std::size_t& length) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const Cp932Character character = cp932_character(bytes.substr(i));
    if (character.length == 0 || !put_utf8(character.code_point, utf8, at)) return false;
    i += character.length;
  }
  length = at;
  return true;
}

}  // namespace track
