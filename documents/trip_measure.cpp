/*
 * Turns a run's points into measured points, geodesic steps and exact spans of time, and writes
 * spans as text. Coordinates pass through written_degrees on their way into a MeasuredPoint, and
 * steps are taken between those. Spans stay in whole seconds and nanoseconds, so sums gather no
 * rounding; seconds_of alone leaves integers. span, plus and minus each bring the nanoseconds back
 * into [0, 1e9), which longer and put_duration rely on.
 */
#include "trip_measure.h"

#include "datum_shift.h"
#include "fixed_writing.h"

namespace documents {

namespace {

constexpr double units_per_degree = 1e8;
// The sentinel in units means there are no eight decimals to read back, so the degrees pass
// unchanged; otherwise 3568123456 units give 35.68123456.
double written_degrees(double degrees, std::int64_t units) {
  return units == datum::no_eight_decimal_units ? degrees : static_cast<double>(units) / units_per_degree;
}

// Scales by the digits the fraction lacks: value 25 with 2 digits is .25, so 250000000.
std::int64_t nanoseconds_of(SecondFraction fraction) {
  std::int64_t scale = 1;
  for (std::size_t d = fraction.digits; d < max_fraction_digits; ++d) scale *= 10;
  return static_cast<std::int64_t>(fraction.value) * scale;
}

}  // namespace

MeasuredPoint measured_point(const PointRun& run, std::size_t i) {
  return MeasuredPoint{written_degrees(run.latitudes[i], run.latitude_units[i]),
                       written_degrees(run.longitudes[i], run.longitude_units[i]),
                       PointTime{run.seconds_since_1970[i], run.second_fractions[i]}};
}

double step_metres(const datum::Geodesic& geodesic, const MeasuredPoint& from, const MeasuredPoint& to) {
  return geodesic.metres(geodesic.backend, from.latitude, from.longitude, to.latitude, to.longitude);
}

void measure_steps(const datum::Geodesic& geodesic, const PointRun& run, double* step_metres_out) {
  // An empty run has no first point to read.
  if (run.begin == run.end) return;
  MeasuredPoint from = measured_point(run, run.begin);
  for (std::size_t i = run.begin + 1; i < run.end; ++i) {
    const MeasuredPoint to = measured_point(run, i);
    // A segment's first point leaves its slot unwritten, but still becomes the start of the next
    // step.
    if (!run.segment_starts[i]) step_metres_out[i] = step_metres(geodesic, from, to);
    from = to;
  }
}

Span span(const PointTime& earlier, const PointTime& later) {
  Span s{later.seconds_since_1970 - earlier.seconds_since_1970,
         nanoseconds_of(later.fraction) - nanoseconds_of(earlier.fraction)};
  // Borrows a second: from 10.2 to 12.1 the parts are 2 and -100000000, which become 1 and
  // 900000000. A span back by half a second becomes -1 and 500000000, so the sign of the seconds
  // alone tells runs_back.
  if (s.nanoseconds < 0) {
    s.nanoseconds += nanoseconds_per_second;
    --s.seconds;
  }
  return s;
}

double seconds_of(const Span& s) {
  return static_cast<double>(s.seconds) + static_cast<double>(s.nanoseconds) / nanoseconds_per_second;
}

bool longer(const Span& a, const Span& b) {
  return a.seconds != b.seconds ? a.seconds > b.seconds : a.nanoseconds > b.nanoseconds;
}

// Needs a span that does not run back, since the parts are cast to unsigned. Hours are not wrapped
// into days.
char* put_duration(char* out, const Span& s) {
  out = track::put_unsigned(out, static_cast<std::uint64_t>(s.seconds / 3600));
  *out++ = ':';
  track::put_digits(out, static_cast<std::uint32_t>(s.seconds / 60 % 60), 2);
  out += 2;
  *out++ = ':';
  track::put_digits(out, static_cast<std::uint32_t>(s.seconds % 60), 2);
  out += 2;
  if (s.nanoseconds == 0) return out;
  int digits = static_cast<int>(max_fraction_digits);
  std::int64_t fraction = s.nanoseconds;
  // Ends because the fraction is not zero here: 500000000 shrinks to 5 with one digit, while
  // 50000000 keeps two digits and is written 05.
  while (fraction % 10 == 0) {
    fraction /= 10;
    --digits;
  }
  *out++ = fraction_point.front();
  track::put_digits(out, static_cast<std::uint32_t>(fraction), digits);
  return out + digits;
}

Span plus(const Span& a, const Span& b) {
  Span s{a.seconds + b.seconds, a.nanoseconds + b.nanoseconds};
  // One carry is enough, as both parts are below a second.
  if (s.nanoseconds >= nanoseconds_per_second) {
    s.nanoseconds -= nanoseconds_per_second;
    ++s.seconds;
  }
  return s;
}
Span minus(const Span& a, const Span& b) {
  Span s{a.seconds - b.seconds, a.nanoseconds - b.nanoseconds};
  if (s.nanoseconds < 0) {
    s.nanoseconds += nanoseconds_per_second;
    --s.seconds;
  }
  return s;
}

}  // namespace documents
