// The trip summary: a row for each track of a file, with its earliest and
// latest times in Japan Standard Time and in UTC, its duration between them,
// its driving time (the steps forward in time within its segments together,
// never more than the duration), its distance on the WGS 84 ellipsoid (the
// geodesics between consecutive points of each segment), its average speed
// over the driving time, its largest speed between consecutive points 1 s or
// more apart in time, and its points and segments. CSV as the CSV document
// is; the byte-order mark and the header go once before every file's rows.
// The first point of a track whose time runs back is told of in its place.
#pragma once

#include <cstddef>
#include <string_view>

#include "csv_document.h"
#include "document_writer.h"

namespace documents {

inline constexpr std::string_view summary_header =
    "file,name,start_jst,end_jst,start_utc,end_utc,duration,driving_time,distance_km,average_kmh,max_kmh,points,"
    "segments";

// Hours, minutes and seconds, and the fraction of the second where the times had one.
inline constexpr std::size_t duration_room = 20 + 6 + 1 + max_fraction_digits;
inline constexpr std::size_t summary_row_room = 2 * kept_text_capacity + 2 * utc_time_length + 2 * zoned_time_length +
                                                2 * duration_room + 3 * track::fixed_text_capacity +
                                                2 * csv_counter_room + 12 + line_end.size();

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

extern const DocumentWriter summary_writer;

}  // namespace documents
