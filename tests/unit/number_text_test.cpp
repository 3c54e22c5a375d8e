/*
 * Holds the reading and writing of numbers as text to tables of known results, to strtod and
 * printf, and to one another. The plain readers and writers are checked first, against outside
 * oracles. The shortcuts at the end are then compared with them: the scaled decimal with
 * read_decimal followed by put_fixed, the clock fields with read_integer. The random generators
 * have fixed seeds, so a failing text comes back on the next run.
 */
#include "number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(ReadDecimal, FollowsTheDecimalGrammar) {
  struct Case {
    const char* text;
    double value;
  };
  // Reading skips white space, takes one sign, digits with at most one point and an exponent, and
  // stops at the first character that does not fit. An exponent without digits is dropped, so
  // "7e+" is 7, and a text without digits is 0. Unlike strtod, the reader takes no hexadecimal and
  // no names: "0x1A" ends after its first 0, and "inf" and "nan" give 0.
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
    // The comparison is exact, with no tolerance, so the reader must give the correctly rounded
    // double. It does not tell -0.0 from 0.0, so the sign of a zero goes unchecked.
    EXPECT_EQ(track::read_decimal(c.text), c.value);
  }
}

// Against the C library on texts it reads the same way.
TEST(ReadDecimal, AgreesWithStrtodOnDecimalTexts) {
  std::mt19937_64 random(42);
  for (int i = 0; i < 200000; ++i) {
    char text[64];
    // The shift by 11 leaves 53 random bits, as many as a double's significand holds, and the
    // power of two runs from -70 to 9.
    const double magnitude = std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 80) - 70);
    // With 1 to 18 significant digits, %g gives both plain and exponent forms. Short forms lose
    // the original value, so the reader is compared with strtod of the same text and not with
    // magnitude.
    std::snprintf(text, sizeof text, "%.*g", static_cast<int>(random() % 18) + 1, magnitude);
    ASSERT_EQ(track::read_decimal(text), std::strtod(text, nullptr)) << text;
  }
  // Digit strings as track text writes them, and longer: leading and
  // trailing zeros, a point anywhere, an exponent sometimes.
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    const int length = static_cast<int>(random() % 24) + 1;
    // A point at 0 starts the text with '.', and a point equal to length is never reached by the
    // loop, which leaves a text without one.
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
  // Neither the digit count nor the exponent alone may decide that a value is out of range. A 1
  // behind 600 decimal zeros is 1e-601, and with e700 it comes back to an ordinary 1e99. A 1 with
  // 300 zeros behind it and e10 is 1e310, which must read as infinity, while nines with e-1000
  // must read as zero.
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

TEST(PutUnsigned, WritesEveryDigitCount) {
  std::vector<std::uint64_t> values = {0, std::numeric_limits<std::uint64_t>::max()};
  // The bound stops at 10^18 because 10^19 still fits in 64 bits but ten times that would wrap.
  // The twenty-digit case is covered by the maximum value above.
  for (std::uint64_t power = 1; power <= 1000000000000000000ULL; power *= 10) {
    // For power 100 these are 99, 100, 101 and 999, both ends of the three-digit numbers and their
    // neighbours. The last is ten times the power less one, and at 10^18 it still fits.
    values.insert(values.end(), {power - 1, power, power + 1, power * 9 + power - 1});
  }
  for (std::uint64_t value : values) {
    char text[24];
    const char* end = track::put_unsigned(text, value);
    // The text is taken from the range up to the returned end, so no terminating zero is relied
    // on. The cast gives both ends the same pointer type, which the range constructor needs.
    EXPECT_EQ(std::string(static_cast<const char*>(text), end), std::to_string(value));
  }
}

TEST(ReadInteger, ClampsAndStopsAtTheFirstNonDigit) {
  struct Case {
    const char* text;
    int value;
  };
  // Spaces and tabs are skipped but a newline is not, so "\n5" gives 0 where read_decimal would go
  // on to the digit. A leading zero does not mean octal: "09" is 9. Values beyond int stop at its
  // ends, so 2147483648 gives INT_MAX, however many digits follow.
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

// A failed ASSERT_EQ leaves just this function, so the calling loops go on to their next value.
void expect_like_printf(double value, int width, int precision, bool zero_fill) {
  // The longest text is the lowest double with eight decimals: a sign, 309 digits, the point and 8
  // more, 319 characters in all.
  char expected[512];
  // printf does not fill infinities and NaNs with zeros, so a zero-filled width of 5 must still
  // give "  inf" with blanks.
  if (zero_fill) {
    std::snprintf(expected, sizeof expected, "%0*.*f", width, precision, value);
  } else {
    std::snprintf(expected, sizeof expected, "%*.*f", width, precision, value);
  }
  ASSERT_EQ(track::fixed_text(value, width, precision, zero_fill).view(), expected)
      << (zero_fill ? "%0" : "%") << width << "." << precision << "f of " << std::hexfloat << value;
}

// As in printf, width is the least length of the whole text, its point and decimals included. With
// width 7 and precision 3, 5.5 becomes "005.500". With width 3 and precision 7 a finite number is
// never filled, since it already has nine characters or more.
struct Format {
  int width;
  int precision;
  bool zero_fill;
};
// Every fixed-point format the programs write.
const Format formats[] = {{3, 7, true},  {5, 5, true},  {7, 3, true}, {8, 0, false},
                          {9, 0, false}, {6, 5, false}, {0, 8, false}};

// Each format held to printf over random values of every magnitude, the
// decimal halfway texts of its last digit, exact binary ties, and values at
// the edges of its width and of the exact fast path.
TEST(FixedText, EqualsPrintfForEveryFormatUsed) {
  // Ties go to the even digit: without decimals 0.5 gives "0", 1.5 gives "2" and 2.5 gives "2".
  // Values just under a power of ten must carry into a new digit, as 99.9999995 does with five
  // decimals, giving 100.00000. Because texts are compared, the minus sign of -0.0 counts too.
  const double specials[] = {0.0,
                             -0.0,
                             0.5,
                             1.5,
                             2.5,
                             -0.5,
                             0.0005,
                             0.0015,
                             0.0030,
                             99.9995,
                             999.9995,
                             9.99999995,
                             99.9999995,
                             999999.9995,
                             1e15,
                             1e15 - 0.125,
                             999999999999999.9,
                             1e-10,
                             9.9999999999e-11,
                             4.9999999999e-10,
                             5e-10,
                             1e300,
                             -1e300,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::nan(""),
                             -std::nan("")};
  std::mt19937_64 random(7);
  for (const Format& f : formats) {
    SCOPED_TRACE(f.precision);
    for (double value : specials) expect_like_printf(value, f.width, f.precision, f.zero_fill);
    // Where the scaled value leaves 16 digits, and the short path with it.
    const double sixteen_digits = 1e16 / std::pow(10.0, f.precision);
    // With seven decimals the first edge is 1e9, which scales to 1e16, the first value of
    // seventeen digits. The second lies half a last digit lower, where rounding can carry into the
    // seventeenth. The doubles next to each are tried as well.
    for (double edge : {sixteen_digits, sixteen_digits - 0.5 / std::pow(10.0, f.precision)}) {
      for (double value : {std::nextafter(edge, 0.0), edge, std::nextafter(edge, 1e300)}) {
        expect_like_printf(value, f.width, f.precision, f.zero_fill);
        expect_like_printf(-value, f.width, f.precision, f.zero_fill);
      }
    }
    const double unit = std::pow(10.0, -f.precision);
    for (int i = 0; i < 300000; ++i) {
      // Any bit pattern: every exponent, subnormals, the odd NaN.
      expect_like_printf(std::bit_cast<double>(random()), f.width, f.precision, f.zero_fill);
      // Magnitudes that track text holds.
      const double scale = std::pow(10.0, static_cast<double>(random() % 14) - 4.0);
      // The fraction runs from -0.25 up to 0.75, so about a quarter of the values are negative,
      // and the scale runs from 1e-4 to 1e9.
      expect_like_printf((static_cast<double>(random() >> 11) / 9007199254740992.0 - 0.25) * scale, f.width,
                         f.precision, f.zero_fill);
      // The double nearest a decimal halfway text of the last digit.
      expect_like_printf((static_cast<double>(random() % 200000000) + 0.5) * unit, f.width, f.precision, f.zero_fill);
      // Exact binary fractions, among them exact ties.
      const int bits = static_cast<int>(random() % static_cast<std::uint64_t>(f.precision + 6)) + 1;
      // The numerator is odd, so the value is an exact tie just when bits is one more than the
      // precision. With three decimals and four bits, 1/16 is 0.0625, which must give 0.062. The
      // range of bits reaches to both sides of that case.
      expect_like_printf(std::ldexp(static_cast<double>(random() % 4000000 * 2 + 1), -bits), f.width, f.precision,
                         f.zero_fill);
    }
  }
}

// The text shortcut must write what the double computation writes: read,
// times 10^power, printf. Texts of every shape the shortcut takes or must
// refuse, near ties and far from them, with and without the rest of a line
// behind them (its 16-byte reads need room there).
TEST(ScaledDecimal, EqualsTheDoubleComputation) {
  struct Mode {
    int power, width, precision;
  };
  // Power shifts the decimal point before rounding: 35.40479950 is written as 3540.47995 for power
  // 2 with five decimals, and as 354047.995 for power 4 with three.
  const Mode modes[] = {{0, 3, 7}, {2, 5, 5}, {4, 7, 3}, {0, 0, 0}, {2, 0, 9}};
  std::mt19937_64 random(31);
  const auto digits = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
    return text;
  };
  // "0.00000005" with seven decimals is a tie as text, but the double nearest to it is not exactly
  // halfway. The shortcut must round to the side where the double lies, not by a rule for ties.
  // "99.99999995" sets the same question with a carry through all its digits.
  const char* const fixed_texts[] = {"",
                                     "-",
                                     "+",
                                     ".",
                                     "-.",
                                     "0",
                                     "-0",
                                     "0.0",
                                     "-0.000",
                                     ".5",
                                     "5.",
                                     "00035.4",
                                     "35.4",
                                     "35.40479950",
                                     "1e3",
                                     "1.5E-2",
                                     "1.5e",
                                     "  \t\n35.1",
                                     "+35.1",
                                     "--1",
                                     "9.9999999999",
                                     "99.99999995",
                                     "0.00000005",
                                     "-0.00000005",
                                     "12345678901.5",
                                     "1234567890.12",
                                     "3540.4799500000"};
  std::vector<std::string> texts(std::begin(fixed_texts), std::end(fixed_texts));
  // Far more digits than the room for one number: the fuzzer's find.
  texts.push_back(std::string(400, '8') + ".00000005");
  // The length of a text says nothing about its value: this one has over 400 characters and is
  // just -35.4.
  texts.push_back(joined({"-", std::string(400, '0'), "35.4"}));
  for (int i = 0; i < 200000; ++i) {
    std::string text = std::string(random() % 3, ' ');
    if (random() % 4 == 0) text += random() % 2 ? '-' : '+';
    const int whole = static_cast<int>(random() % 12);
    text += digits(whole);
    if (random() % 8 != 0) text += '.' + digits(static_cast<int>(random() % 14));
    // A tie or a near tie behind some decimal.
    if (random() % 3 == 0) {
      // Zeros behind the 5 keep the tie exact and nines lift it above halfway, while 49999 stays
      // below halfway with either.
      text.append(random() % 2 ? "5" : "49999");
      text.append(random() % 6, random() % 2 ? '0' : '9');
    }
    if (random() % 10 == 0) {
      text.push_back('e');
      text.append(std::to_string(static_cast<int>(random() % 7) - 3));
    }
    texts.push_back(text);
  }
  const std::string rest_of_line = ",07/01/2004,00:00:00,1,07/01/2004,00:00:00,1";
  for (const std::string& number : texts) {
    // The comma ends the number, so both texts must read alike. Alone, a short number has fewer
    // than sixteen bytes to read. With the line behind it there are enough.
    for (const std::string& text : {number, number + rest_of_line}) {
      for (const Mode& m : modes) {
        char got[track::fixed_text_capacity];
        char want[track::fixed_text_capacity];
        const char* const got_end = track::put_scaled_decimal(got, text, m.power, m.width, m.precision, true);
        // The expected value is rounded when it is read and may be rounded again by the product.
        // The shortcut has to reproduce the effect of both roundings, even where exact decimal
        // arithmetic would end in another digit.
        const double value = track::read_decimal(text) * std::pow(10.0, m.power);
        const char* const want_end = track::put_fixed(want, value, m.width, m.precision, true);
        ASSERT_EQ(std::string(got, static_cast<std::size_t>(got_end - got)),
                  std::string(want, static_cast<std::size_t>(want_end - want)))
            << "\"" << text << "\" power " << m.power << " precision " << m.precision;
      }
    }
  }
}

// Where the one-piece reading of the date and time takes a text, each field
// must be what read_integer gives at its column; the usual texts it must take.
TEST(ClockFields, AgreeWithReadIntegerAtEachColumn) {
  // These are the starts of month, day, year, hour, minute and second in "07/01/2004,23:59:58".
  // The array of values below must keep the same order.
  const std::size_t columns[] = {0, 3, 6, 11, 14, 17};
  std::mt19937_64 random(19);
  const std::string alphabet = "0123456789/,: -+x";
  int taken = 0;
  for (int i = 0; i < 300000; ++i) {
    std::string text = "07/01/2004,23:59:58";
    // Up to two characters are replaced, which may leave a valid text with other digits or break a
    // separator.
    for (std::size_t k = random() % 3; k > 0; --k) text[random() % text.size()] = alphabet[random() % alphabet.size()];
    // The added character may be a digit, which makes the seconds three digits long.
    if (random() % 2) text += random() % 2 ? ",1" : std::string(1, alphabet[random() % alphabet.size()]);
    if (random() % 8 == 0) text.resize(random() % text.size());
    track::ClockFields fields{};
    // A refusal is accepted for any text here, so the loop alone would also pass a reader that
    // refuses everything. The count of texts taken guards against that: about 43,000 are expected
    // to stay unchanged, far above the 1,000 asked for.
    if (!track::read_clock_fields(text, fields)) continue;
    ++taken;
    const int values[] = {fields.month, fields.day, fields.year, fields.hour, fields.minute, fields.second};
    for (std::size_t f = 0; f < 6; ++f) {
      ASSERT_EQ(values[f], track::read_integer(std::string_view(text).substr(columns[f]))) << text << " field " << f;
    }
  }
  EXPECT_GT(taken, 1000);
  track::ClockFields fields{};
  EXPECT_TRUE(track::read_clock_fields("12/31/1999,00:00:00", fields));
  EXPECT_EQ(fields.year, 1999);
  EXPECT_EQ(fields.second, 0);
  // A third digit must cause a refusal, since read_integer would go on through "001" and give 1
  // where the two-digit field gives 0. A leading blank is refused too, although read_integer would
  // skip it.
  EXPECT_FALSE(track::read_clock_fields("12/31/1999,00:00:001", fields));
  EXPECT_FALSE(track::read_clock_fields("12/31/1999,00:00:0", fields));
  EXPECT_FALSE(track::read_clock_fields(" 2/31/1999,00:00:00", fields));
}

}  // namespace
