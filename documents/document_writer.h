// A document writer: the text that one output format makes of what the
// pipeline hands it, in order (the document's start, its waypoints, its
// routes with their points, each track's start with its name, its segments
// and points, its end, the document's end).
// GPX, KML, GeoJSON, CSV and the trip summary are writers of their own
// (the page's map and points too), each a record of its state and a
// DocumentWriter with its functions, a context pointing at that record and
// a WriterRooms with the bounds of what its steps write, which
// document_pipeline.h sizes its batches by.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "block_text.h"
#include "fixed_writing.h"
#include "geodesic_distance.h"
#include "stamp_shapes.h"

namespace documents {

inline constexpr std::string_view line_end = "\r\n";

// Where something other than a batch's text goes out among it, in the
// order the formatting met them: everything held so far on one of the two
// roads (a splice), a message, a dropped point's news, or the news of a
// point whose time runs back (the trip summary's). `index` is the held
// text's length for a splice, the event's index for a message, the point's
// for the others.
enum class OutletKind : std::uint8_t { splice, splice_second, message, dropped_point, time_back };
struct Outlet {
  std::size_t text_offset;
  OutletKind kind;
  std::size_t index;
  bool keeps_heights = true;  // a splice's: see height_mark
};

// Held text may carry a point's height between two height_mark bytes: a
// geometry takes one dimensionality, which is known only once its last
// point is, so its splice keeps every marked height (the marks dropped) or
// none. No text a writer holds has the byte otherwise (a unit separator).
inline constexpr char height_mark = '\x1f';
inline constexpr std::size_t height_marks_size = 2;

// The room of a write: the sizes of its pieces (its literal texts, and its
// fields at their longest) together, and its line end where it ends a line.
constexpr std::size_t room_of(std::initializer_list<std::size_t> pieces) {
  std::size_t room = 0;
  for (const std::size_t piece : pieces) room += piece;
  return room;
}
constexpr std::size_t line_room(std::initializer_list<std::size_t> pieces) { return room_of(pieces) + line_end.size(); }

// The digits of a counter at its largest.
inline constexpr std::size_t counter_room = std::numeric_limits<std::uint64_t>::digits10 + 1;

// A checked build (the check and sanitize presets define
// DRIVELOG_CHECKED_ROOMS) stops at the first write that takes more than the
// room it asked for, asks for more than its batch has left, or adds an
// outlet the batch has no place for: a room counted short is found where
// it is, not as the bytes it overwrote behind the batch's text.
#ifdef DRIVELOG_CHECKED_ROOMS
inline constexpr bool checked_rooms = true;
#else
inline constexpr bool checked_rooms = false;
#endif
[[noreturn]] inline void room_overrun(const char* what) {
  std::fputs(what, stderr);
  std::abort();
}
inline void check_room(bool holds, const char* what) {
  if (checked_rooms && !holds) room_overrun(what);
}

// Lines into a batch's text, which its capacity holds by construction: the
// pipeline sizes it from the bounds of the writers it may be given, and
// every write asks for its room.
// Beside it, held text: what a writer can write only once it knows more
// than the points so far tell (KML's coordinates, which go behind the time
// span of their segment; GeoJSON's times, behind a track's coordinates).
// Held text goes out where the writer splices it in, whatever batches it
// spans: the pipeline keeps it, in a temporary file where it grows large.
// There are two roads of it, spliced apart, for a writer that writes two
// texts of the same points behind them (KML's gx:Track and its line).
struct BatchText {
  // One road: its bytes, how many are written, how many it holds, and (in a
  // checked build) where the write that asked for room must end.
  struct Road {
    char* data = nullptr;
    std::size_t length = 0;
    std::size_t capacity = 0;
    const char* room_end = nullptr;
    char* space(std::size_t room) {
      if constexpr (checked_rooms) {
        check_room(room <= capacity - length, "documents: a write asks for more room than its batch has left\n");
        room_end = data + length + room;
      }
      return data + length;
    }
    void end(char* end) {
      check_room(end <= room_end, "documents: a write took more than the room it asked for\n");
      length = static_cast<std::size_t>(end - data);
    }
  };
  Road text;
  Road held;
  Road second_held;
  Outlet* outlets = nullptr;
  std::size_t outlet_count = 0;
  std::size_t outlet_capacity = 0;

  char* line_space(std::size_t room) { return text.space(room); }
  void end_line(char* end) { text.end(track::put_text(end, line_end)); }
  void put_line(std::string_view line) { end_line(track::put_text(line_space(line_room({line.size()})), line)); }
  void put_element_line(std::string_view open, std::string_view value, std::string_view close) {
    char* const out = line_space(line_room({open.size(), value.size(), close.size()}));
    end_line(track::put_text(track::put_text(track::put_text(out, open), value), close));
  }
  char* held_space(std::size_t room) { return held.space(room); }
  void end_held_line(char* end) { held.end(track::put_text(end, line_end)); }
  char* second_held_space(std::size_t room) { return second_held.space(room); }
  void end_second_held_line(char* end) { second_held.end(track::put_text(end, line_end)); }
  // Everything held so far on the road goes out here, with its marked heights or without, and nothing stays held.
  void splice_held(bool keeps_heights = true) { add_outlet(OutletKind::splice, held.length, keeps_heights); }
  void splice_second_held(bool keeps_heights = true) {
    add_outlet(OutletKind::splice_second, second_held.length, keeps_heights);
  }
  void add_outlet(OutletKind kind, std::size_t index, bool keeps_heights = true) {
    check_room(outlet_count < outlet_capacity, "documents: an outlet more than its batch holds\n");
    outlets[outlet_count++] = Outlet{text.length, kind, index, keeps_heights};
  }
};

// A point's height is written with as many decimals as its text had, or not at all.
inline constexpr int no_elevation = -1;

// Heights have at most max_elevation_digits whole digits and max_elevation_decimals decimals.
inline constexpr int max_elevation_digits = 9;
inline constexpr int max_elevation_decimals = 3;
// Its sign, its digits, the point and its decimals.
inline constexpr std::string_view minus_sign = "-";
inline constexpr std::string_view decimal_point = ".";
inline constexpr std::size_t elevation_text_capacity =
    room_of({minus_sign.size(), max_elevation_digits, decimal_point.size(), max_elevation_decimals});

// A coordinate's text: "%.8f" of any double, a sign, 309 whole digits, the
// point and the decimals (a coordinate that no datum shift knew may be
// anything its input said).
inline constexpr int coordinate_decimals = 8;
// The longest fixed-point text of a double with so many decimals (see track::fixed_text_capacity).
constexpr std::size_t fixed_text_room(int decimals) {
  return track::fixed_text_capacity - static_cast<std::size_t>(track::max_fixed_precision - decimals);
}
inline constexpr std::size_t coordinate_text_capacity = fixed_text_room(coordinate_decimals);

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
  // Where the pipeline measured the batch's steps ahead (for a writer that
  // measures_steps, on threads of their own): step_metres[i], for a point i
  // after the run's begin, is the geodesic from point i - 1 to point i, as
  // the writer would measure it; nullptr where the writer measures them itself.
  const double* step_metres = nullptr;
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

// A time and the fraction of its second where the text had one: ".812".
inline constexpr std::string_view fraction_point = decimal_point;
inline constexpr std::size_t utc_time_length =
    track::utc_time_shape.size() + fraction_point.size() + max_fraction_digits;

// A time as a writer keeps it: seconds since 1970 in UTC and the fraction as written.
struct PointTime {
  std::int64_t seconds_since_1970 = 0;
  SecondFraction fraction{};
};

// A point as a writer keeps it past its run (see PointRun).
struct KeptPoint {
  double latitude = 0;
  double longitude = 0;
  std::int64_t latitude_units = 0;
  std::int64_t longitude_units = 0;
  double elevation = 0;
  int elevation_decimals = no_elevation;
  PointTime time{};
  bool has_height() const { return elevation_decimals != no_elevation; }
};
inline KeptPoint kept_point(const PointRun& run, std::size_t i) {
  return KeptPoint{.latitude = run.latitudes[i],
                   .longitude = run.longitudes[i],
                   .latitude_units = run.latitude_units[i],
                   .longitude_units = run.longitude_units[i],
                   .elevation = run.elevations[i],
                   .elevation_decimals = run.elevation_decimals[i],
                   .time = PointTime{run.seconds_since_1970[i], run.second_fractions[i]}};
}

// The most bytes a text that a writer keeps takes: a name or comment in its
// own escaping, which takes at most longest_escape bytes for a byte of the
// text it comes from, as XML does, and a pair of quotes around it and the
// mark that keeps a name that starts like a formula text (CSV's).
inline constexpr std::size_t field_quotes_size = 2;
inline constexpr std::size_t text_mark_size = 1;
inline constexpr std::size_t kept_text_capacity = track::xml_text_capacity + field_quotes_size + text_mark_size;

// A name or comment as a writer keeps it between its steps, in its own escaping.
struct KeptText {
  std::array<char, kept_text_capacity> bytes{};
  std::size_t length = 0;
  std::string_view view() const { return {bytes.data(), length}; }
  // The text as `put` writes it (put_csv_field, put_json_characters, track::put_text).
  void keep(char* (*put)(char* out, std::string_view text), std::string_view text) {
    length = static_cast<std::size_t>(put(bytes.data(), text) - bytes.data());
  }
};

// The document's own texts: the name of its input as XML text (a file's name, "-" for standard input).
struct DocumentTexts {
  std::string_view name;
};

// Steps for a writer that writes nothing there: the tables (CSV, the trip
// summary) have no rows for waypoints and routes, and nothing to close.
inline void write_no_named_point(void* /*context*/, BatchText& /*text*/, const PointRun& /*run*/, PointRole /*role*/,
                                 const PointTexts& /*texts*/) {}
inline void write_no_route_start(void* /*context*/, BatchText& /*text*/, const PointTexts& /*texts*/) {}
inline void write_nothing(void* /*context*/, BatchText& /*text*/) {}
// A writer that measures nothing takes no geodesic.
inline void measure_nothing(void* /*context*/, datum::Geodesic /*geodesic*/) {}

// The most text each step of a writer writes, CR LF ends included; the
// pipeline's batches hold as much as their writer's steps may write.
struct WriterRooms {
  std::size_t document_start;  // with its name, as long as a track's
  std::size_t named_point;
  std::size_t route_start;
  std::size_t route_end;
  std::size_t track_start;
  std::size_t segment_break;
  std::size_t point;
  std::size_t track_end;
  std::size_t document_end;
  // What it holds for a point (a track's or route's), and at most for a
  // named point, on the first road; and for a point on the second.
  std::size_t held_point = 0;
  std::size_t held_named_point = 0;
  std::size_t second_held_point = 0;
};

// A writer's steps and the state they keep of the document, its own
// record, which the context points at: whoever makes the writer for a run
// (gpxtrack for the file's document, the page for its map) makes its state
// too, and it outlives the pipeline that calls the steps.
struct DocumentWriter {
  void* context;
  void (*start_document)(void* context, BatchText& text, const DocumentTexts& texts);
  // The point at the run's begin, alone, named.
  void (*put_named_point)(void* context, BatchText& text, const PointRun& run, PointRole role, const PointTexts& texts);
  void (*start_route)(void* context, BatchText& text, const PointTexts& texts);
  void (*end_route)(void* context, BatchText& text);
  void (*start_track)(void* context, BatchText& text, const TrackTexts& texts);
  // The run's points, with the segments' breaks between them.
  void (*put_points)(void* context, BatchText& text, const PointRun& run);
  void (*end_track)(void* context, BatchText& text);
  void (*end_document)(void* context, BatchText& text);
  // The geodesic it measures with (the trip summary's), before the document starts.
  void (*measure_with)(void* context, datum::Geodesic geodesic) = measure_nothing;
  // Whether it measures the geodesic of each step between its points (the
  // trip summary does): the pipeline then measures them ahead of it.
  bool measures_steps = false;
  // Whether a text file's parts, each run on its own (gpxtrack's text
  // parts), may each write this writer's document of its own lines: its
  // reader joins the parts' documents into the whole's (the page's map,
  // whose parts say where a track or route goes on from the part before).
  // Any other writer's document comes whole from the first part.
  bool joins_at_lines = false;
  // The bounds of its steps' text, which the pipeline sizes its batches by.
  WriterRooms rooms;
};

}  // namespace documents
