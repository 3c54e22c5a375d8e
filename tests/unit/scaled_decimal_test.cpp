#include "scaled_decimal.h"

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

namespace {

// The text shortcut must write what the double computation writes: read,
// times 10^power, printf. Texts of every shape the shortcut takes or must
// refuse, near ties and far from them, with and without the rest of a line
// behind them (its 16-byte reads need room there).
TEST(ScaledDecimal, EqualsTheDoubleComputation) {
  struct Mode {
    int power, width, precision;
  };
  const Mode modes[] = {{0, 3, 7}, {2, 5, 5}, {4, 7, 3}, {0, 0, 0}, {2, 0, 9}};
  std::mt19937_64 random(31);
  const auto digits = [&](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>('0' + random() % 10);
    return text;
  };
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
  // A receiver's few decimals, and ties behind the last decimal that a double
  // holds exactly (printf rounds those to even) or not.
  for (const char* text : {"    35.68000", "    35.404795", "35.015625", "-139.453125", "0.125", "2.5", "0.35015625",
                           "3540.40479500", "0.375", "35.046875"}) {
    texts.push_back(text);
  }
  // Far more digits than the room for one number: the fuzzer's find.
  texts.push_back(std::string(400, '8') + ".00000005");
  texts.push_back("-" + std::string(400, '0') + "35.4");
  for (int i = 0; i < 200000; ++i) {
    std::string text = std::string(random() % 3, ' ');
    if (random() % 4 == 0) text += random() % 2 ? '-' : '+';
    const int whole = static_cast<int>(random() % 12);
    text += digits(whole);
    if (random() % 8 != 0) text += '.' + digits(static_cast<int>(random() % 14));
    // A tie or a near tie behind some decimal.
    if (random() % 3 == 0) {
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
    for (const std::string& text : {number, number + rest_of_line}) {
      for (const Mode& m : modes) {
        const std::string want = oracles::scaled_by_double(text, m.power, m.width, m.precision, true);
        // The shortcut as built, and the plain code that a portable build has alone.
        ASSERT_EQ(oracles::scaled_text(track::put_scaled_decimal, text, m.power, m.width, m.precision, true), want)
            << "\"" << text << "\" power " << m.power << " precision " << m.precision;
        ASSERT_EQ(oracles::scaled_text(track::put_scaled_decimal_plain, text, m.power, m.width, m.precision, true),
                  want)
            << "plain: \"" << text << "\" power " << m.power << " precision " << m.precision;
      }
    }
  }
}

// The 16-byte copies store past the end of the text, never past the room
// that every caller's buffer includes for them.
TEST(ScaledDecimal, StoresStayInsideTheSpillRoom) {
  const std::string line = " 35.4052440, 139.4512345600,03/26/1998,12:34:56,1,03/26/1998,12:34:56,1";
  constexpr char untouched = '#';
  std::array<char, track::scaled_text_capacity + 32> buffer{};
  buffer.fill(untouched);
  const char* const end = track::put_scaled_decimal(buffer.data(), line, 4, 7, 3, true);
  ASSERT_EQ(std::string(static_cast<const char*>(buffer.data()), end), "354052.440");
  std::size_t last_stored = 0;
  for (std::size_t i = 0; i < buffer.size(); ++i) {
    if (buffer[i] != untouched) last_stored = i;
  }
  const auto text_length = static_cast<std::size_t>(end - buffer.data());
  EXPECT_LT(last_stored, text_length + track::spill_room);
  EXPECT_LT(last_stored, track::scaled_text_capacity);
}

}  // namespace
