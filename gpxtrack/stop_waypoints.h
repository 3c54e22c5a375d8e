// Stops as waypoints: a file's stops, found in a pass over the file
// before its document is written (GPX puts its waypoints before its
// tracks), each a waypoint at the stop's place and arrival, named by its
// times in Japan Standard Time and its length: "Stop 09:37–10:12, 35 min".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "document_writer.h"
#include "stop_finder.h"

namespace gpxtrack {

// "Stop ", a time, the en dash (U+2013 in UTF-8), a time, ", ", the minutes and " min".
inline constexpr std::string_view stop_name_start = "Stop ";
inline constexpr std::string_view clock_shape = "hh:mm";
inline constexpr std::string_view en_dash = "\xE2\x80\x93";
inline constexpr std::string_view minutes_joint = ", ";
inline constexpr std::string_view minutes_end = " min";
inline constexpr std::size_t minutes_digits = 20;
inline constexpr std::size_t stop_name_room = stop_name_start.size() + 2 * clock_shape.size() + en_dash.size() +
                                              minutes_joint.size() + minutes_digits + minutes_end.size();

struct StopWaypoint {
  double latitude = 0;  // a drive log's on its datum, Tokyo, as its records; a text file's on WGS 84
  double longitude = 0;
  std::int64_t arrival = 0;  // seconds since 1970, UTC
  std::array<char, stop_name_room> name_bytes{};
  std::size_t name_length = 0;
  std::string_view name() const { return {name_bytes.data(), name_length}; }
};

// The stop's name from its arrival and departure (seconds since 1970, UTC).
StopWaypoint stop_waypoint(const stops::Stop& stop);

// The stops of the drive log at `path`, read as the conversion reads it,
// silently; none where the file fails (the conversion then says why).
std::vector<StopWaypoint> find_stop_waypoints(const char* path, const stops::StopSettings& settings);

// A text file's stops are found by its own reading, into a writer that
// feeds each track's points, as the documents write them on WGS 84, to one
// finder for the file (its tracks and segments breaks, as a drive log's
// blocks are), and keeps what it finds.
struct StopCollecting {
  stops::StopFinder finder{};
  bool track_opens = true;
  std::vector<StopWaypoint> found{};
};
documents::DocumentWriter stop_collecting_writer(StopCollecting& collecting);

// The end of the file: the stop still open, if it is one, among those found.
std::vector<StopWaypoint> collected_stops(StopCollecting& collecting);

}  // namespace gpxtrack
