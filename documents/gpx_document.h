// The GPX 1.1 document writer: one track per block of points, a segment
// wherever a point starts one, positions with eight decimals, UTC times.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "block_text.h"
#include "document_writer.h"
#include "fixed_writing.h"
#include "jst_shift.h"
#include "point_text.h"
#include "stamp_shapes.h"

namespace documents {

// The indent is part of the text here, and the line end is not: point_line_room adds it for a
// point.
inline constexpr std::string_view trkseg_close = "    </trkseg>";
inline constexpr std::string_view trkseg_open = "    <trkseg>";
inline constexpr std::string_view point_start = R"(      <trkpt lat=")";
inline constexpr std::string_view point_between = R"(" lon=")";
// A point without a height goes from its longitude straight to <time>; one with a height takes
// elevation_start and elevation_end instead. Both ways stop just behind <time>, so point_end
// closes either.
inline constexpr std::string_view time_start = R"("><time>)";
inline constexpr std::string_view elevation_start = R"("><ele>)";
inline constexpr std::string_view elevation_end = "</ele><time>";
inline constexpr std::string_view point_end = "</time></trkpt>";
// Counts the longer form, the one with a height: 18 + 7 + 7 + 12 + 15 = 59 characters of fixed
// text, plus two coordinates, an elevation and a time. A change to the form without a height must
// stay within this.
inline constexpr std::size_t point_line_capacity =
    room_of({point_start.size(), coordinate_text_capacity, point_between.size(), coordinate_text_capacity,
             elevation_start.size(), elevation_text_capacity, elevation_end.size(), utc_time_length, point_end.size()});
inline constexpr std::size_t point_line_room = point_line_capacity + line_end.size();

// DRIVELOG_TRACKS_VERSION must be a string literal, as it is joined to its neighbours at compile
// time. gpx_rooms adds these two lines by index, so a further line here needs its own term there.
inline constexpr std::array<std::string_view, 2> gpx_document_start = {
    R"(<?xml version="1.0" encoding="UTF-8"?>)",
    R"(<gpx version="1.1" creator="drivelog-tracks gpxtrack )" DRIVELOG_TRACKS_VERSION
    R"(" xmlns="http://www.topografix.com/GPX/1/1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance")"
    R"( xsi:schemaLocation="http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd">)",
};
inline constexpr std::string_view gpx_close = "</gpx>";
inline constexpr std::string_view trk_open = "  <trk>";
inline constexpr std::string_view trk_close = "  </trk>";
// These carry a track's indent of four in the text, whereas name_tags has none and gets its indent
// put before it.
inline constexpr std::string_view name_open = "    <name>";
inline constexpr std::string_view name_close = "</name>";
inline constexpr std::string_view desc_open = "    <desc>";
inline constexpr std::string_view desc_close = "</desc>";

// Waypoints at the document's level, route points one deeper in their
// route: the point's line with its position, a line for each of its
// elements two deeper, and its closing line.
inline constexpr std::string_view wpt_tag = "wpt";
// The longer of the two point tags, so the rooms below count it for waypoints too.
inline constexpr std::string_view rtept_tag = "rtept";
inline constexpr std::string_view waypoint_indent = "  ";
inline constexpr std::string_view route_point_indent = "    ";
// Added to the point's own indent: 2 + 2 = 4 for a waypoint's elements, 4 + 2 = 6 for a route
// point's.
inline constexpr std::string_view element_indent = "  ";  // an element's, behind its point's
inline constexpr std::string_view tag_open = "<";
inline constexpr std::string_view end_tag_open = "</";
inline constexpr std::string_view tag_close = ">";
// Starts with a space because it follows the tag's name directly, as in "<wpt" and then " lat=".
inline constexpr std::string_view latitude_attribute = R"( lat=")";
inline constexpr std::string_view named_point_open_end = R"(">)";
inline constexpr std::string_view rte_open = "  <rte>";
inline constexpr std::string_view rte_close = "  </rte>";
inline constexpr std::string_view route_element_indent = "    ";
struct ElementTags {
  std::string_view open;
  std::string_view close;
};
// The tags stand in the order in which GPX's schema wants a point's elements: ele, time, name,
// cmt.
inline constexpr ElementTags ele_tags{"<ele>", "</ele>"};
inline constexpr ElementTags time_tags{"<time>", "</time>"};
inline constexpr ElementTags name_tags{"<name>", "</name>"};
inline constexpr ElementTags cmt_tags{"<cmt>", "</cmt>"};
inline constexpr std::size_t deepest_element_indent = route_point_indent.size() + element_indent.size();
// An upper bound for one element: the deepest indent is counted even where the element stands less
// deep. For ele_tags that is 6 + 5 + 6 = 17 characters around the text, before the line end.
inline constexpr std::size_t element_line_room(ElementTags tags, std::size_t text_room) {
  return line_room({deepest_element_indent, tags.open.size(), text_room, tags.close.size()});
}
// "    <rtept lat="…" lon="…">", "</rtept>": the longer tag, the deeper indent.
inline constexpr std::size_t named_point_line_room =
    line_room({route_point_indent.size(), tag_open.size(), rtept_tag.size(), latitude_attribute.size(),
               coordinate_text_capacity, point_between.size(), coordinate_text_capacity, named_point_open_end.size()});
inline constexpr std::size_t named_point_close_room =
    line_room({route_point_indent.size(), end_tag_open.size(), rtept_tag.size(), tag_close.size()});
// The sum for a point that has its four elements; a point that lacks some takes less.
inline constexpr std::size_t named_point_room =
    named_point_line_room + element_line_room(ele_tags, elevation_text_capacity) +
    element_line_room(time_tags, utc_time_length) + element_line_room(name_tags, track::xml_text_capacity) +
    element_line_room(cmt_tags, track::xml_text_capacity) + named_point_close_room;

// Upper bounds for the text of one step, to be kept in line with what the step writes. track_start
// counts the first segment's open and track_end the last one's close, so segment_break is just the
// close and open between two segments. The held rooms that kml_rooms sets are left at their
// defaults here, and the initialisers must follow the members' order.
inline constexpr WriterRooms gpx_rooms{
    .document_start = line_room({gpx_document_start[0].size()}) + line_room({gpx_document_start[1].size()}),
    .named_point = named_point_room,
    .route_start = line_room({rte_open.size()}) + element_line_room(name_tags, track::xml_text_capacity) +
                   element_line_room(cmt_tags, track::xml_text_capacity),
    .route_end = line_room({rte_close.size()}),
    .track_start =
        line_room({trk_open.size()}) + line_room({name_open.size(), track::xml_text_capacity, name_close.size()}) +
        line_room({desc_open.size(), track::xml_text_capacity, desc_close.size()}) + line_room({trkseg_open.size()}),
    .segment_break = line_room({trkseg_close.size()}) + line_room({trkseg_open.size()}),
    .point = point_line_room,
    .track_end = line_room({trkseg_close.size()}) + line_room({trk_close.size()}),
    .document_end = line_room({gpx_close.size()}),
};

// What the GPX writer keeps between its steps: the dates it has written.
struct GpxState {
  track::DateMemo dates{};
};

// The GPX writer of a run, keeping its state in `state`.
DocumentWriter gpx_writer(GpxState& state);

}  // namespace documents
