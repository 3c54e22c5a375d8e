#include "cp932.h"

#include <array>
#include <cstdint>

namespace gpx {

namespace {

#include "cp932_table.inc"

// The lead bytes of two-byte characters come in two runs; a trail byte lies in 0x40 to 0xFC.
constexpr unsigned first_leads_start = 0x81;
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
  const unsigned lead_index = lead < first_leads_end
                                  ? lead - first_leads_start
                                  : lead - second_leads_start + (first_leads_end - first_leads_start);
  return cp932_double_bytes[lead_index * trails_per_lead + (trail - trail_start)];
}

// CP932 has no code point beyond U+FFFF, whose UTF-8 takes at most three bytes.
constexpr std::size_t longest_utf8_of_cp932 = 3;

// UTF-8 of a code point below U+10000; false when it does not fit.
bool put_utf8(std::uint16_t code_point, std::span<char> utf8, std::size_t& at) {
  std::array<char, longest_utf8_of_cp932> bytes{};
  std::size_t length = 0;
  if (code_point < 0x80) {
    bytes[length++] = static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    bytes[length++] = static_cast<char>(0xC0 | code_point >> 6);
    bytes[length++] = static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    bytes[length++] = static_cast<char>(0xE0 | code_point >> 12);
    bytes[length++] = static_cast<char>(0x80 | (code_point >> 6 & 0x3F));
    bytes[length++] = static_cast<char>(0x80 | (code_point & 0x3F));
  }
  if (utf8.size() - at < length) return false;
  for (std::size_t i = 0; i < length; ++i) utf8[at++] = bytes[i];
  return true;
}

}  // namespace

bool cp932_to_utf8(std::string_view bytes, std::span<char> utf8, std::size_t& length) {
  std::size_t at = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    std::uint16_t code_point = byte;
    if (byte >= 0x80) {
      if (is_lead(byte)) {
        if (++i == bytes.size()) return false;
        code_point = double_byte(byte, static_cast<unsigned char>(bytes[i]));
      } else {
        code_point = cp932_single_bytes[byte];
      }
      if (code_point == 0) return false;
    }
    if (!put_utf8(code_point, utf8, at)) return false;
  }
  length = at;
  return true;
}

}  // namespace gpx
