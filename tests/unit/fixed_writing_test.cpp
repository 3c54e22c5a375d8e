#include "fixed_writing.h"

#include <gtest/gtest.h>

#include <array>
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

#include "number_oracles.h"
#include "powers_of_ten.h"

namespace {

TEST(PutUnsigned, WritesEveryDigitCount) {
  std::vector<std::uint64_t> values = {0, std::numeric_limits<std::uint64_t>::max()};
  for (std::uint64_t power = 1; power <= 1000000000000000000ULL; power *= 10) {
    values.insert(values.end(), {power - 1, power, power + 1, power * 9 + power - 1});
  }
  for (std::uint64_t value : values) {
    char text[24];
    const char* end = track::put_unsigned(text, value);
    EXPECT_EQ(std::string(static_cast<const char*>(text), end), std::to_string(value));
  }
}

void expect_like_printf(double value, int width, int precision, bool zero_fill) {
  ASSERT_EQ(oracles::fixed_text(value, width, precision, zero_fill),
            oracles::printf_fixed(value, width, precision, zero_fill))
      << (zero_fill ? "%0" : "%") << width << "." << precision << "f of " << std::hexfloat << value;
}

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
      expect_like_printf((static_cast<double>(random() >> 11) / 9007199254740992.0 - 0.25) * scale, f.width,
                         f.precision, f.zero_fill);
      // The double nearest a decimal halfway text of the last digit.
      expect_like_printf((static_cast<double>(random() % 200000000) + 0.5) * unit, f.width, f.precision, f.zero_fill);
      // Exact binary fractions, among them exact ties.
      const int bits = static_cast<int>(random() % static_cast<std::uint64_t>(f.precision + 6)) + 1;
      expect_like_printf(std::ldexp(static_cast<double>(random() % 4000000 * 2 + 1), -bits), f.width, f.precision,
                         f.zero_fill);
    }
  }
}

}  // namespace

namespace {

// The units a datum shift gives, written as "%.*f" of units / 10^precision:
// the eight-decimal shortcut and the general digits alike.
TEST(PutScaled, WritesTheUnitsAsTheirDecimal) {
  const std::uint64_t values[] = {0, 1, 99999999, 100000000, 3498578641, 13575855287, 99999999999, 123456789012345};
  for (int precision : {0, 3, 7, 8, 9}) {
    for (std::uint64_t value : values) {
      for (bool negative : {false, true}) {
        std::array<char, track::fixed_text_capacity> text{};
        const std::string got(text.data(), track::put_scaled(text.data(), negative, value, precision));
        const std::uint64_t scale = track::integer_powers_of_ten[static_cast<std::size_t>(precision)];
        std::array<char, 64> want{};
        if (precision == 0) {
          std::snprintf(want.data(), want.size(), "%s%llu", negative ? "-" : "",
                        static_cast<unsigned long long>(value));
        } else {
          std::snprintf(want.data(), want.size(), "%s%llu.%0*llu", negative ? "-" : "",
                        static_cast<unsigned long long>(value / scale), precision,
                        static_cast<unsigned long long>(value % scale));
        }
        EXPECT_EQ(got, want.data()) << value << " at precision " << precision;
      }
    }
  }
}

}  // namespace
