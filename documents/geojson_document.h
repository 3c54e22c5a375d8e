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

#include <algorithm>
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

// A JSON string: a name or comment, or a time, in its quotes.
inline constexpr std::string_view json_quote = "\"";
inline constexpr std::string_view json_comma = ",";
inline constexpr std::size_t json_text_room = 2 * json_quote.size() + kept_text_capacity;
inline constexpr std::size_t json_time_room = 2 * json_quote.size() + utc_time_length;

// [lon,lat] or [lon,lat,height], the height between marks where it is held.
inline constexpr std::string_view json_position_open = "[";
inline constexpr std::string_view json_position_close = "]";
constexpr std::size_t json_position_room(bool marked) {
  return room_of({json_position_open.size(), coordinate_text_capacity, json_comma.size(), coordinate_text_capacity,
                  json_comma.size(), elevation_text_capacity, marked ? height_marks_size : 0,
                  json_position_close.size()});
}

// A feature's start, behind a comma where one came before it.
inline constexpr std::string_view geojson_feature_start = R"({"type":"Feature",)";
inline constexpr std::size_t geojson_feature_start_room = json_comma.size() + geojson_feature_start.size();
inline constexpr std::string_view geojson_point_geometry = R"("geometry":{"type":"Point","coordinates":)";
inline constexpr std::string_view geojson_point_properties = R"(},"properties":{)";
inline constexpr std::string_view geojson_feature_end = "}}";
// "key":"text", behind a comma where a member came before it.
inline constexpr std::string_view json_key_end = R"(":)";
constexpr std::size_t json_member_room(std::string_view key) {
  return room_of({json_comma.size(), json_quote.size(), key.size(), json_key_end.size(), json_text_room});
}
inline constexpr std::string_view geojson_name_key = "name";
inline constexpr std::string_view geojson_desc_key = "desc";
inline constexpr std::string_view geojson_time_key = R"("time":)";

// A route's properties, its names as its points come, and its geometry at its end.
inline constexpr std::string_view geojson_properties_start = R"("properties":{)";
inline constexpr std::string_view geojson_route_names_open = R"("coordinateProperties":{"names":[)";
inline constexpr std::string_view geojson_route_without_geometry = R"(]}},"geometry":null})";
inline constexpr std::string_view geojson_route_line_open = R"(]}},"geometry":{"type":"LineString","coordinates":[)";
inline constexpr std::string_view geojson_route_point_open = R"(]}},"geometry":{"type":"Point","coordinates":)";
inline constexpr std::string_view geojson_route_line_close = "]}}";
inline constexpr std::string_view geojson_route_point_close = "}}";

// A track's texts, its feature's lines around its spliced coordinates and times.
inline constexpr std::string_view geojson_track_name_open = R"("name":")";
inline constexpr std::string_view geojson_track_desc_open = R"(,"desc":")";
inline constexpr std::size_t geojson_track_texts_room =
    room_of({geojson_track_name_open.size(), kept_text_capacity, json_quote.size(), geojson_track_desc_open.size(),
             kept_text_capacity, json_quote.size()});
inline constexpr std::string_view geojson_multi_line_open = R"("geometry":{"type":"MultiLineString","coordinates":[)";
inline constexpr std::string_view geojson_track_properties = R"(]]},"properties":{)";
inline constexpr std::string_view geojson_start_key = R"(,"start":)";
inline constexpr std::string_view geojson_end_key = R"(,"end":)";
inline constexpr std::string_view geojson_times_open = R"(,"coordinateProperties":{"times":[)";
inline constexpr std::string_view geojson_track_close = "]]}}}";

// What goes before a point held in a track's lines: the first line's start, a line's after another's, or a comma.
inline constexpr std::string_view geojson_first_line_start = "[";
inline constexpr std::string_view geojson_next_line_start = "],[";
inline constexpr std::size_t geojson_before_held =
    std::max({geojson_first_line_start.size(), geojson_next_line_start.size(), json_comma.size()});
inline constexpr std::size_t geojson_held_position_room = line_room({geojson_before_held, json_position_room(true)});
inline constexpr std::size_t geojson_held_time_room = line_room({geojson_before_held, json_time_room});
// A point may hold a segment's first point, the crossing of the antimeridian on both sides, and itself.
inline constexpr std::size_t geojson_held_positions_per_point = 4;

// A waypoint's feature; a route point's name among its route's, and its position held.
inline constexpr std::size_t geojson_waypoint_room =
    line_room({geojson_feature_start_room, geojson_point_geometry.size(), json_position_room(false),
               geojson_point_properties.size(), json_member_room(geojson_name_key), json_member_room(geojson_desc_key),
               json_comma.size(), geojson_time_key.size(), json_time_room, geojson_feature_end.size()});
inline constexpr std::size_t geojson_route_point_room = line_room({json_comma.size(), json_text_room});
inline constexpr std::size_t geojson_held_route_point_room = line_room({json_comma.size(), json_position_room(true)});
inline constexpr std::size_t geojson_route_start_room =
    line_room({geojson_feature_start_room, geojson_properties_start.size(), json_member_room(geojson_name_key),
               json_member_room(geojson_desc_key), json_comma.size(), geojson_route_names_open.size()});
// A segment of one point's feature: its position, the track's texts, its time.
inline constexpr std::size_t geojson_point_feature_room =
    line_room({geojson_feature_start_room, geojson_point_geometry.size(), json_position_room(false),
               geojson_point_properties.size(), geojson_track_texts_room, json_comma.size(), geojson_time_key.size(),
               json_time_room, geojson_feature_end.size()});
inline constexpr std::size_t geojson_track_head_room =
    line_room({geojson_feature_start_room, geojson_multi_line_open.size()});
inline constexpr std::size_t geojson_track_properties_room =
    line_room({geojson_track_properties.size(), geojson_track_texts_room, geojson_start_key.size(), json_time_room,
               geojson_end_key.size(), json_time_room, geojson_times_open.size()});

inline constexpr WriterRooms geojson_rooms{
    .document_start = line_room({geojson_document_start.size()}),
    .named_point = std::max(geojson_waypoint_room, geojson_route_point_room),
    .route_start = geojson_route_start_room,
    .route_end =
        std::max({line_room({geojson_route_without_geometry.size()}),
                  line_room({geojson_route_line_open.size()}) + line_room({geojson_route_line_close.size()}),
                  line_room({geojson_route_point_open.size()}) + line_room({geojson_route_point_close.size()})}),
    // Nothing: a track's feature is written at its end.
    .track_start = 0,
    // The segment before, where it had one point.
    .segment_break = geojson_point_feature_room,
    .point = 0,
    // The last segment's feature, then the track's head, its properties and its end around the spliced texts.
    .track_end = geojson_point_feature_room + geojson_track_head_room + geojson_track_properties_room +
                 line_room({geojson_track_close.size()}),
    .document_end = line_room({geojson_document_end.size()}),
    .held_point = geojson_held_positions_per_point * geojson_held_position_room,
    .held_named_point = geojson_held_route_point_room,
    .second_held_point = geojson_held_positions_per_point * geojson_held_time_room,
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
