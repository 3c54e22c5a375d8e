// The GeoJSON (RFC 7946) document writer: a FeatureCollection with a Point
// feature for each waypoint, a LineString for each route, and for each
// track a MultiLineString of its segments of two points or more, cut where
// they cross the antimeridian, whose properties give its name, description,
// first and last times and, in coordinateProperties.times, the time of every
// position line by line; a segment of one point is a Point feature of its
// own with the track's name and description and its time, before its
// track's. A geometry whose points do not all have a height is written in
// two dimensions throughout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "block_text.h"
#include "document_writer.h"
#include "jst_shift.h"
#include "point_text.h"

namespace documents {

inline constexpr std::string_view geojson_document_start = R"({"type":"FeatureCollection","features":[)";
inline constexpr std::string_view geojson_document_end = "]}";

// The longest run of a step's keys and punctuation, and the room of a JSON string made from a name or comment.
inline constexpr std::size_t geojson_words_room = 160;
inline constexpr std::size_t json_text_room = kept_text_capacity;

// A position held with its line's punctuation ("],[" before it, or ","), and its time so.
inline constexpr std::size_t geojson_held_position = held_position_capacity + 3 + line_end.size();
inline constexpr std::size_t geojson_held_time = utc_time_capacity + 3 + line_end.size();
// A point may hold a segment's first point, the crossing of the antimeridian on both sides, and itself.
inline constexpr std::size_t geojson_held_positions_per_point = 4;
// A segment of one point's feature: its position, the track's texts, its time.
inline constexpr std::size_t geojson_point_feature =
    geojson_words_room + position_text_capacity + 2 * json_text_room + utc_time_capacity + line_end.size();

inline constexpr WriterRooms geojson_rooms{
    .document_start = geojson_document_start.size() + line_end.size(),
    .named_point =
        geojson_words_room + position_text_capacity + 2 * json_text_room + utc_time_capacity + line_end.size(),
    .route_start = geojson_words_room + 2 * json_text_room + line_end.size(),
    .route_end = 2 * (geojson_words_room + line_end.size()),
    // Nothing: a track's feature is written at its end.
    .track_start = 0,
    // The segment before, where it had one point.
    .segment_break = geojson_point_feature,
    .point = 0,
    // The last segment's feature, then the track's head, its properties and its end around the spliced texts.
    .track_end =
        geojson_point_feature + 3 * (geojson_words_room + line_end.size()) + 2 * json_text_room + 2 * utc_time_capacity,
    .document_end = geojson_document_end.size() + line_end.size(),
    .held_point = geojson_held_positions_per_point * geojson_held_position,
    .held_named_point = geojson_held_position,
    .second_held_point = geojson_held_positions_per_point * geojson_held_time,
};

// What the GeoJSON writer keeps between its steps: the dates it has
// written, how many features (a comma goes between them), the open track's
// texts (as JSON characters), the points of its open segment (or of the
// open route), the lines it has held, their first and last times, the
// segment's first point, which a second makes a line, the point before the
// next one (a line is cut where it crosses the antimeridian), and whether
// every point so far has a height (the geometry is written in three dimensions).
struct GeoJsonState {
  track::DateMemo dates{};
  std::uint64_t features = 0;
  KeptText name{};
  bool described = false;  // the open track has a description (a drive log's block)
  KeptText description{};
  std::uint64_t points = 0;
  std::uint64_t lines = 0;
  PointTime first{};
  PointTime last{};
  KeptPoint opening{};
  KeptPoint previous_point{};
  bool heights_throughout = true;
};

// The GeoJSON writer of a run, keeping its state in `state`.
DocumentWriter geojson_writer(GeoJsonState& state);

}  // namespace documents
