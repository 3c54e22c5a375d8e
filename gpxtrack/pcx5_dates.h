// The dates and times of PCX5 records: PCX5's own "26-MAR-98 18:12:06", and
// the date orders GPS Utility's "S DateFormat=" setting names. Pure: text in,
// seconds out, with a memo of the month read last.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "jst_shift.h"

namespace gpxtrack {

// Month names, field names and date formats are read in any case.
constexpr char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Two-digit years as PCX5 writes them: 80 to 99 are 1980 to 1999, 00 to 79
// are 2000 to 2079.
int full_year(int two_digit_year);

// A month's name in any case ("MAR", "Mar", "mar") from 0, or -1.
std::int64_t month_from_name(std::string_view month);

// The month name read last, as written, its number and the month's start: a
// file's records mostly share their month.
struct StampMemo {
  std::array<char, 3> text{};
  std::int64_t month_from_0 = -1;
  track::MonthMemo calendar{};
};

// What came of reading a date and time: seconds, or why there are none.
enum class StampReading : std::uint8_t { read, unreadable, no_such_date, no_such_time };

// The date order of an "S DateFormat=dd/mm/yyyy" setting; none (empty)
// is PCX5's 26-MAR-98.
struct DateFormat {
  static constexpr std::size_t longest = 16;
  std::array<char, longest> text{};
  std::size_t length = 0;
  std::string_view view() const { return {text.data(), length}; }
};

// "26-Mar-98" and "18:12:06" as seconds since 1970, as written.
StampReading read_stamp(std::string_view date, std::string_view time, std::int64_t& seconds_as_written,
                        StampMemo& months);

// A date in the order a setting gives: runs of d, m and y (mmm a month's
// name, yy a two-digit year as PCX5 reads it), the other characters as they
// stand. "dd/mm/yyyy" reads 23/08/2005.
bool read_date_by_format(std::string_view format, std::string_view date, int& year, std::int64_t& month_from_0,
                         int& day);

// A record's date and time as seconds, as written: PCX5's "26-MAR-98" or
// the format's order, and "18:12:06".
StampReading read_record_stamp(const DateFormat& format, std::string_view date, std::string_view time,
                               std::int64_t& seconds_as_written, StampMemo& months);

}  // namespace gpxtrack
