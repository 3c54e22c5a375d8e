/*
 * Holds the nine-hour time shift and the conversions between civil fields and a count of seconds
 * to fixed dates, to the C library and to extreme input. The shift and the count take a month
 * counted from zero, while the CivilTime they are checked against counts months from one. Fields
 * outside their usual ranges are valid input throughout and must carry into the larger fields.
 */
#include "jst_shift.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ctime>
#include <random>

namespace {

TEST(JstShift, CarriesAcrossDaysMonthsYearsAndLeapDays) {
  struct Case {
    int year, month, day, hour, minute, second;
    track::CivilTime shifted;
  };
  // 20:00 on 31 December 1998 plus nine hours is hour 29, so the day, month and year all carry and
  // give 05:00 on 1 January 1999.
  const Case cases[] = {
      {1998, 3, 26, 12, 34, 56, {1998, 3, 26, 21, 34, 56}},
      {1998, 12, 31, 20, 0, 0, {1999, 1, 1, 5, 0, 0}},
      {1999, 12, 31, 15, 0, 0, {2000, 1, 1, 0, 0, 0}},
      {2000, 2, 28, 15, 0, 0, {2000, 2, 29, 0, 0, 0}},
      {1999, 2, 28, 15, 0, 0, {1999, 3, 1, 0, 0, 0}},
      {2100, 2, 28, 15, 0, 0, {2100, 3, 1, 0, 0, 0}},  // not a leap year
      {1998, 13, 1, 0, 0, 0, {1999, 1, 1, 9, 0, 0}},   // month 13
      {1998, 0, 1, 0, 0, 0, {1997, 12, 1, 9, 0, 0}},   // month 0
      {1998, 3, 0, 0, 0, 0, {1998, 2, 28, 9, 0, 0}},   // day 0
      {1998, 3, 1, 24, 0, 0, {1998, 3, 2, 9, 0, 0}},   // hour 24
      {1998, 3, 1, 0, 0, 60, {1998, 3, 1, 9, 1, 0}},   // second 60
      {1970, 1, 1, 0, 0, -1, {1970, 1, 1, 8, 59, 59}},
      {1900, 1, 1, 0, 0, 0, {1900, 1, 1, 9, 0, 0}},
      {-1, 12, 31, 20, 0, 0, {0, 1, 1, 5, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute
                                    << ":" << c.second);
    const track::CivilTime got = track::jst_shift(c.year, c.month - 1, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(got.year, c.shifted.year);
    EXPECT_EQ(got.month, c.shifted.month);
    EXPECT_EQ(got.day, c.shifted.day);
    EXPECT_EQ(got.hour, c.shifted.hour);
    EXPECT_EQ(got.minute, c.shifted.minute);
    EXPECT_EQ(got.second, c.shifted.second);
  }
}

// A second oracle: the C library's UTC count of seconds, which normalises
// out-of-range fields the same way.
TEST(JstShift, CountOfSecondsMatchesTimegm) {
  std::mt19937 random(1998);
  for (int i = 0; i < 200000; ++i) {
    std::tm broken{};
    // tm_year counts from 1900, so this spans the years 1800 to 2099, and both sides of 1970 are
    // tried.
    broken.tm_year = static_cast<int>(random() % 300) - 100;
    broken.tm_mon = static_cast<int>(random() % 40) - 14;
    broken.tm_mday = static_cast<int>(random() % 70) - 20;
    broken.tm_hour = static_cast<int>(random() % 60) - 10;
    broken.tm_min = static_cast<int>(random() % 200) - 50;
    broken.tm_sec = static_cast<int>(random() % 200) - 50;
    // The count must be taken before timegm runs, because timegm rewrites the fields of broken in
    // normalised form. The checks of back below depend on that rewriting.
    const std::int64_t got = track::seconds_from_fields(broken.tm_year + 1900, broken.tm_mon, broken.tm_mday,
                                                        broken.tm_hour, broken.tm_min, broken.tm_sec);
    ASSERT_EQ(got, static_cast<std::int64_t>(timegm(&broken)));
    const track::CivilTime back = track::civil_from_seconds(got);
    EXPECT_EQ(back.year, broken.tm_year + 1900);
    EXPECT_EQ(back.month, static_cast<unsigned>(broken.tm_mon + 1));
    EXPECT_EQ(back.day, static_cast<unsigned>(broken.tm_mday));
  }
}

TEST(JstShift, IntRangeFieldsStayDefined) {
  const std::int64_t ends[] = {INT_MIN, -1, 0, INT_MAX};
  for (std::int64_t year : ends) {
    for (std::int64_t field : ends) {
      // The ends are held in 64 bits, so adding 1900 to INT_MAX does not overflow here. No oracle
      // gives the date, so just the ranges are checked.
      const track::CivilTime t = track::jst_shift(year + 1900, field - 1, field, field, field, field);
      EXPECT_GE(t.month, 1u);
      EXPECT_LE(t.month, 12u);
      EXPECT_GE(t.day, 1u);
      EXPECT_LE(t.day, 31u);
      EXPECT_LE(t.hour, 23u);
      EXPECT_LT(track::two_digit_year(t.year), 100u);
    }
  }
  // The remainder must be the floored one: -1 % 100 is -1 in C++, but the two digits expected are
  // 99.
  EXPECT_EQ(track::two_digit_year(-1), 99u);
  EXPECT_EQ(track::two_digit_year(2000), 0u);
}

}  // namespace
