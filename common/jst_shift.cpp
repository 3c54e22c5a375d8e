#include "jst_shift.h"

#include <limits>

namespace track {

namespace {

constexpr std::int64_t seconds_per_day = 86400;
constexpr std::int64_t days_per_era = 146097;  // 400 Gregorian years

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
  const std::int64_t day_of_year = (153 * shifted_month + 2) / 5 + day - 1;
  const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * days_per_era + day_of_era - 719468;
}

namespace {

struct CivilDate {
  std::int64_t year;
  unsigned month;
  unsigned day;
};

CivilDate civil_from_days(std::int64_t days) {
  const std::int64_t z = days + 719468;
  const std::int64_t era = floor_div(z, days_per_era);
  const std::int64_t day_of_era = z - era * days_per_era;
  const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t shifted_month = (5 * day_of_year + 2) / 153;
  const auto day = static_cast<unsigned>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  const auto month = static_cast<unsigned>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  return CivilDate{era * 400 + year_of_era + (month <= 2 ? 1 : 0), month, day};
}

}  // namespace

CivilTime civil_from_seconds(std::int64_t seconds_since_1970) {
  const std::int64_t days = floor_div(seconds_since_1970, seconds_per_day);
  const auto second_of_day = static_cast<unsigned>(seconds_since_1970 - days * seconds_per_day);
  // Tracks are long runs of points on the same day: keep the last date.
  static std::int64_t cached_days = std::numeric_limits<std::int64_t>::min();
  static CivilDate cached_date{1970, 1, 1};
  if (days != cached_days) {
    cached_date = civil_from_days(days);
    cached_days = days;
  }
  return CivilTime{cached_date.year,     cached_date.month,       cached_date.day,
                   second_of_day / 3600, second_of_day / 60 % 60, second_of_day % 60};
}

std::int64_t seconds_from_fields(std::int64_t year, std::int64_t month_from_0, std::int64_t day, std::int64_t hour,
                                 std::int64_t minute, std::int64_t second) {
  // Fields up to the int range keep every term far inside 64 bits: a year of
  // 2^31 is about 7e16 seconds.
  // Tracks are long runs of points in the same month: keep its first day.
  static std::int64_t cached_year = std::numeric_limits<std::int64_t>::min();
  static std::int64_t cached_month = 0;
  static std::int64_t cached_first_day = 0;
  if (year != cached_year || month_from_0 != cached_month) {
    const std::int64_t whole_year = year + floor_div(month_from_0, 12);
    const auto month = static_cast<unsigned>(floor_mod(month_from_0, 12) + 1);
    cached_first_day = days_from_civil(whole_year, month, 1);
    cached_year = year;
    cached_month = month_from_0;
  }
  const std::int64_t days = cached_first_day + (day - 1);
  return days * seconds_per_day + hour * 3600 + minute * 60 + second;
}

CivilTime jst_shift(std::int64_t year, std::int64_t month_from_0, std::int64_t day, std::int64_t hour,
                    std::int64_t minute, std::int64_t second) {
  return civil_from_seconds(seconds_from_fields(year, month_from_0, day, hour, minute, second) + jst_offset_seconds);
}

unsigned two_digit_year(std::int64_t year) { return static_cast<unsigned>(floor_mod(year, 100)); }

}  // namespace track
