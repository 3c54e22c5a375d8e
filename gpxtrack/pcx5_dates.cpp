/*
 * Reads the date and time of a record into seconds since 1970 as written, with no zone applied. A
 * date in PCX5's own form is matched against a fixed layout; one in a format from the file is
 * walked run by run. Both ways then meet in one step that checks that the day and the clock time
 * exist before it counts seconds. The caller's memo carries the last month from record to record,
 * so it should live as long as the reading does.
 */
#include "pcx5_dates.h"

#include <algorithm>
#include <tuple>

#include "decimal_reading.h"
#include "layout.h"
#include "stamp_shapes.h"
#include "track_text.h"

namespace gpxtrack {

namespace {

constexpr int century_turn = 80;  // two-digit years below it are 20yy
// A format with five y's can read a year such as 20055, which is refused as unreadable.
constexpr int latest_year = 9999;

// Whether a date and time read from their shapes exist, and if not, why.
StampReading stamp_exists(int year, std::int64_t month_from_0, int day, int hour, int minute, int second) {
  // Months are counted from 0 here and from 1 in date_exists. The date goes first, so a stamp with
  // both parts wrong is reported as no_such_date.
  return !track::date_exists(year, month_from_0 + 1, day)  ? StampReading::no_such_date
         : !track::clock_time_exists(hour, minute, second) ? StampReading::no_such_time
                                                           : StampReading::read;
}

// The time's fields and the date's as seconds, where they exist.
StampReading stamp_seconds(int year, std::int64_t month_from_0, int day, std::string_view time,
                           std::int64_t& seconds_as_written, StampMemo& months) {
  using track::pcx5_time_shape;
  // The digits are taken at fixed offsets with no look at the length, so callers must have matched
  // the time to its shape first.
  const int hour = track::digit_field<pcx5_time_shape, 'h'>(time.data());
  const int minute = track::digit_field<pcx5_time_shape, 'm'>(time.data());
  const int second = track::digit_field<pcx5_time_shape, 's'>(time.data());
  const StampReading exists = stamp_exists(year, month_from_0, day, hour, minute, second);
  // On failure seconds_as_written keeps its old value.
  if (exists != StampReading::read) return exists;
  seconds_as_written = months.calendar.seconds_from_fields(year, month_from_0, day, hour, minute, second);
  return StampReading::read;
}

}  // namespace

int full_year(int two_digit_year) {
  // 79 gives 2079 and 80 gives 1980.
  return two_digit_year < century_turn ? 2000 + two_digit_year : 1900 + two_digit_year;
}

std::int64_t month_from_name(std::string_view month) {
  // Guards the three indexed comparisons below.
  if (month.size() != 3) return -1;
  for (std::size_t m = 0; m < track::month_abbreviations.size(); ++m) {
    const std::string_view name = track::month_abbreviations[m];
    if (ascii_lower(month[0]) == ascii_lower(name[0]) && ascii_lower(month[1]) == ascii_lower(name[1]) &&
        ascii_lower(month[2]) == ascii_lower(name[2])) {
      return static_cast<std::int64_t>(m);
    }
  }
  return -1;
}

StampReading read_stamp(std::string_view date, std::string_view time, std::int64_t& seconds_as_written,
                        StampMemo& months) {
  using track::pcx5_date_shape;
  using track::pcx5_time_shape;
  if (!track::matches_layout<pcx5_date_shape>(date) || !track::matches_layout<pcx5_time_shape>(time)) {
    return StampReading::unreadable;
  }
  constexpr track::LayoutField month_field = track::layout_field(pcx5_date_shape, 'b');
  // The comparison with the memo below looks at exactly three characters.
  static_assert(month_field.length == std::tuple_size_v<decltype(StampMemo::text)>);
  const std::string_view month = date.substr(month_field.offset, month_field.length);
  // Compared as written, so "Mar" after "MAR" is looked up again. An unknown name is kept with -1,
  // and its repeats fail without a new search.
  if (month[0] != months.text[0] || month[1] != months.text[1] || month[2] != months.text[2]) {
    std::copy(month.begin(), month.end(), months.text.begin());
    months.month_from_0 = month_from_name(month);
  }
  if (months.month_from_0 < 0) return StampReading::unreadable;
  const int day = track::digit_field<pcx5_date_shape, 'D'>(date.data());
  const int year = full_year(track::digit_field<pcx5_date_shape, 'Y'>(date.data()));
  return stamp_seconds(year, months.month_from_0, day, time, seconds_as_written, months);
}

bool read_date_by_format(std::string_view format, std::string_view date, int& year, std::int64_t& month_from_0,
                         int& day) {
  // -1 marks a field that the format has not filled; the last line relies on it.
  year = -1;
  month_from_0 = -1;
  day = -1;
  std::size_t at = 0;
  for (std::size_t f = 0; f < format.size();) {
    const char letter = ascii_lower(format[f]);
    // Equal letters in any case form one run, so "dd/mm/yyyy" is taken as dd, /, mm, / and yyyy.
    std::size_t run = 1;
    while (f + run < format.size() && ascii_lower(format[f + run]) == letter) ++run;
    f += run;
    if (letter != 'd' && letter != 'm' && letter != 'y') {
      // Separators are compared in the format's own case. A date that ends early gives a shorter
      // piece and fails here, so `at` never passes the date's end.
      if (date.substr(at, run) != format.substr(f - run, run)) return false;
      at += run;
      continue;
    }
    if (letter == 'm' && run == 3) {
      month_from_0 = month_from_name(date.substr(at, 3));
      if (month_from_0 < 0) return false;
      at += 3;
      continue;
    }
    // As many digits as the run has, and at least one: "5/3/2005" for d/m/yyyy.
    const std::size_t most = std::max<std::size_t>(run, 2);
    std::size_t digits = 0;
    int value = 0;
    // Stops at the run's limit, so "ddmmyyyy" splits "23082005" into 23, 08 and 2005 without
    // separators.
    while (digits < most && at < date.size() && track::is_decimal_digit(date[at])) {
      value = value * 10 + (date[at++] - '0');
      ++digits;
    }
    if (digits == 0) return false;
    if (letter == 'd') day = value;
    // Month 0 becomes -1 and fails as a missing field; month 13 becomes 12 and is left to the
    // check that the date exists.
    if (letter == 'm') month_from_0 = value - 1;
    // The digits found decide, not the run: "05" for yyyy is 2005 too.
    if (letter == 'y') year = digits <= 2 ? full_year(value) : value;
  }
  // Refuses text left over behind the format, and a format such as "dd/mm" that never sets the
  // year.
  return at == date.size() && year >= 0 && month_from_0 >= 0 && day >= 0;
}

StampReading read_record_stamp(const DateFormat& format, std::string_view date, std::string_view time,
                               std::int64_t& seconds_as_written, StampMemo& months) {
  // An empty format means that the file has set no date order.
  if (format.length == 0) return read_stamp(date, time, seconds_as_written, months);
  int year = 0;
  std::int64_t month_from_0 = 0;
  int day = 0;
  if (!read_date_by_format(format.view(), date, year, month_from_0, day) ||
      !track::matches_layout<track::pcx5_time_shape>(time) || year > latest_year) {
    return StampReading::unreadable;
  }
  return stamp_seconds(year, month_from_0, day, time, seconds_as_written, months);
}

}  // namespace gpxtrack
