// The GeoJSON (RFC 7946) document writer: a FeatureCollection with a Point
// feature for each waypoint, a LineString for each route, and for each
// track a MultiLineString of its segments, [lon, lat] with the height where
// the input has one, whose properties give its name, description, first
// and last times and, in coordinateProperties.times, the time of every
// point segment by segment (as togeojson and others read and write them).
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "block_text.h"
#include "document_writer.h"
#include "point_text.h"

namespace gpx {

inline constexpr std::string_view geojson_document_start = R"({"type":"FeatureCollection","features":[)";
inline constexpr std::string_view geojson_document_end = "]}";

// The longest run of a step's keys and punctuation, and the room of a JSON string made from a name or comment.
inline constexpr std::size_t geojson_words_room = 160;
inline constexpr std::size_t json_text_room = kept_text_capacity;

inline constexpr WriterRooms geojson_rooms{
    .document_start = geojson_document_start.size() + line_end.size(),
    .named_point =
        geojson_words_room + position_text_capacity + 2 * json_text_room + utc_time_capacity + line_end.size(),
    .route_start = geojson_words_room + 2 * json_text_room + line_end.size(),
    .route_end = 2 * (geojson_words_room + line_end.size()),
    .track_start = geojson_words_room + line_end.size(),
    // A one-point segment's second point, and the next segment's first.
    .segment_break = geojson_words_room + position_text_capacity + line_end.size(),
    .point = geojson_words_room + position_text_capacity + line_end.size(),
    .track_end = 2 * (geojson_words_room + position_text_capacity + 2 * json_text_room + 2 * utc_time_capacity +
                      line_end.size()),
    .document_end = geojson_document_end.size() + line_end.size(),
    .held_point = 2 * (utc_time_capacity + 4 + line_end.size()),
    .held_named_point = position_text_capacity + 4 + line_end.size(),
};

extern const DocumentWriter geojson_writer;

}  // namespace gpx
