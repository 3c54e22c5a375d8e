// The trip summary: a row for each track of a file, with its earliest and
// latest times in Japan Standard Time and in UTC, its duration between them,
// its driving time (the steps forward in time within its segments together,
// never more than the duration), its distance on the WGS 84 ellipsoid (the
// geodesics between consecutive points of each segment), its average speed
// over the driving time, its largest speed between consecutive points 1 s or
// more apart in time, its points and segments, and its moving and stopped
// times. The stops are the stop finder's (stop_finder.h) within the track:
// what the steps inside them add up comes out of the distance and the
// driving time, so that a parked receiver's wander adds nothing to either;
// the stopped time is theirs, the moving time the rest of the duration.
// Each track's finder is its own, so that a track's row is the same however
// a log's blocks are cut into parts. CSV as the CSV document
// is; the byte-order mark and the header go once before every file's rows.
// The first point of a track whose time runs back is told of in its place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "csv_document.h"
#include "document_writer.h"
#include "geodesic_distance.h"
#include "jst_shift.h"
#include "stop_finder.h"
#include "trip_measure.h"
#include "trip_totals.h"

namespace documents {

inline constexpr std::string_view summary_header =
    "file,name,start_jst,end_jst,start_utc,end_utc,duration,driving_time,distance_km,average_kmh,max_kmh,points,"
    "segments,moving_time,stopped_time";

inline constexpr int distance_decimals = metre_digits;  // km to the metre
inline constexpr int speed_decimals = 1;
// The file's and track's names, the earliest and latest times on both
// clocks, the duration and driving time, the distance, the average and
// largest speeds, the points and segments, the moving and stopped times.
inline constexpr std::size_t summary_row_room =
    line_room({kept_text_capacity, kept_text_capacity, 2 * zoned_time_length, 2 * utc_time_length, 4 * duration_room,
               fixed_text_room(distance_decimals), 2 * fixed_text_room(speed_decimals), 2 * counter_room,
               csv_separators(summary_header)});

inline constexpr WriterRooms summary_rooms{
    .document_start = 0,
    .named_point = 0,
    .route_start = 0,
    .route_end = 0,
    .track_start = 0,
    .segment_break = 0,
    .point = 0,
    .track_end = summary_row_room,
    .document_end = 0,
};

// What the trip summary keeps between its steps: the dates it has written
// on both clocks, what it measures with, the file's name and the open
// track's (as CSV fields), and what it has measured and added up of the
// open track so far: the finder of its stops, and what they take out.
struct SummaryState {
  track::DateMemo dates{};
  track::DateMemo zone_dates{};
  datum::Geodesic geodesic{};
  KeptText document_name{};
  KeptText name{};
  std::uint64_t segments = 0;
  std::uint64_t points = 0;
  PointTime earliest{};
  PointTime latest{};
  bool time_ran_back = false;  // the open track's warning is given
  MeasuredPoint previous{};
  double metres = 0;
  std::int64_t driving_seconds = 0;  // and driving_nanoseconds, exactly
  std::int64_t driving_nanoseconds = 0;
  double fastest_kmh = -1;  // none yet
  stops::StopFinder finder{};
  stops::StepSums stopped_steps{};
  std::int64_t stopped_seconds = 0;  // and stopped_nanoseconds, exactly
  std::int64_t stopped_nanoseconds = 0;
  // Where the run adds up by day or month: its totals, which take each
  // track's figures and stops in the place of its row.
  TripTotals* totals = nullptr;
};

// The trip summary's writer of a run, keeping its state in `state`.
DocumentWriter summary_writer(SummaryState& state);

}  // namespace documents
