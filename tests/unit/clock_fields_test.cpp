/*
 * Checks the reading of a fixed-width date and time in two ways. Randomly damaged texts go through
 * read_clock_fields and its plain counterpart, which must agree on refusal and on the fields, and
 * each field is then compared with read_integer. A few fixed texts pin down what is taken and what
 * is refused.
 */
#include "clock_fields.h"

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

#include "decimal_reading.h"

namespace {

// Where the one-piece reading of the date and time takes a text, each field
// must be what read_integer gives at its column; the usual texts it must take.
TEST(ClockFields, AgreeWithReadIntegerAtEachColumn) {
  const std::size_t columns[] = {0, 3, 6, 11, 14, 17};
  std::mt19937_64 random(19);
  const std::string alphabet = "0123456789/,: -+x";
  int taken = 0;
  for (int i = 0; i < 300000; ++i) {
    std::string text = "07/01/2004,23:59:58";
    // Up to two characters change, possibly to themselves, so many texts stay valid.
    for (std::size_t k = random() % 3; k > 0; --k) text[random() % text.size()] = alphabet[random() % alphabet.size()];
    if (random() % 2) text += random() % 2 ? ",1" : std::string(1, alphabet[random() % alphabet.size()]);
    if (random() % 8 == 0) text.resize(random() % text.size());
    track::ClockFields fields{};
    track::ClockFields plain_fields{};
    const bool read = track::read_clock_fields(text, fields);
    ASSERT_EQ(track::read_clock_fields_plain(text, plain_fields), read) << text;
    if (!read) continue;
    ++taken;
    // Comparing raw bytes relies on both structs having been zeroed above.
    ASSERT_EQ(std::memcmp(&fields, &plain_fields, sizeof fields), 0) << text;
    const int values[] = {fields.month, fields.day, fields.year, fields.hour, fields.minute, fields.second};
    for (std::size_t f = 0; f < 6; ++f) {
      ASSERT_EQ(values[f], track::read_integer(std::string_view(text).substr(columns[f]))) << text << " field " << f;
    }
  }
  // Without this a reader that refused every text would pass the loop.
  EXPECT_GT(taken, 1000);
  track::ClockFields fields{};
  EXPECT_TRUE(track::read_clock_fields("12/31/1999,00:00:00", fields));
  EXPECT_EQ(fields.year, 1999);
  EXPECT_EQ(fields.second, 0);
  // read_integer would take 001 as 1 here, while two digits alone give 0.
  EXPECT_FALSE(track::read_clock_fields("12/31/1999,00:00:001", fields));
  EXPECT_FALSE(track::read_clock_fields("12/31/1999,00:00:0", fields));
  EXPECT_FALSE(track::read_clock_fields(" 2/31/1999,00:00:00", fields));
}

}  // namespace
