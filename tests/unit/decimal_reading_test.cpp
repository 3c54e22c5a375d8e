/*
 * Holds read_decimal and read_integer to their grammar and rounding. Tables fix the cases where
 * the expected value is known by hand, among them texts that strtod would read differently. Random
 * and very long texts are then compared with strtod, which must give the identical double. Shorter
 * random texts are also read with the rest of a line behind them, through both read_decimal and
 * read_decimal_plain.
 */
#include "decimal_reading.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

TEST(ReadDecimal, FollowsTheDecimalGrammar) {
  struct Case {
    const char* text;
    double value;
  };
  // An exponent without digits is left unread, so 7e+ is 7. Hexadecimal, inf and nan are no
  // decimals here: 0x1A stops after its 0, where strtod would give 26.
  const Case cases[] = {
      {"35.405244000", 35.405244},
      {"  139.4512345600, rest", 139.45123456},
      {"\t\n\v\f\r 3", 3.0},
      {"+2.5", 2.5},
      {"-.5", -0.5},
      {"35.", 35.0},
      {"3.55e1", 35.5},
      {"1395E-1x", 139.5},
      {"7e", 7.0},
      {"7e+", 7.0},
      {"7e-x", 7.0},
      {".", 0.0},
      {"-", 0.0},
      {"", 0.0},
      {"0x1A", 0.0},
      {"inf", 0.0},
      {"-infinity", 0.0},
      {"nan", 0.0},
      {"NAN(1)", 0.0},
      {"1e999", std::numeric_limits<double>::infinity()},
      {"-1e999", -std::numeric_limits<double>::infinity()},
      {"1e-999", 0.0},
      {"4.9406564584124654e-324", 4.9406564584124654e-324},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"0.1000000000000000055511151231257827021181583404541015625", 0.1},
      {"9007199254740993", 9007199254740992.0},  // halfway: ties to even
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Exact equality, no tolerance; it does not tell -0.0 from 0.0, so the sign of a zero result
    // goes unchecked.
    EXPECT_EQ(track::read_decimal(c.text), c.value);
  }
}

// Against the C library on texts it reads the same way.
TEST(ReadDecimal, AgreesWithStrtodOnDecimalTexts) {
  // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
  std::mt19937_64 random(42);
  for (int i = 0; i < 200000; ++i) {
    char text[64];
    // The shift leaves 53 bits, which a double holds exactly; the power of two then runs from -70
    // to 9.
    const double magnitude = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 80) - 70);
    std::snprintf(text, sizeof text, "%.*g", static_cast<int>(random() % 18) + 1, magnitude);
    ASSERT_EQ(track::read_decimal(text), std::strtod(text, nullptr)) << text;
  }
  // Digit strings as track text writes them, and longer: leading and
  // trailing zeros, a point anywhere, an exponent sometimes.
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    const int length = static_cast<int>(random() % 24) + 1;
    // Runs from 0, a leading point, to length, which the loop below never reaches, so that the
    // text has no point.
    const int point = static_cast<int>(random() % static_cast<std::uint64_t>(length + 1));
    for (int d = 0; d < length; ++d) {
      if (d == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    if (random() % 4 == 0) {
      text += 'e';
      text += std::to_string(static_cast<int>(random() % 60) - 30);
    }
    ASSERT_EQ(track::read_decimal(text), std::strtod(text.c_str(), nullptr)) << text;
    // With the rest of a line behind, as the readers hand it over, where the
    // 16-byte shortcut takes the usual shapes; the plain code alike.
    const std::string line =
        std::string(random() % 3, ' ') + text + ", 139.4512345600,03/26/1998,12:34:56,1,03/26/1998";
    // strtod skips the leading spaces and stops at the comma, so the rest of the line must not
    // change the value.
    const double want = std::strtod(line.c_str(), nullptr);
    ASSERT_EQ(track::read_decimal(line), want) << line;
    ASSERT_EQ(track::read_decimal_plain(line), want) << line;
  }
}

// The pieces one after the other (g++ 12 warns wrongly on chains of string +).
std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string text;
  for (std::string_view piece : pieces) text += piece;
  return text;
}

// Texts of any length, those beyond a double's range included: leading
// zeros, many digits, exponents that cancel the zeros or push past them.
TEST(ReadDecimal, AgreesWithStrtodOnLongTexts) {
  const std::string zeros(300, '0');
  const std::string nines(300, '9');
  // The exponent has to be combined with the count of zeros before anything overflows or vanishes:
  // 600 zeros after the point and then 1e700 is 1e-601 * 1e700 = 1e99, while 900 zeros and 1e400
  // is 1e-501, which reads as 0.
  const std::vector<std::string> texts = {
      joined({"1", zeros, zeros}),
      joined({"-1", zeros, zeros}),
      joined({zeros, "1", zeros, "e10"}),
      joined({"0.", zeros, zeros, "1"}),
      joined({"0.", zeros, "1e-100"}),
      joined({"0.", zeros, zeros, "1e700"}),
      joined({"0.", zeros, zeros, zeros, "1e400"}),
      joined({nines, ".", nines}),
      joined({nines, "e10"}),
      joined({nines, "e-1000"}),
      joined({"1", zeros, "e-700"}),
      joined({"0.", zeros, zeros, zeros, zeros, "12345e1300"}),
      joined({"0.", zeros,
              "24703282292062327208828439643411068618252990130716238221279284125033775363510437593264991818081799618989"
              "82823477228588654633283551779698981993873980053909390631503565951557022639229085839244910518443593180284"
              "99365361525003193704576782492193656236698636584807570015857692699037063119282795585513329278343384093519"
              "78015531246597263579574622766465272827220056374006485499977096599470454020828166226237857393450736339007"
              "96776193057750674017632467360096895134053553745851666113422376667860416215968046191446729184030053005753"
              "08490487653917113865916462395249126236538818796362393732804238910186723484976682350898633885879256283027"
              "55995657524455507255189313690836254779186948667994968324049705821028513185451396213837722826145437693412"
              "532098591327667236328125001e-324"}),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text.substr(0, 40) + "... of " + std::to_string(text.size()));
    EXPECT_EQ(track::read_decimal(text), std::strtod(text.c_str(), nullptr));
  }
}

TEST(ReadInteger, ClampsAndStopsAtTheFirstNonDigit) {
  struct Case {
    const char* text;
    int value;
  };
  // Spaces and tabs are skipped but a line feed is not, so a line feed before the 5 gives 0.
  // Values beyond the range of int stop at its ends: 2147483648, one above INT_MAX, gives INT_MAX.
  // Five digits are read whole, not cut to a year's four.
  const Case cases[] = {
      {"12/26", 12},
      {"12", 12},
      {"1998", 1998},
      {"1998,", 1998},
      {"19989", 19989},
      {"199", 199},
      {"7", 7},
      {"123x", 123},
      {" \t-7", -7},
      {"+5", 5},
      {"09", 9},
      {"", 0},
      {"-", 0},
      {"x1", 0},
      {"\n5", 0},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-99999999999999999999999", INT_MIN},
      {"99999999999999999999999", INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(track::read_integer(c.text), c.value);
  }
}

}  // namespace
