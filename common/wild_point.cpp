#include "wild_point.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace track {

namespace {

constexpr double radians_per_degree = std::numbers::pi / 180.0;
constexpr double degrees_around = 360.0;

}  // namespace

bool plausible_step(const TimedPlace& from, const TimedPlace& to) {
  const std::int64_t elapsed = to.seconds - from.seconds;
  if (elapsed < 0 || elapsed > longest_step_seconds) return false;
  const double reach = wild_speed_metres_per_second * static_cast<double>(std::max(elapsed, shortest_step_seconds)) /
                       earth_radius_metres;
  const double north = (to.latitude - from.latitude) * radians_per_degree;
  double east_degrees = std::fabs(to.longitude - from.longitude);
  east_degrees = std::min(east_degrees, degrees_around - east_degrees);  // the short way round
  const double east = east_degrees * radians_per_degree;
  // The east step before its cosine is the longer: within reach so, within reach (no cosine on the usual step).
  if (north * north + east * east <= reach * reach) return true;
  const double east_on_parallel = east * std::cos((to.latitude + from.latitude) / 2.0 * radians_per_degree);
  return north * north + east_on_parallel * east_on_parallel <= reach * reach;
}

bool lone_wild_point(const std::optional<TimedPlace>& before, const TimedPlace& point,
                     const std::optional<TimedPlace>& after) {
  if (!before || !after) return false;
  return !plausible_step(*before, point) && !plausible_step(point, *after) && plausible_step(*before, *after);
}

}  // namespace track
