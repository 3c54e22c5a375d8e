// The stops of a drive: places where the vehicle stayed, found in one pass
// over its fixes. A stop is where the record pauses (no fix for at least
// the stop's length: the engine off, a night between two daily logs) or
// where the fixes stay within the stop's radius for at least that long
// (parked with the engine on, the receiver's error wandering), or both in
// turn at one place, which is then one stop from its first arrival to its
// last departure. Pure: fixes in, stops out; the caller decides what to
// write. Its sums let a trip table take out what lies inside the stops.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace stops {

// A stop's length and radius: five minutes is longer than the wait at an
// ordinary traffic light or level crossing; 100 m holds a car park and the
// wander of a parked receiver's fixes, some 30 m each way.
inline constexpr double default_length_seconds = 300;
inline constexpr double default_radius_metres = 100;

struct StopSettings {
  double length_seconds = default_length_seconds;
  double radius_metres = default_radius_metres;
};

// Both positive and finite.
bool valid_settings(const StopSettings& settings);

// A time as the document writers keep it: seconds since 1970 in UTC and the
// fraction of the second as written (value / 10^digits; digits 0: none).
struct FixTime {
  std::int64_t seconds_since_1970 = 0;
  std::uint32_t fraction_value = 0;
  std::uint8_t fraction_digits = 0;
};

// later - earlier, in seconds.
double seconds_between(const FixTime& earlier, const FixTime& later);

// What a fix begins besides the step to it: nothing, a segment (a drive
// log's block or segment, a track text's break) or a file of the archive.
enum class Break : std::uint8_t { none, segment, file };

struct Fix {
  double latitude = 0;  // degrees, on the datum the caller measures on
  double longitude = 0;
  FixTime time{};
  Break starts = Break::none;
  // What the trip table counted for the step from the fix before to this
  // one: its geodesic, 0 where it counts none (a segment's first fix).
  double step_metres = 0;
};

// What a trip table counted for the steps inside a stop: their step_metres,
// and the time of those that go forward within a segment (the steps its
// driving time adds up). Taken from the table's sums, they leave the
// distance and the driving time of the moving alone.
struct StepSums {
  double metres = 0;
  double seconds = 0;
};

// The longest pause of the record inside a stop: where the record stopped,
// where it resumed and how far apart (metres on the finder's local plane).
struct Pause {
  double seconds = 0;
  double stopped_latitude = 0;
  double stopped_longitude = 0;
  double resumed_latitude = 0;
  double resumed_longitude = 0;
  double metres = 0;
};

struct Stop {
  FixTime arrival{};    // the fix where the vehicle came to stay, or where the record stopped
  FixTime departure{};  // the last fix before it moved on, or where the record resumed
  double seconds = 0;   // departure - arrival
  // The centre of its fixes from arrival to departure; a departure that
  // ends a pause counts not (it may lie where the vehicle went meanwhile).
  double latitude = 0;
  double longitude = 0;
  std::uint64_t fixes = 0;  // from arrival to departure, both counted
  StepSums inside{};        // the steps from the arrival fix to the departure fix
  std::uint32_t pauses = 0;
  Pause longest_pause{};  // all zero where the record never paused
  // Where it crosses from one file into the next (a night between two daily
  // logs): how many file starts lie inside, the part of `inside` before the
  // first of them and the last fix before it, so that each file's trip can
  // take out its own share.
  std::uint32_t file_starts = 0;
  StepSums before_file_start{};      // all of `inside` where it crosses none
  FixTime last_before_file_start{};  // the departure where it crosses none
};

// A fix as the finder keeps it in its window.
struct KeptFix {
  double latitude = 0;
  double longitude = 0;
  FixTime time{};
  double step_seconds = 0;  // from the fix before; 0 for the first
  double step_metres = 0;
  Break starts = Break::none;
};

// The fixes the finder looks back over: the way in to a stay, while the
// stay is shorter than the window or than the stop's length, and the way
// out. A stay longer than the window is summed, not kept; its way in is
// settled as its first fixes leave the window.
inline constexpr std::size_t window_fixes = 1024;

// East and north metres about a point: the local plane that the radius is
// measured on. Over 200 m it is within a centimetre of the ellipsoid's
// geodesic (the curvatures are WGS 84's at the point; another datum's
// differ by under a ten-thousandth).
struct LocalPlane {
  double latitude = 0;
  double longitude = 0;
  double metres_per_degree_north = 0;
  double metres_per_degree_east = 0;
};
LocalPlane plane_at(double latitude, double longitude);
struct PlaneOffset {
  double east = 0;
  double north = 0;
};
PlaneOffset offset_on(const LocalPlane& plane, double latitude, double longitude);
// Metres between two positions on the plane at their middle: as above over
// a few hundred metres, within a metre of the geodesic over 100 km.
double plane_metres(double latitude1, double longitude1, double latitude2, double longitude2);

// The finder's run: the window, the open stay and its sums. Made by the
// caller (it is large: keep it in the run record, not on a small stack).
struct FinderState {
  std::array<KeptFix, window_fixes> window{};
  std::uint64_t fixes = 0;       // fed so far; fix n (from 1) lies at window[n % window_fixes]
  std::uint64_t first_open = 1;  // the first fix a stay may begin at
  std::uint64_t stay_start = 0;  // the open stay's first fix, 0 when none is open
  bool confirmed = false;        // the stay has lasted the length from its arrival, which now holds
  bool way_in_settled = false;   // its arrival holds, for its first fixes are leaving the window
  KeptFix arrival_fix{};         // the stay's first fix: its arrival once confirmed
  LocalPlane plane{};
  double east_min = 0, east_max = 0, north_min = 0, north_max = 0;
  double east_sum = 0, north_sum = 0;  // over the stay's fixes
  std::uint64_t summed_fixes = 0;
  StepSums inside{};  // the steps into the stay's fixes after its first
  std::uint32_t pauses = 0;
  Pause longest_pause{};
  std::uint32_t file_starts = 0;
  StepSums before_file_start{};
  FixTime last_before_file_start{};
};

struct StopFinder {
  StopSettings settings{};
  FinderState state{};
};

// Takes the next fix, in the order of the record; gives the stop that it
// completes, if any (a fix completes at most one). A fix earlier than the
// one before closes what is open and starts afresh.
std::optional<Stop> add_fix(StopFinder& finder, const Fix& fix);

// The end of the record: gives the stop that was still open, if it is one,
// and leaves the finder as new, with its settings.
std::optional<Stop> finish(StopFinder& finder);

}  // namespace stops
