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
inline constexpr std::string_view kml_style_open = R"(    <Style id="colour-)";
inline constexpr std::string_view kml_style_open_end = R"(">)";
inline constexpr std::string_view kml_line_style_open = "      <LineStyle>";
inline constexpr std::string_view kml_color_open = "        <color>";
inline constexpr std::string_view kml_color_close = "</color>";
inline constexpr std::string_view kml_width_line = "        <width>3</width>";
inline constexpr std::string_view kml_line_style_close = "      </LineStyle>";
inline constexpr std::string_view kml_style_close = "    </Style>";
// A colour's number, 1 to 8, and its text.
inline constexpr std::size_t kml_colour_number_room = 1;
static_assert(kml_track_colours.size() < 10, "a colour's number is one digit");
inline constexpr std::size_t kml_colour_room = kml_track_colours[0].size();
static_assert(std::all_of(kml_track_colours.begin(), kml_track_colours.end(),
                          [](std::string_view colour) { return colour.size() == kml_colour_room; }));

// The indents of a folder's elements, a placemark's, and a placemark's inner elements'.
inline constexpr std::string_view kml_folder_indent = "    ";
inline constexpr std::string_view kml_element_indent = "      ";
inline constexpr std::string_view kml_placemark_indent = "        ";
inline constexpr std::string_view kml_coordinates_indent = "          ";

// An element on a line of its own: <tag>value</tag>.
inline constexpr std::string_view kml_tag_open = "<";
inline constexpr std::string_view kml_end_tag_open = "</";
inline constexpr std::string_view kml_tag_close = ">";
constexpr std::size_t kml_element_room(std::string_view indent, std::string_view tag, std::size_t value_room) {
  return line_room({indent.size(), kml_tag_open.size(), tag.size(), kml_tag_close.size(), value_room,
                    kml_end_tag_open.size(), tag.size(), kml_tag_close.size()});
}
inline constexpr std::string_view kml_name_tag = "name";
inline constexpr std::string_view kml_description_tag = "description";

inline constexpr std::string_view kml_folder_open = "    <Folder>";
inline constexpr std::string_view kml_folder_close = "    </Folder>";
inline constexpr std::string_view kml_folder_name_open = "      <name>";
inline constexpr std::string_view kml_folder_description_open = "      <description>";
inline constexpr std::string_view kml_name_close = "</name>";
inline constexpr std::string_view kml_description_close = "</description>";
inline constexpr std::string_view kml_style_url_open = "<styleUrl>#colour-";
inline constexpr std::string_view kml_style_url_close = "</styleUrl>";
constexpr std::size_t kml_style_url_room(std::string_view indent) {
  return line_room({indent.size(), kml_style_url_open.size(), kml_colour_number_room, kml_style_url_close.size()});
}

// "lon,lat" or "lon,lat,height", the height between marks where it is held;
// a gx:coord's "lon lat height" likewise.
inline constexpr std::string_view kml_tuple_separator = ",";
inline constexpr std::string_view kml_coord_separator = " ";
static_assert(kml_tuple_separator.size() == kml_coord_separator.size());
constexpr std::size_t kml_tuple_room(bool marked) {
  return room_of({coordinate_text_capacity, kml_tuple_separator.size(), coordinate_text_capacity,
                  kml_tuple_separator.size(), elevation_text_capacity, marked ? height_marks_size : 0});
}
inline constexpr std::string_view kml_gx_coord_open = "<gx:coord>";
inline constexpr std::string_view kml_gx_coord_close = "</gx:coord>";
inline constexpr std::size_t kml_held_tuple_room = line_room({kml_coordinates_indent.size(), kml_tuple_room(true)});
inline constexpr std::size_t kml_held_coord_room = line_room(
    {kml_coordinates_indent.size(), kml_gx_coord_open.size(), kml_tuple_room(true), kml_gx_coord_close.size()});

// A segment's placemark head: its name, its track's with the segment's number, or "Segment N".
inline constexpr std::string_view kml_placemark_open = "      <Placemark>";
inline constexpr std::string_view kml_placemark_close = "      </Placemark>";
inline constexpr std::string_view kml_placemark_name_open = "        <name>";
inline constexpr std::string_view kml_unnamed_segment = "Segment ";
inline constexpr std::string_view kml_segment_behind_name = ", segment ";
inline constexpr std::size_t kml_segment_name_room =
    line_room({kml_placemark_name_open.size(),
               std::max(kml_unnamed_segment.size(), track::xml_text_capacity + kml_segment_behind_name.size()),
               counter_room, kml_name_close.size()});
inline constexpr std::size_t kml_segment_placemark_room =
    line_room({kml_placemark_open.size()}) + kml_segment_name_room;

inline constexpr std::string_view kml_time_stamp_open = "        <TimeStamp>";
inline constexpr std::string_view kml_time_stamp_close = "        </TimeStamp>";
inline constexpr std::string_view kml_when_open = "          <when>";
inline constexpr std::string_view kml_when_close = "</when>";
inline constexpr std::size_t kml_when_room = line_room({kml_when_open.size(), utc_time_length, kml_when_close.size()});
inline constexpr std::string_view kml_point_coordinates_open = "<Point><coordinates>";
inline constexpr std::string_view kml_point_coordinates_close = "</coordinates></Point>";
inline constexpr std::size_t kml_point_line_room =
    line_room({kml_placemark_indent.size(), kml_point_coordinates_open.size(), kml_tuple_room(false),
               kml_point_coordinates_close.size()});
inline constexpr std::string_view kml_gx_track_open = "        <gx:Track>";
inline constexpr std::string_view kml_gx_track_close = "        </gx:Track>";
inline constexpr std::string_view kml_time_span_open = "        <TimeSpan>";
inline constexpr std::string_view kml_time_span_close = "        </TimeSpan>";
inline constexpr std::string_view kml_begin_open = "          <begin>";
inline constexpr std::string_view kml_begin_close = "</begin>";
inline constexpr std::string_view kml_end_open = "          <end>";
inline constexpr std::string_view kml_end_close = "</end>";

// The geometry of held tuples: a point, or a line through them.
inline constexpr std::string_view kml_line_string_open = "<LineString>";
inline constexpr std::string_view kml_line_string_close = "</LineString>";
inline constexpr std::string_view kml_point_open = "<Point>";
inline constexpr std::string_view kml_point_close = "</Point>";
inline constexpr std::string_view kml_tessellate = "  <tessellate>1</tessellate>";
inline constexpr std::string_view kml_coordinates_open = "  <coordinates>";
inline constexpr std::string_view kml_coordinates_close = "  </coordinates>";
inline constexpr std::size_t kml_held_geometry_room =
    line_room({kml_placemark_indent.size(), std::max(kml_line_string_open.size(), kml_point_open.size())}) +
    line_room({kml_placemark_indent.size(), kml_tessellate.size()}) +
    line_room({kml_placemark_indent.size(), kml_coordinates_open.size()}) +
    line_room({kml_placemark_indent.size(), kml_coordinates_close.size()}) +
    line_room({kml_placemark_indent.size(), std::max(kml_line_string_close.size(), kml_point_close.size())});

// A segment's end: the gx:Track's close and the LineString placemark, its
// held texts spliced in; or the Point placemark of a segment of one point.
inline constexpr std::size_t kml_line_segment_end =
    line_room({kml_gx_track_close.size()}) + line_room({kml_placemark_close.size()}) + kml_segment_placemark_room +
    line_room({kml_time_span_open.size()}) +
    line_room({kml_begin_open.size(), utc_time_length, kml_begin_close.size()}) +
    line_room({kml_end_open.size(), utc_time_length, kml_end_close.size()}) + line_room({kml_time_span_close.size()}) +
    kml_style_url_room(kml_placemark_indent) + kml_held_geometry_room + line_room({kml_placemark_close.size()});
inline constexpr std::size_t kml_point_segment_end =
    kml_segment_placemark_room + line_room({kml_time_stamp_open.size()}) + kml_when_room +
    line_room({kml_time_stamp_close.size()}) + kml_style_url_room(kml_placemark_indent) + kml_point_line_room +
    line_room({kml_placemark_close.size()});
// A segment's second point opens its gx:Track placemark, with the first point's time.
inline constexpr std::size_t kml_track_head = kml_segment_placemark_room + kml_style_url_room(kml_placemark_indent) +
                                              line_room({kml_gx_track_open.size()}) + kml_when_room;

// A waypoint at the document's level, a route's point one deeper: a Point
// placemark with its name, comment, time and position.
inline constexpr std::string_view kml_placemark_tag_open = "<Placemark>";
inline constexpr std::string_view kml_placemark_tag_close = "</Placemark>";
inline constexpr std::string_view kml_time_stamp_when_open = "<TimeStamp><when>";
inline constexpr std::string_view kml_time_stamp_when_close = "</when></TimeStamp>";
inline constexpr std::size_t kml_named_point_open_room =
    line_room({kml_element_indent.size(), kml_placemark_tag_open.size()});
inline constexpr std::size_t kml_named_point_time_room = line_room(
    {kml_placemark_indent.size(), kml_time_stamp_when_open.size(), utc_time_length, kml_time_stamp_when_close.size()});
inline constexpr std::size_t kml_named_point_close_room =
    line_room({kml_element_indent.size(), kml_placemark_tag_close.size()});

inline constexpr std::size_t kml_style_room =
    line_room({kml_style_open.size(), kml_colour_number_room, kml_style_open_end.size()}) +
    line_room({kml_line_style_open.size()}) +
    line_room({kml_color_open.size(), kml_colour_room, kml_color_close.size()}) + line_room({kml_width_line.size()}) +
    line_room({kml_line_style_close.size()}) + line_room({kml_style_close.size()});

inline constexpr WriterRooms kml_rooms{
    .document_start = line_room({kml_document_start[0].size()}) + line_room({kml_document_start[1].size()}) +
                      line_room({kml_document_start[2].size()}) +
                      line_room({kml_document_start[3].size(), track::xml_text_capacity, kml_name_close.size()}) +
                      kml_track_colours.size() * kml_style_room,
    .named_point = kml_named_point_open_room +
                   kml_element_room(kml_placemark_indent, kml_name_tag, track::xml_text_capacity) +
                   kml_element_room(kml_placemark_indent, kml_description_tag, track::xml_text_capacity) +
                   kml_named_point_time_room + kml_point_line_room + kml_named_point_close_room,
    .route_start = line_room({kml_folder_open.size()}) +
                   kml_element_room(kml_element_indent, kml_name_tag, track::xml_text_capacity) +
                   kml_element_room(kml_element_indent, kml_description_tag, track::xml_text_capacity),
    // The route's line placemark before its folder's end.
    .route_end = line_room({kml_placemark_open.size()}) +
                 kml_element_room(kml_placemark_indent, kml_name_tag, track::xml_text_capacity) +
                 kml_held_geometry_room + line_room({kml_placemark_close.size()}) +
                 line_room({kml_folder_close.size()}),
    // The folder's head: its name, description and style.
    .track_start =
        line_room({kml_folder_open.size()}) +
        line_room({kml_folder_name_open.size(), track::xml_text_capacity, kml_name_close.size()}) +
        line_room({kml_folder_description_open.size(), track::xml_text_capacity, kml_description_close.size()}) +
        kml_style_url_room(kml_element_indent),
    // A point that starts a segment ends the one before; a segment's second
    // point opens its gx:Track (a point does one or the other).
    .segment_break = std::max({kml_line_segment_end, kml_point_segment_end, kml_track_head}),
    // A point's time in its gx:Track.
    .point = kml_when_room,
    .track_end = std::max(kml_line_segment_end, kml_point_segment_end) + line_room({kml_folder_close.size()}),
    .document_end = line_room({kml_document_end[0].size()}) + line_room({kml_document_end[1].size()}),
    // A point's gx:coord and its tuple in the segment's line: a segment's
    // second point holds the first one's too. A route point's tuple.
    .held_point = 2 * kml_held_coord_room,
    .held_named_point = kml_held_tuple_room,
    .second_held_point = 2 * kml_held_tuple_room,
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
