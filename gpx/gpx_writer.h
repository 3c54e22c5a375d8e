// The GPX 1.1 document: one track per block of points, a segment wherever a
// point starts one, the points moved to WGS 84 many at a time by whichever
// datum shift the program hands over.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "batch_worker.h"
#include "block_text.h"
#include "datum_shift.h"
#include "fixed_writing.h"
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

// The most that one point adds to the document: a segment's end and a new
// segment's start, then its own line, each line with its CR LF.
inline constexpr std::string_view line_end = "\r\n";
inline constexpr std::size_t line_end_size = line_end.size();
inline constexpr std::size_t segment_break_size =
    sizeof "    </trkseg>" - 1 + sizeof "    <trkseg>" - 1 + 2 * line_end_size;
inline constexpr std::string_view point_start = R"(      <trkpt lat=")";
inline constexpr std::string_view point_between = R"(" lon=")";
inline constexpr std::string_view time_start = R"("><time>)";
inline constexpr std::string_view elevation_start = R"("><ele>)";
inline constexpr std::string_view elevation_end = "</ele><time>";
inline constexpr std::string_view point_end = "</time></trkpt>";
inline constexpr std::size_t utc_time_length = 20;  // "YYYY-MM-DDTHH:MM:SSZ"
inline constexpr std::size_t point_line_capacity =
    point_start.size() + track::fixed_text_capacity + point_between.size() + track::fixed_text_capacity +
    elevation_start.size() + elevation_text_capacity + elevation_end.size() + utc_time_length + point_end.size();
inline constexpr std::size_t point_text_room = segment_break_size + point_line_capacity + line_end_size;
// A track opens only at a batch's first point, because naming one writes the
// points before it: its four lines once per batch.
inline constexpr std::size_t track_opening_room = sizeof "  <trk>" + sizeof "    <name></name>" + xml_text_capacity +
                                                  sizeof "    <desc></desc>" + xml_text_capacity +
                                                  sizeof "    <trkseg>" + 4 * line_end_size;
inline constexpr std::size_t batch_text_capacity = track_opening_room + batch_size * point_text_room;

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
  // The batch's lines once formatted, CR LF ends and all, waiting to be written.
  // Written before it is read, so left unset: a run that writes a few points
  // does not clear a megabyte.
  std::array<char, batch_text_capacity> text;
  std::size_t text_length = 0;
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

// Two batches: the one being filled, and the one that is formatted (on the
// worker when there is one) or waits to be written.
struct Batches {
  std::array<Batch, 2> pair;  // default-initialised: the texts stay unset
  std::size_t filling = 0;
  bool other_formatted = false;  // the other batch's text waits to be written
};

struct GpxWriter {
  track::TextOutput* out;
  DatumShift shift;
  Document document{};
  std::unique_ptr<Batches> batches{new Batches};
  // Formats full batches on a second thread; without it they are formatted in place.
  std::unique_ptr<BatchWorker> worker{};
};

// From here on full batches are formatted on a second thread, when the
// system gives one. Only the writer's own functions may then touch its
// shift and document, and anything else written to the output or beside it
// (a warning on standard error) must come after write_waiting_points.
void format_in_background(GpxWriter& writer);

// Writes every point added so far, so that what is written next follows them.
void write_waiting_points(GpxWriter& writer);

// The XML declaration and the opening gpx element.
void start_document(GpxWriter& writer);

// The name and description of the next track, as block texts; a track is
// written only once a point arrives in it. The points before are written first.
void name_track(GpxWriter& writer, std::string_view name, std::string_view description);

// The name of the next track, a file's name, without a description.
void name_track(GpxWriter& writer, std::string_view file_name);

// A point on the datum that the writer's shift takes, in degrees, and its
// time, which lies in the years 1 to 9999. A new shift may be put into the
// writer only after write_waiting_points.
void add_point(GpxWriter& writer, double latitude, double longitude, std::int64_t seconds_since_1970,
               bool segment_start, double elevation = 0, int elevation_decimals = no_elevation);

// Writes the waiting points and closes the track if one is open.
void end_track(GpxWriter& writer);

// Closes whatever is open, so that the document is whole; nothing before start_document.
void end_document(GpxWriter& writer);

}  // namespace gpx
