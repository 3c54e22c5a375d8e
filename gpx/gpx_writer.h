// The GPX 1.1 document: one track per block of points, a segment wherever a
// point starts one, the points moved to WGS 84 many at a time by whichever
// datum shift the program hands over.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "block_text.h"
#include "datum_shift.h"
#include "jst_shift.h"
#include "text_io.h"

namespace gpx {

// A point's height is written with as many decimals as its text had, or not
// at all; heights have at most max_elevation_digits whole digits and
// max_elevation_decimals decimals.
inline constexpr int no_elevation = -1;
inline constexpr int max_elevation_digits = 9;
inline constexpr int max_elevation_decimals = 3;
inline constexpr std::size_t elevation_text_capacity = 1 + max_elevation_digits + 1 + max_elevation_decimals;

// Points wait in a batch so that the datum shift takes many at a time.
inline constexpr std::size_t batch_size = 4096;

struct Batch {
  std::array<double, batch_size> latitudes{};
  std::array<double, batch_size> longitudes{};
  std::array<std::int64_t, batch_size> latitude_units{};
  std::array<std::int64_t, batch_size> longitude_units{};
  std::array<std::int64_t, batch_size> seconds_since_1970{};  // UTC
  std::array<bool, batch_size> segment_starts{};
  std::array<double, batch_size> elevations{};       // metres
  std::array<int, batch_size> elevation_decimals{};  // no_elevation where there is none
  std::size_t size = 0;
};

// What the document has opened so far, and the texts of the track that the
// next point opens.
struct Document {
  bool open = false;
  bool track_open = false;
  std::array<char, xml_text_capacity> track_name{};
  std::size_t track_name_length = 0;
  std::array<char, xml_text_capacity> track_description{};
  std::size_t track_description_length = 0;
  bool track_described = true;
  track::DateMemo dates;  // points of a drive mostly share their day
};

struct GpxWriter {
  track::TextOutput* out;
  DatumShift shift;
  Document document{};
  Batch batch{};
};

// The XML declaration and the opening gpx element.
void start_document(GpxWriter& writer);

// The name and description of the next track, as block texts; a track is
// written only once a point arrives in it.
void name_track(GpxWriter& writer, std::string_view name, std::string_view description);

// The name of the next track, a file's name, without a description.
void name_track(GpxWriter& writer, std::string_view file_name);

// A point on the datum that the writer's shift takes, in degrees, and its
// time, which lies in the years 1 to 9999.
void add_point(GpxWriter& writer, double latitude, double longitude, std::int64_t seconds_since_1970,
               bool segment_start, double elevation = 0, int elevation_decimals = no_elevation);

// Writes the waiting points and closes the track if one is open.
void end_track(GpxWriter& writer);

// Closes whatever is open, so that the document is whole; nothing before start_document.
void end_document(GpxWriter& writer);

}  // namespace gpx
