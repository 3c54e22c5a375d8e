// Calendar arithmetic on the proleptic Gregorian calendar, in 64-bit
// integers and without the host's time zone, and the 9-hour shift from UTC
// to Japan Standard Time.
#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace track {

// Japan Standard Time is UTC + 9 hours, with no daylight saving.
inline constexpr std::int64_t jst_offset_seconds = 9 * 60 * 60;

struct CivilTime {
  std::int64_t year;  // the full year number, such as 1998
  unsigned month;     // 1 to 12
  unsigned day;       // 1 to 31
  unsigned hour;      // 0 to 23
  unsigned minute;    // 0 to 59
  unsigned second;    // 0 to 59
};

// The days of a month (1 to 12) of a year of the proleptic Gregorian calendar.
constexpr unsigned days_in_month(std::int64_t year, unsigned month) {
  constexpr std::array<unsigned, 12> days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

// Whether a date names a day of the calendar: a month 1 to 12 and a day of
// it (no 31 April, no 29 February of a common year).
constexpr bool date_exists(std::int64_t year, std::int64_t month, std::int64_t day) {
  // Every month has 28 days; the calendar is asked only beyond them.
  return month >= 1 && month <= 12 && day >= 1 &&
         (day <= 28 || day <= static_cast<std::int64_t>(days_in_month(year, static_cast<unsigned>(month))));
}

// Whether a time of day names a second of it (no hour 25, no minute 60).
constexpr bool clock_time_exists(std::int64_t hour, std::int64_t minute, std::int64_t second) {
  return static_cast<std::uint64_t>(hour) < 24 && static_cast<std::uint64_t>(minute) < 60 &&
         static_cast<std::uint64_t>(second) < 60;
}

// Days from 1970-01-01 to the given date; month 1 to 12, day 1 to 31.
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day);

// The calendar time of a count of seconds since 1970-01-01 00:00:00.
CivilTime civil_from_seconds(std::int64_t seconds_since_1970);

// Seconds since 1970 of a broken-down time whose fields may lie outside their
// ranges; each carries as in one linear count of seconds (month 12 is January
// of the next year, day 0 the last day of the month before). Any int fields
// give a defined result.
std::int64_t seconds_from_fields(std::int64_t year, std::int64_t month_from_0, std::int64_t day, std::int64_t hour,
                                 std::int64_t minute, std::int64_t second);

// A date and time taken as UTC, moved exactly 9 hours later.
CivilTime jst_shift(std::int64_t year, std::int64_t month_from_0, std::int64_t day, std::int64_t hour,
                    std::int64_t minute, std::int64_t second);

// The date of the last day asked for, kept for the next: tracks are long
// runs of points on the same day. A caller that converts many times keeps one.
class DateMemo {
 public:
  CivilTime civil_from_seconds(std::int64_t seconds_since_1970);

 private:
  std::int64_t days_ = INT64_MIN;
  CivilTime date_{1970, 1, 1, 0, 0, 0};
};

// seconds_from_fields for a caller whose times mostly share their month:
// the month's first second is kept, and the rest is a sum.
class MonthMemo {
 public:
  std::int64_t seconds_from_fields(std::int64_t year, std::int64_t month_from_0, std::int64_t day, std::int64_t hour,
                                   std::int64_t minute, std::int64_t second);

 private:
  std::int64_t year_ = INT64_MIN;
  std::int64_t month_from_0_ = 0;
  std::int64_t month_start_ = 0;
};

// The English abbreviations that "%b" writes, whatever the locale, January first.
inline constexpr std::array<std::string_view, 12> month_abbreviations = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The year modulo 100, 0 to 99 for any year.
unsigned two_digit_year(std::int64_t year);

}  // namespace track
