// The trip table added up by day or by month of Japan Standard Time, the
// zone of its start columns: a trip counts on the day its start falls on,
// a stop on the day of its arrival. The totals add the figures as the
// trip rows write them (the distance in whole metres, as its three
// decimals of km show; the times to the nanosecond, exactly), so that a
// reader who sums the rows gets the same. A row for each day or month that
// has a trip or a stop, in the order of the calendar, once every file is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "csv_document.h"
#include "document_writer.h"
#include "text_output.h"
#include "trip_measure.h"

namespace documents {

enum class TotalsPeriod : std::uint8_t { day, month };

inline constexpr std::string_view day_totals_header =
    "day,trips,distance_km,driving_time,moving_time,stopped_time,stops";
inline constexpr std::string_view month_totals_header =
    "month,trips,distance_km,driving_time,moving_time,stopped_time,stops";
std::string_view totals_header(TotalsPeriod period);

// "YYYY-MM-DD" or "YYYY-MM": the trips' years are 1 to 9999.
inline constexpr std::string_view day_shape = "YYYY-MM-DD";
// The trip row's three decimals of km are whole metres.
inline constexpr int metre_digits = 3;
// The period, the trips, the distance (whole km and three decimals), the three times and the stops.
inline constexpr std::size_t totals_row_room =
    line_room({day_shape.size(), counter_room, counter_room, decimal_point.size(), metre_digits, 3 * duration_room,
               counter_room, csv_separators(day_totals_header)});

struct PeriodTotals {
  std::int64_t period = 0;  // days since 1970 in JST, or months since the year 0
  std::uint64_t trips = 0;
  std::uint64_t metres = 0;  // each trip's as its row writes it
  Span driving{0, 0};
  Span moving{0, 0};
  Span stopped{0, 0};
  std::uint64_t stops = 0;
};

// What a trip row writes, as the totals add it.
struct TripFigures {
  std::int64_t start_seconds_since_1970 = 0;
  std::uint64_t metres = 0;
  Span driving{0, 0};
  Span moving{0, 0};
  Span stopped{0, 0};
};

// The run's totals, kept across its files, sorted by period.
struct TripTotals {
  TotalsPeriod period = TotalsPeriod::day;
  std::vector<PeriodTotals> periods{};
};

// The period a time (seconds since 1970, UTC) falls in, in JST.
std::int64_t period_of(TotalsPeriod period, std::int64_t seconds_since_1970);

void add_trip(TripTotals& totals, const TripFigures& trip);
void add_stop(TripTotals& totals, std::int64_t arrival_seconds_since_1970);

// A period's row without its line end: at most totals_row_room less the line end.
char* put_totals_row(char* out, TotalsPeriod period, const PeriodTotals& row);

// Every period's row, in order.
void put_totals(const TripTotals& totals, track::TextOutput& out);

}  // namespace documents
