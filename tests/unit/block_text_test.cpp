/*
 * Checks that CP932 bytes come out as escaped UTF-8 within a fixed capacity. A table of byte
 * strings and expected texts goes through a helper whose buffer is exactly that capacity, while
 * over-long inputs get a larger buffer where the written length can be measured.
 */
#include "block_text.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

std::string xml_text(const std::string& bytes) {
  std::array<char, track::xml_text_capacity> out{};
  return {out.data(), track::put_xml_text(out.data(), bytes)};
}

struct TextCase {
  const char* label;
  std::string bytes;
  std::string xml;
};

const TextCase text_cases[] = {
    {"Shift_JIS kanji and half-width katakana", "\x8B\x9E\x93\x73\x89\x77 \xB1\xB2",
     "\xE4\xBA\xAC\xE9\x83\xBD\xE9\xA7\x85 \xEF\xBD\xB1\xEF\xBD\xB2"},
    {"XML metacharacters", "A&B <C> \"D\" 'E'", "A&amp;B &lt;C&gt; &quot;D&quot; &apos;E&apos;"},
    {"bytes that are no CP932", "bad \x81\xFF <x>", "bad \xEF\xBF\xBD\xEF\xBF\xBD &lt;x&gt;"},
    {"control characters in valid CP932", "tab\there\x7F", "tab\xEF\xBF\xBDhere\xEF\xBF\xBD"},
    {"empty", "", ""},
    {"a longest text of escapes", std::string(127, '"'),
     [] {
       std::string quotes;
       for (int i = 0; i < 127; ++i) quotes += "&quot;";
       return quotes;
     }()},
};

TEST(BlockText, BecomesEscapedUtf8) {
  for (const TextCase& c : text_cases) EXPECT_EQ(xml_text(c.bytes), c.xml) << c.label;
}

// A text longer than a block text's 127 bytes, which no block gives, is
// cut to them rather than written past the capacity: its first 127 bytes' text.
TEST(BlockText, LongerTextIsCutToTheCapacity) {
  std::string quotes;
  for (std::size_t i = 0; i < track::longest_track_text; ++i) quotes += "&quot;";
  // The \xFF bytes lie past the cut, so they must leave no replacement character behind.
  for (const std::string& bytes : {std::string(200, '"'), std::string(127, '"') + "\xFF\xFF"}) {
    // Four times the capacity, so that 200 quotes at 6 bytes each, 1200 in all, would stay inside
    // the buffer and fail the length check instead of overwriting other memory.
    std::string out(4 * track::xml_text_capacity, '\0');
    const std::size_t length = static_cast<std::size_t>(track::put_xml_text(out.data(), bytes) - out.data());
    EXPECT_LE(length, track::xml_text_capacity);
    EXPECT_EQ(out.substr(0, length), quotes);
  }
}

}  // namespace
