// Degrees from the notations that write minutes and seconds as digits of
// one decimal number: track text's DM (35.4087407 is 35 deg 40.87407 min)
// and DMS (35.4052440 is 35 deg 40 min 52.440 s), PCX5's (3540.87407,
// 354052.440). Each reader splits its notation; the sum is one function.
#pragma once

#include <cmath>

namespace track {

// A whole minute that the nearest double puts just below itself (35.3 is
// 35.29999...) is read as that minute; far below any fraction of a second.
inline constexpr double whole_minute_guard = 1e-9;

// The degrees of a magnitude given in whole degrees, minutes and seconds.
inline double sexagesimal_degrees(double whole_degrees, double minutes, double seconds) {
  return whole_degrees + minutes / 60 + seconds / 3600;
}

// A magnitude in track text's DM or DMS notation as degrees (mode_dms
// splits the minutes from the seconds at their second decimal).
inline double degrees_from_track_notation(double magnitude, bool with_seconds) {
  const double whole_degrees = std::floor(magnitude);
  const double minutes = (magnitude - whole_degrees) * 100;
  if (!with_seconds) return sexagesimal_degrees(whole_degrees, minutes, 0);
  const double whole_minutes = std::floor(minutes + whole_minute_guard);
  return sexagesimal_degrees(whole_degrees, whole_minutes, (minutes - whole_minutes) * 100);
}

}  // namespace track
