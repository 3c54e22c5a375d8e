#include "point_text.h"

#include <array>

namespace documents {

namespace {

struct Entity {
  std::string_view text;
  char character;
};
constexpr std::array<Entity, 5> entities = {
    {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}}};

// The XML text's characters one by one, its entities as the characters they stand for.
template <typename Put>
void for_each_character(std::string_view xml_text, Put put) {
  for (std::size_t i = 0; i < xml_text.size();) {
    if (xml_text[i] == '&') {
      bool matched = false;
      for (const Entity& entity : entities) {
        if (xml_text.substr(i).starts_with(entity.text)) {
          put(entity.character);
          i += entity.text.size();
          matched = true;
          break;
        }
      }
      if (matched) continue;
    }
    put(xml_text[i++]);
  }
}

}  // namespace

char* put_zoned_time(char* out, track::DateMemo& dates, std::int64_t seconds_since_1970, SecondFraction fraction,
                     std::int64_t zone_seconds) {
  // The UTC shape's text of the zone's clock, its "Z" replaced by the zone.
  char* end = put_utc_time(out, dates, seconds_since_1970 + zone_seconds, fraction) - 1;
  const std::int64_t minutes = (zone_seconds < 0 ? -zone_seconds : zone_seconds) / 60;
  *end++ = zone_seconds < 0 ? '-' : '+';
  track::put_digits(end, static_cast<std::uint32_t>(minutes / 60), 2);
  end += 2;
  *end++ = ':';
  track::put_digits(end, static_cast<std::uint32_t>(minutes % 60), 2);
  return end + 2;
}

char* put_json_characters(char* out, std::string_view xml_text) {
  for_each_character(xml_text, [&out](char c) {
    if (c == '"' || c == '\\') *out++ = '\\';
    *out++ = c;
  });
  return out;
}

char* put_csv_field(char* out, std::string_view xml_text) {
  // Control characters, line ends among them, never reach an XML text: they became U+FFFD.
  bool quoted = false;
  for_each_character(xml_text, [&quoted](char c) { quoted = quoted || c == ',' || c == '"'; });
  if (quoted) *out++ = '"';
  // None of the formula's first characters is an entity's: the text's first byte is its first character.
  if (!xml_text.empty() && xml_text != lone_minus && formula_starts.find(xml_text.front()) != std::string_view::npos) {
    *out++ = text_mark;
  }
  for_each_character(xml_text, [&out](char c) {
    if (c == '"') *out++ = '"';
    *out++ = c;
  });
  if (quoted) *out++ = '"';
  return out;
}

}  // namespace documents
