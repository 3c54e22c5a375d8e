// A document writer: the text that one output format makes of what the
// pipeline hands it, in order (the document's start, its waypoints, its
// routes with their points, each track's start with its name, its segments
// and points, its end, the document's end).
// GPX is the first; KML, GeoJSON and CSV plug in beside it as writers of
// their own, each a DocumentWriter with its functions and a WriterRooms
// with its bounds, which document_pipeline.h adds to its largest_rooms.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

#include "fixed_writing.h"
#include "jst_shift.h"

namespace gpx {

inline constexpr std::string_view line_end = "\r\n";

// Lines into a batch's text, which its capacity holds by construction: the
// pipeline sizes it from the bounds of the writers it may be given.
struct BatchText {
  char* data;
  std::size_t length;

  char* line_space() { return data + length; }
  void end_line(char* end) { length = static_cast<std::size_t>(track::put_text(end, line_end) - data); }
  void put_line(std::string_view line) { end_line(track::put_text(line_space(), line)); }
  void put_element_line(std::string_view open, std::string_view text, std::string_view close) {
    end_line(track::put_text(track::put_text(track::put_text(line_space(), open), text), close));
  }
};

// A point's height is written with as many decimals as its text had, or not at all.
inline constexpr int no_elevation = -1;

// A waypoint's time where its record gave none; a track point always has one.
inline constexpr std::int64_t no_time = std::numeric_limits<std::int64_t>::min();

// The fraction of a point's second as its text wrote it (".812": 812 in 3
// digits), kept to at most max_fraction_digits; none where digits is 0.
inline constexpr std::size_t max_fraction_digits = 9;
struct SecondFraction {
  std::uint32_t value = 0;
  std::uint8_t digits = 0;
};

// A run of a batch's points as a writer gets them, one after the other in
// one track: on WGS 84, with each coordinate's value in 1e-8 degree where
// the datum shift knew it (datum::no_eight_decimal_units otherwise). A
// point that starts a segment breaks it, but the first of a run that opens
// its track. The writer's loop over a run is its own, so that a point costs
// no call through the writer's table.
struct PointRun {
  const double* latitudes;
  const double* longitudes;
  const std::int64_t* latitude_units;
  const std::int64_t* longitude_units;
  const std::int64_t* seconds_since_1970;  // UTC
  const SecondFraction* second_fractions;
  const bool* segment_starts;
  const double* elevations;       // metres
  const int* elevation_decimals;  // no_elevation where there is none
  std::size_t begin;
  std::size_t end;
  bool opens_track;
};

// A track's name and description as XML text (escaped UTF-8).
struct TrackTexts {
  std::string_view name;
  std::string_view description;
  bool described;  // a drive log's block has a description, a file's name none
};

// What a named point is: one of the document's waypoints, or a point of the open route.
enum class PointRole : std::uint8_t { waypoint, route_point };

// A waypoint's, route point's or route's name and comment as XML text; an
// empty text is left out.
struct PointTexts {
  std::string_view name;
  std::string_view comment;
};

struct DocumentWriter {
  void (*start_document)(BatchText& text);
  // The point at the run's begin, alone, named.
  void (*put_named_point)(BatchText& text, const PointRun& run, PointRole role, const PointTexts& texts,
                          track::DateMemo& dates);
  void (*start_route)(BatchText& text, const PointTexts& texts);
  void (*end_route)(BatchText& text);
  void (*start_track)(BatchText& text, const TrackTexts& texts);
  // The run's points, with the segments' breaks between them.
  void (*put_points)(BatchText& text, const PointRun& run, track::DateMemo& dates);
  void (*end_track)(BatchText& text);
  void (*end_document)(BatchText& text);
};

// The most text each step of a writer writes, CR LF ends included; the
// pipeline's batches hold the largest of every writer's.
struct WriterRooms {
  std::size_t document_start;
  std::size_t named_point;
  std::size_t route_start;
  std::size_t route_end;
  std::size_t track_start;
  std::size_t segment_break;
  std::size_t point;
  std::size_t track_end;
  std::size_t document_end;
};

}  // namespace gpx
