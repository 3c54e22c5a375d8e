// The one rule for a lone wild point of a track: a fix that no car could have
// reached from the point before it nor left for the point after it, while
// those two agree with each other (a spike in place or in time). A real jump,
// after which the track goes on from the new place or time, is no spike.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

namespace track {

struct TimedPlace {
  double latitude;       // degrees
  double longitude;      // degrees
  std::int64_t seconds;  // from any one origin
};

// No car, and no train a navigation unit rides on, reaches 1000 km/h; at a
// fix every 1-3 s a receiver's error of up to 100 m or so between two fixes
// still reads below it, added to any real speed, so only a wrong fix exceeds it.
inline constexpr double wild_speed_km_per_hour = 1000.0;
inline constexpr double wild_speed_metres_per_second = wild_speed_km_per_hour * 1000.0 / 3600.0;
// A step more than an hour forward is implausible: a real stop of any length
// is followed by ordinary steps, so it is never dropped (a spike needs both
// its steps implausible), while one record's clock gone wrong by more is; the
// span only has to let a spike's two neighbours, across a stop, agree.
inline constexpr std::int64_t longest_step_seconds = 3600;
// Times are whole seconds: two fixes stamped alike may lie up to a second apart.
inline constexpr std::int64_t shortest_step_seconds = 1;
// The mean radius of the Earth (IUGG): the distance is the equirectangular
// one on that sphere, within about a percent of the geodesic over a few
// hundred kilometres, which the limit's distance from real speeds allows.
inline constexpr double earth_radius_metres = 6371008.8;

namespace detail {
inline constexpr double radians_per_degree = std::numbers::pi / 180.0;
inline constexpr double degrees_around = 360.0;
// How far the limit reaches in a second, in degrees of a great circle: the
// step is measured in degrees, so that the usual one takes no division.
inline constexpr double reach_degrees_per_second =
    wild_speed_metres_per_second / earth_radius_metres / radians_per_degree;
// The step measured along its parallel, for one whose degrees east reach too far.
bool within_reach_on_parallel(double north, double east, double mean_latitude, double reach);
}  // namespace detail

// Whether a car could have gone from `from` to `to`: time does not go back,
// goes forward by no more than longest_step_seconds, and the speed is below
// wild_speed_metres_per_second (equal times counted as shortest_step_seconds apart).
// Inline, for the drive-log walk asks it of every record.
inline bool plausible_step(const TimedPlace& from, const TimedPlace& to) {
  const std::int64_t elapsed = to.seconds - from.seconds;
  if (elapsed < 0 || elapsed > longest_step_seconds) return false;
  const double reach = detail::reach_degrees_per_second * static_cast<double>(std::max(elapsed, shortest_step_seconds));
  const double north = to.latitude - from.latitude;
  double east = std::fabs(to.longitude - from.longitude);
  east = std::min(east, detail::degrees_around - east);  // the short way round
  // The east step before its cosine is the longer: within reach so, within reach.
  if (north * north + east * east <= reach * reach) return true;
  return detail::within_reach_on_parallel(north, east, (to.latitude + from.latitude) / 2.0, reach);
}

// Whether `point` is a lone wild point between its neighbours: implausible
// from `before` and to `after`, while `before` to `after` is plausible. With
// a neighbour missing (the first or last point, or one that is no witness)
// nothing tells a spike from a jump, and the point is kept.
bool lone_wild_point(const std::optional<TimedPlace>& before, const TimedPlace& point,
                     const std::optional<TimedPlace>& after);

}  // namespace track
