// The CSV (RFC 4180) document writer: a UTF-8 byte-order mark (Japanese
// spreadsheet programs read a CSV without one as Shift_JIS), a header, and
// a row for each track point with its track's number and name, its
// segment's number, its time in UTC and in Japan Standard Time, its
// position and its height. Waypoints and routes have no rows: the other
// formats carry them.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "document_writer.h"
#include "jst_shift.h"
#include "point_text.h"

namespace documents {

inline constexpr std::string_view csv_byte_order_mark = "\xEF\xBB\xBF";
inline constexpr std::string_view csv_header = "track,name,segment,time_utc,time_jst,latitude,longitude,elevation";
// The fields of a row, as many as the header names, and the separator between them.
inline constexpr char csv_separator = ',';
inline constexpr std::size_t csv_separators(std::string_view header) {
  return static_cast<std::size_t>(std::count(header.begin(), header.end(), csv_separator));
}

inline constexpr std::size_t csv_document_start_room = line_room({csv_byte_order_mark.size(), csv_header.size()});
// The track's and segment's numbers, the track's name, the two times, the position and the height.
inline constexpr std::size_t csv_point_room = line_room(
    {counter_room, kept_text_capacity, counter_room, utc_time_length, zoned_time_length, coordinate_text_capacity,
     coordinate_text_capacity, elevation_text_capacity, csv_separators(csv_header)});

inline constexpr WriterRooms csv_rooms{
    .document_start = csv_document_start_room,
    .named_point = 0,
    .route_start = 0,
    .route_end = 0,
    .track_start = 0,
    .segment_break = 0,
    .point = csv_point_room,
    .track_end = 0,
    .document_end = 0,
};

// What the CSV writer keeps between its steps: the dates it has written on
// both clocks, the open track's number and name (as a CSV field), and the
// number of its open segment and of its points so far.
struct CsvState {
  track::DateMemo dates{};
  track::DateMemo jst_dates{};
  std::uint64_t tracks = 0;
  std::uint64_t segments = 0;
  std::uint64_t points = 0;
  KeptText name{};
};

// The CSV writer of a run, keeping its state in `state`.
DocumentWriter csv_writer(CsvState& state);

}  // namespace documents
