// The KML 2.2 document writer: a Document named after the input, its
// waypoints as Point placemarks, each route a Folder of its points and the
// line through them, each track a Folder in a colour of its own with a
// LineString placemark for each segment and the segment's TimeSpan. Lines
// only, no gx: extensions, so that every KML reader draws them.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "block_text.h"
#include "document_writer.h"
#include "point_text.h"

namespace gpx {

inline constexpr std::array<std::string_view, 4> kml_document_start = {
    R"(<?xml version="1.0" encoding="UTF-8"?>)",
    R"(<kml xmlns="http://www.opengis.net/kml/2.2">)",
    "  <Document>",
    "    <name>",
};
inline constexpr std::array<std::string_view, 2> kml_document_end = {"  </Document>", "</kml>"};

// The tracks' colours, as the page draws them (#0b5cad first), in KML's
// order: opacity, blue, green, red.
inline constexpr std::array<std::string_view, 8> kml_track_colours = {
    "ffad5c0b", "ff2b39c0", "ff49841e", "ffad448e", "ff0e77b9", "ff8b7a11", "ff2632a9", "ff53402e",
};

// The longest line a step writes around its texts, numbers and times, with
// its end (the style's URL with a 20-digit number: 57 characters): each step's
// room is so many such lines and its texts, numbers and times.
inline constexpr std::size_t kml_line_room = 72;
inline constexpr std::size_t kml_counter_room = 20;  // a track's or segment's number

inline constexpr WriterRooms kml_rooms{
    .document_start = 4 * kml_line_room + xml_text_capacity,
    // A Point placemark: its name, description, time and position.
    .named_point = 6 * kml_line_room + 2 * xml_text_capacity + utc_time_length + position_text_capacity,
    .route_start = 3 * kml_line_room + 2 * xml_text_capacity,
    // The route's line placemark before its folder's end.
    .route_end = 9 * kml_line_room + xml_text_capacity,
    // The folder's head, with the style of the track's colour.
    .track_start = 9 * kml_line_room + 2 * xml_text_capacity + kml_counter_room,
    // A segment's placemark, its coordinates spliced in; the next one's start writes nothing yet.
    .segment_break = 13 * kml_line_room + 2 * utc_time_length + 2 * kml_counter_room,
    .point = 0,
    .track_end = 14 * kml_line_room + 2 * utc_time_length + 2 * kml_counter_room,
    .document_end = 2 * kml_line_room,
    .held_point = kml_line_room + position_text_capacity,
    .held_named_point = kml_line_room + position_text_capacity,
};

extern const DocumentWriter kml_writer;

}  // namespace gpx
