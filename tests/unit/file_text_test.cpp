/*
 * Holds the choice of a text's charset, and the XML text written from it, to byte strings built by
 * hand. UTF-8 is tried first, then CP932, with Windows-1252 taking what neither accepts. One table
 * drives both calls for each text, a sweep covers CP932's user-defined area, and the Windows-1252
 * code points are compared with iconv's.
 */
#include "file_text.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <array>
#include <string>

#include "block_text.h"

namespace {

using track::TextCharset;

// put_xml_name returns the end of what it wrote, so the string is built from a pointer pair and
// needs no terminating NUL.
std::string xml_name(const std::string& bytes) {
  std::array<char, track::xml_text_capacity> out{};
  return {out.data(), track::put_xml_name(out.data(), bytes)};
}

std::string repeated(const std::string& text, std::size_t times) {
  std::string all;
  for (std::size_t i = 0; i < times; ++i) all += text;
  return all;
}

// These constants must stay above name_cases: objects in one file are initialized in order of
// definition, and the table copies them as it is built.
const std::string kyo_sjis = "\x8B\x9E";                               // 京 in Shift_JIS
const std::string kyo_utf8 = "\xE4\xBA\xAC";                           // 京 in UTF-8
const std::string replacement = "\xEF\xBF\xBD";                        // U+FFFD
const std::string o_umlaut = "\xC3\xB6";                               // ö
const std::string kinkakuji = "\xE9\x87\x91\xE9\x96\xA3\xE5\xAF\xBA";  // 金閣寺

struct NameCase {
  const char* label;
  std::string bytes;
  TextCharset charset;
  // Counts bytes of the input, not of the output: the three Shift_JIS kanji keep 6 bytes and
  // become 9 in UTF-8.
  std::size_t kept;
  std::string xml;
};

// A text is cut to at most 127 bytes, and never inside a character. 43 three-byte characters make
// 129 bytes, of which 42 whole ones, 126 bytes, are kept; "a" and 64 two-byte characters also make
// 129, but "a" and 63 of them fill 127 exactly. Only the bytes before the cut decide the charset,
// so a stray E9 behind 127 letters still leaves UTF-8. "Stra\xDF" and "e" are separate literals
// because a hex escape would take the e as another digit.
const NameCase name_cases[] = {
    {"ASCII", "HOME", TextCharset::utf8, 4, "HOME"},
    {"empty", "", TextCharset::utf8, 0, ""},
    {"UTF-8 Japanese", "\xE4\xBA\xAC\xE9\x83\xBD\xE9\xA7\x85", TextCharset::utf8, 9,
     "\xE4\xBA\xAC\xE9\x83\xBD\xE9\xA7\x85"},
    {"UTF-8 accented", "V\xC3\xB6lkerschlachtdenkmal", TextCharset::utf8, 22, "V" + o_umlaut + "lkerschlachtdenkmal"},
    {"Shift_JIS kanji", "\x8B\xE0\x8A\x74\x8E\x9B", TextCharset::cp932, 6, kinkakuji},
    {"Shift_JIS half-width katakana", "\xB1\xB2", TextCharset::cp932, 2, "\xEF\xBD\xB1\xEF\xBD\xB2"},
    {"Latin-1 that is also CP932 reads as CP932 (DF is a half-width katakana)",
     "Stra\xDF"
     "e",
     TextCharset::cp932, 6,
     "Stra\xEF\xBE\x9F"
     "e"},
    {"Latin-1 in CP932's user-defined area (lead F6)", "V\xF6lkerschlachtdenkmal", TextCharset::windows_1252, 21,
     "V" + o_umlaut + "lkerschlachtdenkmal"},
    {"the user-defined area's first and last leads, F0 and F9", "\xF0\x40\xF9\xFC", TextCharset::windows_1252, 4,
     "\xC3\xB0@\xC3\xB9\xC3\xBC"},
    {"no CP932: a lead byte at the end", "Caf\xE9", TextCharset::windows_1252, 4, "Caf\xC3\xA9"},
    {"no CP932: a trail byte CP932 leaves undefined", "M\xFCnster", TextCharset::windows_1252, 7, "M\xC3\xBCnster"},
    {"no CP932: Windows-1252's euro sign and quotes", "\x80 5 \x93ok\x94", TextCharset::windows_1252, 8,
     "\xE2\x82\xAC 5 \xE2\x80\x9Cok\xE2\x80\x9D"},
    {"Windows-1252's five undefined bytes", "\xE9 \x81 \x8D \x8F \x90 \x9D", TextCharset::windows_1252, 11,
     "\xC3\xA9 " + replacement + " " + replacement + " " + replacement + " " + replacement + " " + replacement},
    {"control characters in UTF-8, C1 ones too", "a\tb\x7F\xC2\x85", TextCharset::utf8, 6,
     "a" + replacement + "b" + replacement + replacement},
    {"control characters in Windows-1252", "\xE9\x01\x1F", TextCharset::windows_1252, 3,
     "\xC3\xA9" + replacement + replacement},
    {"XML metacharacters in Windows-1252", "<\xE9> & \"'", TextCharset::windows_1252, 8,
     "&lt;\xC3\xA9&gt; &amp; &quot;&apos;"},
    {"UTF-8 cut before a character that crosses 127 bytes", repeated("\xE4\xBA\xAC", 43), TextCharset::utf8, 126,
     repeated(kyo_utf8, 42)},
    {"UTF-8 up to the cut, no UTF-8 behind it", std::string(127, 'a') + "\xE9", TextCharset::utf8, 127,
     std::string(127, 'a')},
    {"Shift_JIS cut before a character that crosses 127 bytes", "a" + repeated(kyo_sjis, 64), TextCharset::cp932, 127,
     "a" + repeated(kyo_utf8, 63)},
    {"Windows-1252 cut at 127 bytes", repeated("\xFC", 130), TextCharset::windows_1252, 127, repeated("\xC3\xBC", 127)},
};

TEST(FileText, ChoosesTheFirstCharsetTheTextIsValidIn) {
  for (const NameCase& c : name_cases) {
    SCOPED_TRACE(c.label);
    const track::TextChoice choice = track::choose_text_charset(c.bytes);
    EXPECT_EQ(choice.charset, c.charset);
    EXPECT_EQ(choice.length, c.kept);
    // xml_name gets the whole text, so put_xml_name has to arrive at the same charset and cut by
    // itself.
    EXPECT_EQ(xml_name(c.bytes), c.xml);
  }
}

// No text of a file becomes a private-use character: every two-byte text in
// CP932's user-defined area reads as Windows-1252.
TEST(FileText, UserDefinedAreaNeverReadsAsCp932) {
  // Ten leads by 189 trails give 1890 texts. None can be UTF-8, where a lead of F0 to F4 needs
  // three bytes behind it and higher ones are invalid.
  for (int lead = 0xF0; lead <= 0xF9; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      // The braces make a string of these two characters; parentheses would mean a count and a
      // fill character.
      const std::string two{static_cast<char>(lead), static_cast<char>(trail)};
      EXPECT_EQ(track::choose_text_charset(two).charset, TextCharset::windows_1252) << lead << " " << trail;
    }
  }
}

// The Windows-1252 table against the system's converter, byte by byte; the
// bytes it has no character for are U+FFFD.
TEST(FileText, Windows1252EqualsIconv) {
  // Naming the byte order keeps iconv from writing a byte-order mark ahead of the character.
  const iconv_t converter = iconv_open("UTF-16LE", "CP1252");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "iconv has no CP1252 here";
  // An int, since an unsigned char would wrap from 255 to 0 and the loop would never end.
  for (int byte = 0; byte < 256; ++byte) {
    // Puts the converter back in its initial state, so that a byte it refused can't affect the
    // next.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char in_byte = static_cast<char>(byte);
    char* in = &in_byte;
    // iconv moves the pointers and lowers the counts it is given, so all four are set anew for
    // each byte.
    std::size_t in_left = 1;
    std::array<unsigned char, 4> out{};
    char* out_at = reinterpret_cast<char*>(out.data());
    std::size_t out_left = out.size();
    const bool converted = iconv(converter, &in, &in_left, &out_at, &out_left) != static_cast<std::size_t>(-1);
    // The low byte comes first: 0x80 converts to AC 20, which gives 0x20AC, the euro sign.
    const unsigned expected = converted ? out[0] | unsigned{out[1]} << 8 : 0xFFFDU;
    EXPECT_EQ(track::windows_1252_code_point(static_cast<unsigned char>(byte)), expected) << "byte " << byte;
  }
  iconv_close(converter);
}

}  // namespace
