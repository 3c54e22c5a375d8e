/*
 * Judges a point by its steps to and from its neighbours, and holds the part of the step test that
 * needs a cosine.
 */
#include "wild_point.h"

#include <cmath>

namespace track {

bool detail::within_reach_on_parallel(double north, double east, double mean_latitude, double reach) {
  // Degrees east shrink towards the poles: at latitude 60, 0.02 degrees east counts as 0.01.
  const double east_on_parallel = east * std::cos(mean_latitude * radians_per_degree);
  return north * north + east_on_parallel * east_on_parallel <= reach * reach;
}

bool lone_wild_point(const std::optional<TimedPlace>& before, const TimedPlace& point,
                     const std::optional<TimedPlace>& after) {
  if (!before || !after) return false;
  return !plausible_step(*before, point) && !plausible_step(point, *after) && plausible_step(*before, *after);
}

}  // namespace track
