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

#include "document_writer.h"

namespace page_map {

// Of a run's points the map keeps every one, then every second, fourth …,
// so that it keeps no more than about this many at any time.
inline constexpr std::uint64_t points_at_most = 20000;

extern const documents::DocumentWriter map_writer;

// Every track point of the file, for tagging photos: a segment's start, and
// each point with its time, as the GPX writes them.
//   s                        a segment begins
//   p LAT LON TIME           a point (UTC)
extern const documents::DocumentWriter points_writer;

}  // namespace page_map
