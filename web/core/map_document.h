// The page's map of a file, written by the core's own reading as any
// document is: its tracks, segments and some of their points, its waypoints
// and routes, a line each, for the worker to draw from. A text of a few
// lines a track instead of the GPX, which the worker would read through for
// every point.
//   t NAME / d DESCRIPTION   a track begins (texts as XML text)
//   s                        a segment begins
//   p LAT LON TIME           a point the map keeps, with its time (UTC)
//   h                        from here on every second point is kept: thin those kept so far
//   e POINTS FIRST LAST      the track's end: its points and its first and last times (UTC)
//   w LAT LON / q LAT LON    a waypoint, a route's point
//   n NAME / c COMMENT       the texts of the waypoint or route point, or the route, before them
//   r / x                    a route begins, ends
// A text file's part (gpxtrack's text parts; see map_parts.h) writes the map
// of its own lines, which its reader joins to the parts' before it:
//   k                        the track open at the part before's end goes on, and so does
//                            its segment, unless an 's' comes before the track's next point
//   o                        the route open at the part before's end goes on
// and its 'e' lines count the points of the part's own lines: a part whose
// track stays open at its end writes the track's 'e' there too (end_part),
// and the reader adds each track's counts and keeps its first and last times.
#pragma once

#include <cstdint>

#include "document_writer.h"
#include "jst_shift.h"
#include "text_output.h"

namespace page_map {

// Of a run's points the map keeps every one, then every second, fourth …,
// so that it keeps no more than about this many at any time.
inline constexpr std::uint64_t points_at_most = 20000;

// What the map's writer keeps between its steps: the dates it has written,
// the open track's points and their first and last times, and of the
// document's points, one each stride it keeps, how many it has seen and kept,
// and at most how many it keeps (a part of a text file keeps its share).
// Whether this document opened the track or route that is open, or goes on
// with it from the part before ('k', 'o'), or neither yet.
struct MapState {
  track::DateMemo dates{};
  std::uint64_t points = 0;
  documents::PointTime first{};
  documents::PointTime last{};
  std::uint64_t stride = 1;
  std::uint64_t seen = 0;
  std::uint64_t kept = 0;
  std::uint64_t most_kept = points_at_most;
  bool track_open = false;
  bool track_goes_on = false;
  bool route_open = false;
};

// The map's writer of a run, keeping its state in `state`.
documents::DocumentWriter map_writer(MapState& state);

// A text file's part whose track stays open at its end: the track's 'e'
// line of the part's own points, where it has any, to `out`.
void end_part(MapState& state, track::TextOutput& out);

// Every track point of the file, for tagging photos: a segment's start, and
// each point with its time, as the GPX writes them.
//   s                        a segment begins
//   p LAT LON TIME           a point (UTC)
// What it keeps between its steps: the dates it has written and the open track's points.
struct PointsState {
  track::DateMemo dates{};
  std::uint64_t points = 0;
};
documents::DocumentWriter points_writer(PointsState& state);

}  // namespace page_map
