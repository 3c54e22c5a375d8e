// The stops table: a row for each stop of a run's files (see stop_finder.h),
// with the file and track where it began, its arrival and departure in Japan
// Standard Time and in UTC, its duration, its place on WGS 84, its kind (a
// pause of the record or fixes parked) and, for a pause where the vehicle
// moved while the record was off, how far. The finder is fed the points the
// trip summary measures, without the steps' lengths, which no column needs;
// one finder runs across the files of the run, so that a night between two
// daily logs is one stop, as long as each file goes on from the one before
// (forward in time, within the stop's radius of where it stopped) and none
// fails between them. CSV as the trip summary is: the byte-order mark
// and the header go once before the rows, which go out as each stop ends,
// and the stop still open at the run's end goes out behind every file.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "csv_document.h"
#include "document_writer.h"
#include "jst_shift.h"
#include "point_text.h"
#include "stop_finder.h"
#include "text_output.h"
#include "trip_measure.h"

namespace documents {

inline constexpr std::string_view stops_header =
    "file,track,arrival_jst,arrival_utc,departure_jst,departure_utc,duration,latitude,longitude,kind,moved_m";

// The kinds of stop as the table names them: the record paused inside it, or only its fixes stayed put.
inline constexpr std::string_view pause_kind = "pause";
inline constexpr std::string_view parked_kind = "parked";
inline constexpr std::size_t kind_room = std::max(pause_kind.size(), parked_kind.size());
inline constexpr int moved_decimals = 0;  // metres

// The file's and track's names, the arrival and departure on both clocks,
// the duration, the place, the kind and how far the vehicle moved.
inline constexpr std::size_t stop_row_room =
    line_room({kept_text_capacity, kept_text_capacity, 2 * zoned_time_length, 2 * utc_time_length, duration_room,
               2 * coordinate_text_capacity, kind_room, fixed_text_room(moved_decimals), csv_separators(stops_header)});

// A point completes at most one stop.
inline constexpr WriterRooms stops_rooms{
    .document_start = 0,
    .named_point = 0,
    .route_start = 0,
    .route_end = 0,
    .track_start = 0,
    .segment_break = 0,
    .point = stop_row_room,
    .track_end = 0,
    .document_end = 0,
};

// Where a track's points began, and the names its stops' rows give: a stop
// is named for the track its arrival lies in, which may lie some tracks
// back by the time it ends (a night across short tracks parked in).
struct TrackStart {
  std::uint64_t first_fix = 0;  // the finder's number of its first point
  PointTime time{};
  KeptText file{};
  KeptText track{};
};
inline constexpr std::size_t kept_track_starts = 16;

// What the stops table keeps across the run's files: the finder, the point before, the names of the open document and
// track (as CSV fields) and of the tracks that began lately, and the dates
// written on both clocks.
struct StopsState {
  stops::StopFinder finder{};
  MeasuredPoint previous{};
  bool fed = false;             // the finder has had a point of the run
  bool document_opens = false;  // the next point opens a file
  bool track_opens = false;
  bool time_ran_back = false;  // the open track's warning is given
  KeptText document_name{};
  KeptText name{};
  std::array<TrackStart, kept_track_starts> starts{};
  std::uint64_t tracks = 0;
  track::DateMemo dates{};
  track::DateMemo zone_dates{};
};

// A stop's row, without its line end: at most stop_row_room less the line
// end. `ending_fix` is the finder's number of the point that ended it (one
// past its last at the run's end).
char* put_stop_row(char* out, StopsState& state, const stops::Stop& stop, std::uint64_t ending_fix);

// The stops table's writer for one file of the run, keeping its state in `state`.
DocumentWriter stops_writer(StopsState& state);

// The end of the run, or of a chain of files where one fails: the stop
// still open, if it is one, as its row on `out`; the next point, if any,
// starts afresh.
void finish_stops(StopsState& state, track::TextOutput& out);

}  // namespace documents
