// The KML 2.2 document writer: a Document named after the input with a
// style for each colour of the tracks, its waypoints as Point placemarks,
// each route a Folder of its points and the line through them, each track a
// Folder in its colour. A segment of two points or more is two placemarks
// named after its track: a gx:Track with every point's time, which Google
// Earth's time slider, GDAL's LIBKML driver, gpsbabel and togeojson read,
// then a LineString with the segment's time span, which readers of plain
// KML (GDAL's KML driver) draw; a segment of one point is a Point placemark
// with its time. A geometry whose points do not all have a height is
// written in two dimensions throughout.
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

inline constexpr std::array<std::string_view, 4> kml_document_start = {
    R"(<?xml version="1.0" encoding="UTF-8"?>)",
    R"(<kml xmlns="http://www.opengis.net/kml/2.2" xmlns:gx="http://www.google.com/kml/ext/2.2">)",
    "  <Document>",
    "    <name>",
};
inline constexpr std::array<std::string_view, 2> kml_document_end = {"  </Document>", "</kml>"};

// The tracks' colours, as the page draws them (#0b5cad first), in KML's
// order: opacity, blue, green, red.
inline constexpr std::array<std::string_view, 8> kml_track_colours = {
    "ffad5c0b", "ff2b39c0", "ff49841e", "ffad448e", "ff0e77b9", "ff8b7a11", "ff2632a9", "ff53402e",
};

// The lines of a track colour's style, written for every colour at the
// document's start: the Document holds the styles that its folders and
// placemarks refer to, where readers look for them (GDAL's LIBKML driver
// finds none in a Folder).
inline constexpr std::size_t kml_style_lines = 6;

// The longest line a step writes around its texts, numbers and times, with
// its end (the namespaces' line, 90 characters): each step's room is so many
// such lines and its texts, numbers and times.
inline constexpr std::size_t kml_line_room = 96;
inline constexpr std::size_t kml_counter_room = 20;  // a segment's number
// A segment's name: its track's, with the segment's number.
inline constexpr std::size_t kml_segment_name_room = kml_line_room + track::xml_text_capacity + kml_counter_room;

// A segment's end: the gx:Track's close and the LineString placemark, its
// held texts spliced in; or the Point placemark of a segment of one point.
inline constexpr std::size_t kml_line_segment_end = 14 * kml_line_room + kml_segment_name_room + 2 * utc_time_length;
inline constexpr std::size_t kml_point_segment_end =
    8 * kml_line_room + kml_segment_name_room + utc_time_length + position_text_capacity;
// A segment's second point opens its gx:Track placemark, with the first point's time and its own.
inline constexpr std::size_t kml_track_head = 5 * kml_line_room + kml_segment_name_room + 2 * utc_time_length;

inline constexpr WriterRooms kml_rooms{
    .document_start = (4 + kml_style_lines * kml_track_colours.size()) * kml_line_room + track::xml_text_capacity,
    // A Point placemark: its name, description, time and position.
    .named_point = 6 * kml_line_room + 2 * track::xml_text_capacity + utc_time_length + position_text_capacity,
    .route_start = 3 * kml_line_room + 2 * track::xml_text_capacity,
    // The route's line placemark before its folder's end.
    .route_end = 9 * kml_line_room + track::xml_text_capacity,
    // The folder's head: its name, description and style.
    .track_start = 4 * kml_line_room + 2 * track::xml_text_capacity,
    // A point that starts a segment ends the one before; a segment's second
    // point opens its gx:Track (a point does one or the other).
    .segment_break = std::max({kml_line_segment_end, kml_point_segment_end, kml_track_head}),
    // A point's time in its gx:Track.
    .point = kml_line_room + utc_time_length,
    .track_end = kml_line_room + std::max(kml_line_segment_end, kml_point_segment_end),
    .document_end = 2 * kml_line_room,
    // A point's gx:coord (or a route point's tuple), and its tuple in the segment's line.
    .held_point = kml_line_room + held_position_capacity,
    .held_named_point = kml_line_room + held_position_capacity,
    .second_held_point = kml_line_room + held_position_capacity,
};

// What the KML writer keeps between its steps: the dates it has written,
// how many tracks it has opened (their colours cycle), the open track's
// name, the number of its open segment, the points of that segment (or of
// the open route) and their first and last times, the segment's first
// point, which a second makes a line, and whether every point so far has a
// height (the geometry is written in three dimensions).
struct KmlState {
  track::DateMemo dates{};
  std::uint64_t tracks = 0;
  KeptText name{};
  std::uint64_t segments = 0;
  std::uint64_t points = 0;
  PointTime first{};
  PointTime last{};
  KeptPoint opening{};
  bool heights_throughout = true;
};

// The KML writer of a run, keeping its state in `state`.
DocumentWriter kml_writer(KmlState& state);

}  // namespace documents
