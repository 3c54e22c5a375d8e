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
#include "track_text.h"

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

// A point that arrives as its line of track text keeps the line, to be read
// for its position on a thread of its own (see PointLines).
inline constexpr std::size_t point_line_slot = track::max_line_length;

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
  // The lines of points that came as lines, and which of them their reading dropped.
  std::array<std::array<char, point_line_slot>, batch_size> lines;
  std::array<std::uint8_t, batch_size> line_lengths{};
  std::array<std::uint64_t, batch_size> line_numbers{};
  std::array<bool, batch_size> dropped{};
  // The batch's lines once formatted, CR LF ends and all, waiting to be
  // written, and where in them each dropped point would have been. Written
  // before they are read, so left unset: a run that writes a few points
  // does not clear megabytes.
  std::array<char, batch_text_capacity> text;
  std::size_t text_length = 0;
  std::array<std::size_t, batch_size> drop_offsets;
  std::array<std::uint64_t, batch_size> drop_line_numbers;
  std::size_t drops = 0;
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

// Points that come as lines of track text: `read` gives each point of a
// batch its latitude and longitude from its line, or drops it; `dropped`
// hears of each dropped point in its place among the written points, on the
// thread that writes the document.
struct PointLines {
  void (*read)(void* context, Batch& batch);
  void (*dropped)(void* context, std::uint64_t line_number);
  void* context;
};

// A batch goes from being filled, to being read (for points that came as
// lines), to being formatted, to being written; with workers, the three
// batches of the ring take those steps at once.
struct Batches {
  // The first batch at once, the others when workers start: a file of a few
  // points takes a batch's memory and no thread.
  std::array<std::unique_ptr<Batch>, 3> ring{std::unique_ptr<Batch>{new Batch}};
  std::size_t filling = 0;
  bool in_reading = false;     // the batch behind the filling one is being read
  bool in_formatting = false;  // the one behind that is being formatted
};

struct GpxWriter {
  track::TextOutput* out;
  datum::DatumShift shift;
  Document document{};
  PointLines point_lines{};
  std::unique_ptr<Batches> batches{new Batches};
  // Read and format full batches on threads of their own, once one fills
  // and where threads may be used; without them batches are read and
  // formatted in place.
  bool threads_wanted = false;
  std::unique_ptr<BatchWorker> reader{};
  std::unique_ptr<BatchWorker> formatter{};
};

// From here on full batches are read and formatted on threads of their
// own, once the first batch fills and where the system gives threads. Only the writer's own functions may then
// touch its shift, its document and its point lines' context, and anything
// else written to the output or beside it (a warning on standard error)
// must come after write_waiting_points.
void format_in_background(GpxWriter& writer);

// Waits until the threads are done with the point lines' context, whose
// owner is about to go, on any road out (a failure mid-file among them).
void let_go_of_point_lines(GpxWriter& writer);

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

// A point as its line of track text, read by the writer's point_lines.
void add_point_line(GpxWriter& writer, std::string_view line, std::uint64_t line_number,
                    std::int64_t seconds_since_1970, bool segment_start);

// Writes the waiting points and closes the track if one is open.
void end_track(GpxWriter& writer);

// Closes whatever is open, so that the document is whole; nothing before start_document.
void end_document(GpxWriter& writer);

}  // namespace gpx
