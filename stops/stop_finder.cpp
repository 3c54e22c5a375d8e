// The stop finder. A stay is the longest run of fixes up to the newest that
// fits in a box of twice the radius across (then every fix lies within the
// radius of the box's centre); once it has lasted the stop's length from
// where the vehicle came to stay, its start holds and it grows until a fix
// falls outside, and it is a stop if it lasted the length from arrival to
// departure. The box never takes in a fix farther than the radius from its
// centre, but may refuse a cloud that a circle of the radius holds, by up
// to a factor of the square root of two at its corners.
//
// The run of fixes that fits also holds the way in and the way out, up to
// twice the radius of road: at 40 km/h some eighteen seconds each side, the error
// of the anchor-point method. Where the vehicle stayed is told by the
// steps: the way in is a run of steps faster than a parked receiver's fixes
// wander, the arrival the fix that ends it; the departure is the fix where
// the run of the way out begins.
#include "stop_finder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace stops {

namespace {

// A step faster than this is driving: a car parking moves faster, the error
// of a parked receiver under an open sky wanders slower.
constexpr double moving_metres_per_second = 2.5;

// WGS 84: the semi-major axis and the flattening.
constexpr double semi_major_metres = 6378137.0;
constexpr double flattening = 1 / 298.257223563;
constexpr double eccentricity_squared = flattening * (2 - flattening);
constexpr double radians_per_degree = std::numbers::pi / 180;

const KeptFix& kept(const FinderState& state, std::uint64_t n) { return state.window[n % window_fixes]; }

std::uint64_t oldest_held(const FinderState& state) {
  return state.fixes > window_fixes ? state.fixes - window_fixes + 1 : 1;
}

// The seconds a trip table adds up as driving for the step into the fix:
// a step forward within a segment.
double driven_seconds(const KeptFix& fix) {
  return fix.starts == Break::none && fix.step_seconds > 0 ? fix.step_seconds : 0;
}

bool is_pause(const KeptFix& fix, const StopSettings& settings) { return fix.step_seconds >= settings.length_seconds; }

double step_metres_on_plane(const FinderState& state, std::uint64_t n) {
  const KeptFix& from = kept(state, n - 1);
  const KeptFix& to = kept(state, n);
  const PlaneOffset a = offset_on(state.plane, from.latitude, from.longitude);
  const PlaneOffset b = offset_on(state.plane, to.latitude, to.longitude);
  return std::hypot(b.east - a.east, b.north - a.north);
}

// The plane stays where it is while the fixes are within this of its
// centre, where it is still within a centimetre over 200 m: its sines and
// cosines are not worked out afresh for every stay of a drive.
constexpr double plane_reach_metres = 1000;

// The plane, moved to a fix beyond its reach; the fix's offset on it.
PlaneOffset keep_plane_near(FinderState& state, const KeptFix& fix) {
  PlaneOffset at = offset_on(state.plane, fix.latitude, fix.longitude);
  if (state.plane.metres_per_degree_north == 0 || std::abs(at.east) > plane_reach_metres ||
      std::abs(at.north) > plane_reach_metres) {
    state.plane = plane_at(fix.latitude, fix.longitude);
    at = PlaneOffset{};
  }
  return at;
}

// A step that tells of motion: within a segment, forward, no pause.
bool plain_step(const KeptFix& fix, const StopSettings& settings) {
  return fix.starts == Break::none && fix.step_seconds > 0 && !is_pause(fix, settings);
}

bool moving_into(const FinderState& state, std::uint64_t n, const StopSettings& settings) {
  const KeptFix& fix = kept(state, n);
  return plain_step(fix, settings) && step_metres_on_plane(state, n) > moving_metres_per_second * fix.step_seconds;
}

// The end of the way in to a stay of the fixes from..to: the fix behind its
// leading run of driving steps. The way in is no longer than the box's
// diagonal, so that a receiver whose parked fixes jump further than a car
// drives in a second costs the arrival a few seconds at most, never the stop.
std::uint64_t end_of_way_in(const FinderState& state, std::uint64_t from, std::uint64_t to,
                            const StopSettings& settings) {
  double metres = 0;
  std::uint64_t arrival = from;
  while (arrival < to && moving_into(state, arrival + 1, settings)) {
    metres += step_metres_on_plane(state, arrival + 1);
    if (metres > 2 * settings.radius_metres) break;
    ++arrival;
  }
  return arrival;
}

// The start of the way out of a stay that runs to fix `last`: the same from its end.
std::uint64_t start_of_way_out(const FinderState& state, std::uint64_t lowest, std::uint64_t last,
                               const StopSettings& settings) {
  double metres = 0;
  std::uint64_t departure = last;
  while (departure > lowest && moving_into(state, departure, settings)) {
    metres += step_metres_on_plane(state, departure);
    if (metres > 2 * settings.radius_metres) break;
    --departure;
  }
  return departure;
}

bool fits(const FinderState& state, const PlaneOffset& at, const StopSettings& settings) {
  const double east = std::max(state.east_max, at.east) - std::min(state.east_min, at.east);
  const double north = std::max(state.north_max, at.north) - std::min(state.north_min, at.north);
  const double across = 2 * settings.radius_metres;
  return east * east + north * north <= across * across;
}

void add_step_sums(StepSums& sums, const KeptFix& fix, double sign) {
  sums.metres += sign * fix.step_metres;
  sums.seconds += sign * driven_seconds(fix);
}

// Adds fix n to the open stay: its place to the box and the centre, the
// step into it (unless it opens the stay) to the sums.
void take_in(FinderState& state, std::uint64_t n, const StopSettings& settings) {
  const KeptFix& fix = kept(state, n);
  const PlaneOffset at = offset_on(state.plane, fix.latitude, fix.longitude);
  state.east_min = std::min(state.east_min, at.east);
  state.east_max = std::max(state.east_max, at.east);
  state.north_min = std::min(state.north_min, at.north);
  state.north_max = std::max(state.north_max, at.north);
  state.east_sum += at.east;
  state.north_sum += at.north;
  ++state.summed_fixes;
  if (n == state.stay_start) return;
  add_step_sums(state.inside, fix, 1);
  if (fix.starts == Break::file) {
    if (state.file_starts == 0) state.last_before_file_start = kept(state, n - 1).time;
    ++state.file_starts;
  }
  if (state.file_starts == 0) add_step_sums(state.before_file_start, fix, 1);
  if (is_pause(fix, settings)) {
    ++state.pauses;
    if (fix.step_seconds > state.longest_pause.seconds) {
      const KeptFix& before = kept(state, n - 1);
      state.longest_pause =
          Pause{fix.step_seconds, before.latitude,
                before.longitude, fix.latitude,
                fix.longitude,    plane_metres(before.latitude, before.longitude, fix.latitude, fix.longitude)};
    }
  }
}

// Takes fix n out of the centre, and the step into it out of the sums: a
// step of the way out, which lies behind every pause and file start.
void take_out_of_centre(FinderState& state, std::uint64_t n) {
  const KeptFix& fix = kept(state, n);
  const PlaneOffset at = offset_on(state.plane, fix.latitude, fix.longitude);
  state.east_sum -= at.east;
  state.north_sum -= at.north;
  --state.summed_fixes;
}
void take_out(FinderState& state, std::uint64_t n) {
  take_out_of_centre(state, n);
  add_step_sums(state.inside, kept(state, n), -1);
  if (state.file_starts == 0) add_step_sums(state.before_file_start, kept(state, n), -1);
}

// Opens a stay of the fixes from..to, all held in the window.
void open_stay(FinderState& state, std::uint64_t from, std::uint64_t to, const StopSettings& settings) {
  const KeptFix& first = kept(state, from);
  state.stay_start = from;
  state.arrival_fix = first;
  state.confirmed = false;
  state.way_in_settled = false;
  const PlaneOffset at = keep_plane_near(state, first);
  state.east_min = state.east_max = at.east;
  state.north_min = state.north_max = at.north;
  state.east_sum = state.north_sum = 0;
  state.summed_fixes = 0;
  state.inside = {};
  state.pauses = 0;
  state.longest_pause = {};
  state.file_starts = 0;
  state.before_file_start = {};
  state.last_before_file_start = {};
  for (std::uint64_t n = from; n <= to; ++n) take_in(state, n, settings);
}

// Opens the longest stay up to fix n that fits, as far back as the window
// and the last stop allow.
void open_stay_back_from(FinderState& state, std::uint64_t n, const StopSettings& settings) {
  const std::uint64_t lowest = std::max(state.first_open, oldest_held(state));
  const PlaneOffset at = keep_plane_near(state, kept(state, n));
  state.east_min = state.east_max = at.east;
  state.north_min = state.north_max = at.north;
  std::uint64_t from = n;
  while (from > lowest) {
    const KeptFix& earlier = kept(state, from - 1);
    const PlaneOffset back = offset_on(state.plane, earlier.latitude, earlier.longitude);
    if (!fits(state, back, settings)) break;
    state.east_min = std::min(state.east_min, back.east);
    state.east_max = std::max(state.east_max, back.east);
    state.north_min = std::min(state.north_min, back.north);
    state.north_max = std::max(state.north_max, back.north);
    --from;
  }
  open_stay(state, from, n, settings);
}

// Once the stay up to fix n has lasted the length from where the vehicle
// came to stay, that arrival holds, and the way in leaves the stay. A stay
// about to outgrow the window settles its way in before its first fixes
// leave it.
void try_to_confirm(FinderState& state, std::uint64_t n, const StopSettings& settings) {
  if (state.confirmed) return;
  const std::uint64_t from = state.stay_start;
  if (!state.way_in_settled && n - from + 1 >= window_fixes) {
    const std::uint64_t arrival = end_of_way_in(state, from, n, settings);
    if (arrival != from) open_stay(state, arrival, n, settings);
    state.way_in_settled = true;
  }
  if (seconds_between(state.arrival_fix.time, kept(state, n).time) < settings.length_seconds) return;
  if (!state.way_in_settled) {
    const std::uint64_t arrival = end_of_way_in(state, from, n, settings);
    if (seconds_between(kept(state, arrival).time, kept(state, n).time) < settings.length_seconds) return;
    if (arrival != from) open_stay(state, arrival, n, settings);
  }
  state.confirmed = true;
}

Stop stop_of(const FinderState& state, std::uint64_t departure) {
  const KeptFix& last = kept(state, departure);
  Stop stop;
  stop.arrival = state.arrival_fix.time;
  stop.departure = last.time;
  stop.seconds = seconds_between(stop.arrival, stop.departure);
  if (state.summed_fixes > 0) {
    const double fixes = static_cast<double>(state.summed_fixes);
    stop.latitude = state.plane.latitude + state.north_sum / fixes / state.plane.metres_per_degree_north;
    stop.longitude = state.plane.longitude + state.east_sum / fixes / state.plane.metres_per_degree_east;
    if (stop.longitude > 180) stop.longitude -= 360;
    if (stop.longitude <= -180) stop.longitude += 360;
  } else {
    stop.latitude = state.arrival_fix.latitude;
    stop.longitude = state.arrival_fix.longitude;
  }
  stop.fixes = departure - state.stay_start + 1;
  // Sums that lost their way out by subtraction may end a rounding below nought.
  const auto settled = [](StepSums sums) { return StepSums{std::max(0.0, sums.metres), std::max(0.0, sums.seconds)}; };
  stop.inside = settled(state.inside);
  stop.pauses = state.pauses;
  stop.longest_pause = state.longest_pause;
  stop.file_starts = state.file_starts;
  stop.before_file_start = state.file_starts > 0 ? settled(state.before_file_start) : stop.inside;
  stop.last_before_file_start = state.file_starts > 0 ? state.last_before_file_start : stop.departure;
  return stop;
}

// The open stay up to fix `last` as a stop, if it is one: its departure is
// where the way out begins. The next stay begins behind it.
std::optional<Stop> close_stay(FinderState& state, std::uint64_t last, const StopSettings& settings) {
  if (!state.confirmed) return std::nullopt;
  const std::uint64_t lowest = std::max(state.stay_start, oldest_held(state));
  const std::uint64_t departure = start_of_way_out(state, lowest, last, settings);
  if (seconds_between(state.arrival_fix.time, kept(state, departure).time) < settings.length_seconds) {
    return std::nullopt;
  }
  for (std::uint64_t n = departure + 1; n <= last; ++n) take_out(state, n);
  if (departure > state.stay_start && is_pause(kept(state, departure), settings)) {
    take_out_of_centre(state, departure);
  }
  state.first_open = departure + 1;
  return stop_of(state, departure);
}

// The open stay and the pause into fix n, where the record resumed outside
// it: a stop from the arrival to n.
Stop pause_stop(FinderState& state, std::uint64_t n, const StopSettings& settings) {
  if (!state.confirmed && !state.way_in_settled) {
    const std::uint64_t arrival = end_of_way_in(state, state.stay_start, n - 1, settings);
    if (arrival != state.stay_start) open_stay(state, arrival, n - 1, settings);
  }
  take_in(state, n, settings);
  take_out_of_centre(state, n);
  return stop_of(state, n);
}

}  // namespace

bool valid_settings(const StopSettings& settings) {
  return std::isfinite(settings.length_seconds) && settings.length_seconds > 0 &&
         std::isfinite(settings.radius_metres) && settings.radius_metres > 0;
}

double seconds_between(const FixTime& earlier, const FixTime& later) {
  const auto fraction = [](const FixTime& time) {
    double scale = 1;
    for (std::uint8_t d = 0; d < time.fraction_digits; ++d) scale *= 10;
    return time.fraction_value / scale;
  };
  return static_cast<double>(later.seconds_since_1970 - earlier.seconds_since_1970) +
         (fraction(later) - fraction(earlier));
}

LocalPlane plane_at(double latitude, double longitude) {
  const double sine = std::sin(latitude * radians_per_degree);
  const double w = std::sqrt(1 - eccentricity_squared * sine * sine);
  const double meridian = semi_major_metres * (1 - eccentricity_squared) / (w * w * w);
  const double prime_vertical = semi_major_metres / w;
  return LocalPlane{latitude, longitude, meridian * radians_per_degree,
                    prime_vertical * std::cos(latitude * radians_per_degree) * radians_per_degree};
}

PlaneOffset offset_on(const LocalPlane& plane, double latitude, double longitude) {
  double degrees_east = longitude - plane.longitude;
  if (degrees_east > 180) degrees_east -= 360;
  if (degrees_east < -180) degrees_east += 360;
  return PlaneOffset{degrees_east * plane.metres_per_degree_east,
                     (latitude - plane.latitude) * plane.metres_per_degree_north};
}

double plane_metres(double latitude1, double longitude1, double latitude2, double longitude2) {
  const LocalPlane plane = plane_at((latitude1 + latitude2) / 2, longitude1);
  const PlaneOffset a = offset_on(plane, latitude1, longitude1);
  const PlaneOffset b = offset_on(plane, latitude2, longitude2);
  return std::hypot(b.east - a.east, b.north - a.north);
}

std::optional<Stop> add_fix(StopFinder& finder, const Fix& fix) {
  FinderState& state = finder.state;
  const StopSettings& settings = finder.settings;
  const double step_seconds = state.fixes > 0 ? seconds_between(kept(state, state.fixes).time, fix.time) : 0;
  const std::uint64_t n = ++state.fixes;
  state.window[n % window_fixes] =
      KeptFix{fix.latitude, fix.longitude, fix.time, step_seconds, fix.step_metres, fix.starts};
  if (n == 1 || step_seconds < 0) {
    std::optional<Stop> stop = n > 1 ? close_stay(state, n - 1, settings) : std::nullopt;
    state.first_open = n;
    open_stay(state, n, n, settings);
    return stop;
  }
  const PlaneOffset at = offset_on(state.plane, fix.latitude, fix.longitude);
  if (fits(state, at, settings)) {
    take_in(state, n, settings);
    try_to_confirm(state, n, settings);
    return std::nullopt;
  }
  if (is_pause(kept(state, n), settings)) {
    const Stop stop = pause_stop(state, n, settings);
    state.first_open = n;
    open_stay(state, n, n, settings);
    return stop;
  }
  std::optional<Stop> stop = close_stay(state, n - 1, settings);
  // A fix reached driving begins the next stay, for the vehicle stayed
  // nowhere behind it; one reached slowly may lie in a stay that the way
  // in made too wide, which began behind it.
  if (moving_into(state, n, settings)) {
    open_stay(state, n, n, settings);
  } else {
    open_stay_back_from(state, n, settings);
  }
  try_to_confirm(state, n, settings);
  return stop;
}

std::optional<Stop> finish(StopFinder& finder) {
  FinderState& state = finder.state;
  std::optional<Stop> stop = state.fixes > 0 ? close_stay(state, state.fixes, finder.settings) : std::nullopt;
  state.fixes = 0;
  state.first_open = 1;
  state.stay_start = 0;
  state.confirmed = false;
  return stop;
}

}  // namespace stops
