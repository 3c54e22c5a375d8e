/*
 * Sorts trips and stops into calendar periods and writes one CSV row for each period. add_trip and
 * add_stop turn a time into a period number with period_of, and totals_of finds or inserts that
 * period's row. The rows stay sorted as they are added, so put_totals only walks them. The period
 * kind must stay the same from the first addition to the writing, because the same number means a
 * day under one kind and a month under the other.
 */
#include "trip_totals.h"

#include <algorithm>
#include <array>

#include "fixed_writing.h"
#include "jst_shift.h"

namespace documents {

namespace {

constexpr std::int64_t seconds_per_day = 86400;
constexpr std::int64_t months_per_year = 12;
constexpr std::uint32_t metres_per_km = 1000;
constexpr int year_digits = 4;   // the trips' years are 1 to 9999
constexpr int field_digits = 2;  // a month's or a day's

// Days since 1970 of a time's date in JST, rounded down for times before 1970.
std::int64_t jst_days(std::int64_t seconds_since_1970) {
  const std::int64_t seconds = seconds_since_1970 + track::jst_offset_seconds;
  // Division truncates towards zero, so a negative remainder takes one more day off: -1 second
  // gives 0 - 1, the day before 1970.
  return seconds / seconds_per_day - (seconds % seconds_per_day < 0 ? 1 : 0);
}

// The reference holds only until the next insertion, which may move the rows.
PeriodTotals& totals_of(TripTotals& totals, std::int64_t period) {
  std::vector<PeriodTotals>& periods = totals.periods;
  // Files mostly come in the order of their days: the last row is the usual one.
  if (!periods.empty() && periods.back().period == period) return periods.back();
  // The first row not before the period is either its own row or the place where a new one keeps
  // the order.
  const auto at = std::lower_bound(periods.begin(), periods.end(), period,
                                   [](const PeriodTotals& row, std::int64_t p) { return row.period < p; });
  if (at != periods.end() && at->period == period) return *at;
  return *periods.insert(at, PeriodTotals{.period = period});
}

}  // namespace

std::string_view totals_header(TotalsPeriod period) {
  return period == TotalsPeriod::day ? day_totals_header : month_totals_header;
}

std::int64_t period_of(TotalsPeriod period, std::int64_t seconds_since_1970) {
  const std::int64_t days = jst_days(seconds_since_1970);
  if (period == TotalsPeriod::day) return days;
  // The days are already in JST, so no shift is added again. March 2024 becomes 2024 * 12 + 2 =
  // 24290, one number that sorts by calendar.
  const track::CivilTime date = track::civil_from_seconds(days * seconds_per_day);
  return date.year * months_per_year + (date.month - 1);
}

void add_trip(TripTotals& totals, const TripFigures& trip) {
  PeriodTotals& row = totals_of(totals, period_of(totals.period, trip.start_seconds_since_1970));
  ++row.trips;
  row.metres += trip.metres;
  row.driving = plus(row.driving, trip.driving);
  row.moving = plus(row.moving, trip.moving);
  row.stopped = plus(row.stopped, trip.stopped);
}

// A stop may fall in a period where no trip starts; its row then shows zero trips.
void add_stop(TripTotals& totals, std::int64_t arrival_seconds_since_1970) {
  ++totals_of(totals, period_of(totals.period, arrival_seconds_since_1970)).stops;
}

char* put_totals_row(char* out, TotalsPeriod period, const PeriodTotals& row) {
  std::int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  if (period == TotalsPeriod::day) {
    const track::CivilTime date = track::civil_from_seconds(row.period * seconds_per_day);
    year = date.year;
    month = date.month;
    day = date.day;
  } else {
    // Undoes period_of: 24290 / 12 is 2024, and the remainder 2 plus 1 is March.
    year = row.period / months_per_year;
    month = static_cast<unsigned>(row.period % months_per_year) + 1;
  }
  track::put_digits(out, static_cast<std::uint32_t>(year), year_digits);
  out += year_digits;
  *out++ = '-';
  track::put_digits(out, month, field_digits);
  out += field_digits;
  if (period == TotalsPeriod::day) {
    *out++ = '-';
    track::put_digits(out, day, field_digits);
    out += field_digits;
  }
  *out++ = csv_separator;
  out = track::put_unsigned(out, row.trips);
  *out++ = csv_separator;
  // Integer division keeps the metres exact: 12045 m is written as 12, the point and 045, the
  // remainder padded to three digits.
  out = track::put_unsigned(out, row.metres / metres_per_km);
  *out++ = decimal_point.front();
  track::put_digits(out, static_cast<std::uint32_t>(row.metres % metres_per_km), metre_digits);
  out += metre_digits;
  *out++ = csv_separator;
  out = put_duration(out, row.driving);
  *out++ = csv_separator;
  out = put_duration(out, row.moving);
  *out++ = csv_separator;
  out = put_duration(out, row.stopped);
  *out++ = csv_separator;
  return track::put_unsigned(out, row.stops);
}

void put_totals(const TripTotals& totals, track::TextOutput& out) {
  for (const PeriodTotals& row : totals.periods) {
    std::array<char, totals_row_room> text{};
    const char* const end = put_totals_row(text.data(), totals.period, row);
    out.put_line({text.data(), static_cast<std::size_t>(end - text.data())});
  }
}

}  // namespace documents
