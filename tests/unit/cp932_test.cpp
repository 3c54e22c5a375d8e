#include "cp932.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <optional>
#include <string>

namespace {

// What the system's converter, which the table was generated from, makes of the bytes.
std::optional<std::string> iconv_utf8(iconv_t converter, std::string_view bytes) {
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  std::array<char, 32> utf8{};
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char* out = utf8.data();
  std::size_t out_left = utf8.size();
  if (iconv(converter, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1) || in_left != 0 ||
      iconv(converter, nullptr, nullptr, &out, &out_left) == static_cast<std::size_t>(-1)) {
    return std::nullopt;
  }
  return std::string(utf8.data(), utf8.size() - out_left);
}

std::optional<std::string> table_utf8(std::string_view bytes) {
  std::array<char, 32> utf8{};
  std::size_t length = 0;
  if (!track::cp932_to_utf8(bytes, utf8, length)) return std::nullopt;
  return std::string(utf8.data(), length);
}

// The page and the programs decode block texts by the one table; it must
// say what iconv says of every one- and two-byte text, valid or not.
TEST(Cp932, TableEqualsIconvOnEveryOneAndTwoByteText) {
  const iconv_t converter = iconv_open("UTF-8", "CP932");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "iconv has no CP932 here";
  int differences = 0;
  for (int first = 0; first < 256; ++first) {
    const std::string one(1, static_cast<char>(first));
    if (table_utf8(one) != iconv_utf8(converter, one) && ++differences < 10) ADD_FAILURE() << "byte " << first;
    for (int second = 0; second < 256; ++second) {
      const std::string two{static_cast<char>(first), static_cast<char>(second)};
      if (table_utf8(two) != iconv_utf8(converter, two) && ++differences < 10) {
        ADD_FAILURE() << "bytes " << first << " " << second;
      }
    }
  }
  EXPECT_EQ(differences, 0);
  iconv_close(converter);
}

// The texts that the page once read otherwise than the programs: 0x80 is no
// CP932, so the whole text is refused, and a text that is also valid UTF-8
// still reads as CP932.
TEST(Cp932, TextsThePageReadOtherwise) {
  EXPECT_EQ(table_utf8("\x83\x41\x80"), std::nullopt);
  EXPECT_EQ(table_utf8("\xC4\xB1"), "\xEF\xBE\x84\xEF\xBD\xB1");  // ﾄｱ
  std::array<char, 5> small{};
  std::size_t length = 0;
  EXPECT_FALSE(track::cp932_to_utf8("\x8B\x9E\x93\x73", small, length)) << "six bytes of UTF-8 in five";
}

}  // namespace
