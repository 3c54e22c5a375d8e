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
#pragma once

#include <cstdint>

#include "document_writer.h"
#include "jst_shift.h"

namespace page_map {

// Of a run's points the map keeps every one, then every second, fourth …,
// so that it keeps no more than about this many at any time.
inline constexpr std::uint64_t points_at_most = 20000;

// What the map's writer keeps between its steps: the dates it has written,
// the open track's points and their first and last times, and of the
// document's points, one each stride it keeps, how many it has seen and kept.
struct MapState {
  track::DateMemo dates{};
  std::uint64_t points = 0;
  documents::PointTime first{};
  documents::PointTime last{};
  std::uint64_t stride = 1;
  std::uint64_t seen = 0;
  std::uint64_t kept = 0;
};

// The map's writer of a run, keeping its state in `state`.
documents::DocumentWriter map_writer(MapState& state);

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
