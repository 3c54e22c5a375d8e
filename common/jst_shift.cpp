/*
 * Converts calendar fields to a linear count of days or seconds and back, using integer arithmetic
 * on 400-year eras. days_from_civil and civil_from_days are inverses; both move the year's start
 * to March and use floor division, so dates before 1970 or before year 0 need no special case.
 * jst_shift carries out-of-range fields into one count of seconds, adds the offset and splits the
 * sum again. The memo classes give the same results as the free functions but keep the last day or
 * month in the object, which each miss overwrites.
 */
#include "jst_shift.h"

namespace track {

namespace {

constexpr std::int64_t seconds_per_day = 86400;
constexpr std::int64_t days_per_era = 146097;  // 400 Gregorian years
// Days from 0000-03-01, where the counting of eras starts (March first, so
// that a leap day ends its year), to 1970-01-01.
constexpr std::int64_t days_from_era_start_to_1970 = 719468;
// Within an era the year is found from its leap days: one every 1460 days
// (four years less a day), none every 36524 (a century), and the 400th
// year's, day 146096 of the era.
constexpr std::int64_t days_per_4_years_less_1 = 1460;
constexpr std::int64_t days_per_century = 36524;
constexpr std::int64_t last_day_of_era = days_per_era - 1;

// C++ division truncates toward zero, so an inexact quotient of operands with different signs is
// lowered by one: -1 / 86400 gives -1, not 0.
constexpr std::int64_t floor_div(std::int64_t a, std::int64_t b) {
  return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

constexpr std::int64_t floor_mod(std::int64_t a, std::int64_t b) { return a - floor_div(a, b) * b; }

}  // namespace

std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
  const std::int64_t y = year - (month <= 2 ? 1 : 0);
  const std::int64_t era = floor_div(y, 400);
  const std::int64_t year_of_era = y - era * 400;
  const std::int64_t shifted_month = month > 2 ? month - 3 : month + 9;  // March is 0
  // (153 * m + 2) / 5 is the number of days before month m counted from March: 0, 31, 61, 92 and
  // so on.
  const std::int64_t day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * days_per_era + day_of_era - days_from_era_start_to_1970;
}

namespace {

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

CivilDate civil_from_days(std::int64_t days) {
  const std::int64_t z = days + days_from_era_start_to_1970;
  const std::int64_t era = floor_div(z, days_per_era);
  const std::int64_t day_of_era = z - era * days_per_era;
  // Removing the leap days first keeps a leap day in its own year: day 1460 gives 1459 / 365 = 3,
  // and day 146096 gives (146096 - 100 + 4 - 1) / 365 = 399.
  const std::int64_t year_of_era = (day_of_era - day_of_era / days_per_4_years_less_1 + day_of_era / days_per_century -
                                    day_of_era / last_day_of_era) /
                                   365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  // Inverts the month formula of days_from_civil: day 30 gives 152 / 153 = 0, March, and day 31
  // gives 157 / 153 = 1, April.
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const auto day = static_cast<unsigned>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  return CivilDate{era * 400 + year_of_era + (month <= 2 ? 1 : 0), month, day};
}

}  // namespace

CivilTime civil_from_seconds(std::int64_t seconds_since_1970) {
  const std::int64_t days = floor_div(seconds_since_1970, seconds_per_day);
  // Never negative, as days is rounded down: second -1 is day -1, second 86399, or 23:59:59.
  const auto second_of_day = static_cast<unsigned>(seconds_since_1970 - days * seconds_per_day);
  const CivilDate date = civil_from_days(days);
  return CivilTime{date.year, date.month, date.day, second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60};
}

CivilTime DateMemo::civil_from_seconds(std::int64_t seconds_since_1970) {
  const std::int64_t days = floor_div(seconds_since_1970, seconds_per_day);
  const auto second_of_day = static_cast<unsigned>(seconds_since_1970 - days * seconds_per_day);
  // The initial INT64_MIN is no possible quotient by 86400, so the first call computes the date.
  if (days != days_) {
    const CivilDate date = civil_from_days(days);
    date_ = CivilTime{date.year, date.month, date.day, 0, 0, 0};
    days_ = days;
  }
  return CivilTime{date_.year,        date_.month, date_.day, second_of_day / 3600, second_of_day / 60 % 60,
                   second_of_day % 60};
}

std::int64_t seconds_from_fields(std::int64_t year, std::int64_t month_from_0, std::int64_t day, std::int64_t hour,
                                 std::int64_t minute, std::int64_t second) {
  // Fields up to the int range keep every term far inside 64 bits: a year of
  // 2^31 is about 7e16 seconds.
  const std::int64_t whole_year = year + floor_div(month_from_0, 12);
  const auto month = static_cast<unsigned>(floor_mod(month_from_0, 12) + 1);
  // The day is added outside days_from_civil, whose unsigned parameter could not carry a zero or
  // negative day.
  const std::int64_t days = days_from_civil(whole_year, month, 1) + (day - 1);
  return days * seconds_per_day + hour * 3600 + minute * 60 + second;
}

std::int64_t MonthMemo::seconds_from_fields(std::int64_t year, std::int64_t month_from_0, std::int64_t day,
                                            std::int64_t hour, std::int64_t minute, std::int64_t second) {
  if (year != year_ || month_from_0 != month_from_0_) {
    year_ = year;
    month_from_0_ = month_from_0;
    // The qualifier is needed: the bare name would find this member and recurse.
    month_start_ = track::seconds_from_fields(year, month_from_0, 1, 0, 0, 0);
  }
  return month_start_ + (day - 1) * seconds_per_day + hour * 3600 + minute * 60 + second;
}

CivilTime jst_shift(std::int64_t year, std::int64_t month_from_0, std::int64_t day, std::int64_t hour,
                    std::int64_t minute, std::int64_t second) {
  // Hour 20 on 31 December becomes hour 5 on 1 January of the next year.
  return civil_from_seconds(seconds_from_fields(year, month_from_0, day, hour, minute, second) + jst_offset_seconds);
}

// The floored remainder keeps the cast in range for negative years: -1 gives 99.
unsigned two_digit_year(std::int64_t year) { return static_cast<unsigned>(floor_mod(year, 100)); }

}  // namespace track
