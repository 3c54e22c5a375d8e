// The fixed-column reading of track text shared by pcxtrack and unitlist:
// find the Datum line, take the coordinate mode from the first track point
// line, then hand each track point line to the program as a TrackPoint.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "decimal_reading.h"
#include "program_run.h"
#include "text_output.h"

namespace track {

// The coordinates stay text (from their column to the end of the line) so
// that a program that only rewrites them need not turn them into doubles.
// Date and time members count as in a broken-down calendar time, and are
// 64-bit so that a clamped int field minus its base cannot overflow.
struct TrackPoint {
  std::string_view latitude_text;  // in the notation of the coordinate mode
  std::string_view longitude_text;
  std::int64_t month;  // from 0
  std::int64_t day;
  std::int64_t year;  // since 1900
  std::int64_t hour;
  std::int64_t minute;
  std::int64_t second;

  double latitude() const { return read_decimal(latitude_text); }
  double longitude() const { return read_decimal(longitude_text); }
};

inline void no_mode_output(void*, int) {}
inline bool always_go_on(void*) { return true; }

// The program's four steps, in the order they are called, each given the
// context: the program's run record.
struct TrackSteps {
  void* context;
  void (*datum_step)(void* context, std::string_view datum_name);
  void (*mode_step)(void* context, int mode_index) = no_mode_output;
  bool (*line_test)(void* context) = always_go_on;
  void (*point_step)(void* context, const TrackPoint& point, int mode_index);
};

enum class ReadEnd { end_of_input, stopped };

// Reads the run's input to its end or until line_test stops it. Reading
// errors write their message to the run's standard output and end the run.
ReadEnd read_track_text(Streams& streams, const TrackSteps& steps);

// Whether the line's mode field starts with the mode's letters.
bool mode_field_matches(std::string_view line, int mode_index);

// The mode index of a track point line, DMS tried first; no_mode where none matches.
inline constexpr int no_mode = -1;
int mode_of_line(std::string_view line);

// The mode index of the first track point line; an unknown mode ends the
// run with its message on `messages`.
int detect_coordinate_mode(std::string_view line, TextOutput& messages);

// The mode check and the columns of one track point line; a line in another
// mode ends the run with its message on `messages`.
TrackPoint read_track_point(std::string_view line, int mode_index, TextOutput& messages);

// The columns alone, for a reader that checks the mode itself.
TrackPoint read_point_columns(std::string_view line, int mode_index);

}  // namespace track
