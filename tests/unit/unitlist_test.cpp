/*
 * Checks to_units in decimal degrees, degrees with minutes, and degrees with minutes and seconds,
 * against fixed unit counts.
 */
#include "unitlist.h"

#include <gtest/gtest.h>

namespace {

TEST(ToUnits, ConvertsEachNotation) {
  struct Case {
    double value;
    int mode_index;
    double units;
  };
  const Case cases[] = {
      {35.5, 0, 32716800.0},
      {139.5, 0, 128563200.0},
      {35.30, 1, 32716800.0},
      {139.30, 1, 128563200.0},
      {35.3, 2, 32716800.0},  // 35 30' 00": a whole minute the nearest double puts below
                              // itself
      {139.3, 2, 128563200.0},
      {35.0030, 2, 32263680.0},     // 30 seconds
      {35.595999, 2, 33177597.44},  // 59' 59.99" stays below 36 degrees
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " mode " << c.mode_index);
    // The tolerance lets rounding through, while 35.3 read as 29 minutes and 100 seconds would be
    // 10240 units off.
    EXPECT_NEAR(unitlist::to_units(c.value, c.mode_index), c.units, 0.01);
  }
}

}  // namespace
