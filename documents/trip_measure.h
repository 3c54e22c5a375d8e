// What the trip table measures of a track's points, shared by the tables
// that measure them (the trip summary, the stops): a point's position as
// its written decimals read back, a step's geodesic, spans of time and
// their text as a duration.
#pragma once

#include <cstddef>
#include <cstdint>

#include "document_writer.h"
#include "geodesic_distance.h"

namespace documents {

// A point as the tables measure it: on WGS 84, each coordinate as its eight
// decimals read back where the datum shift knew them (what every reader of
// the documents measures, and the same numbers in the page, whose shift
// gives the same eight decimals), and its time.
struct MeasuredPoint {
  double latitude = 0;
  double longitude = 0;
  PointTime time{};
};
MeasuredPoint measured_point(const PointRun& run, std::size_t i);

// The geodesic from one measured point to the next, in metres.
double step_metres(const datum::Geodesic& geodesic, const MeasuredPoint& from, const MeasuredPoint& to);

// Ahead of the writer: into step_metres[i], for each point i after the
// run's begin that starts no segment, the step from point i - 1 to it (a
// writer that takes them from the run adds them up in its own order, so
// its sums are the same as where it measures them itself).
void measure_steps(const datum::Geodesic& geodesic, const PointRun& run, double* step_metres);

// The step to point i of a run from the point before it, which the writer
// kept as `from`: measured ahead where the run has it (the point before is
// the run's own), measured here otherwise.
inline double step_to(const datum::Geodesic& geodesic, const PointRun& run, std::size_t i, const MeasuredPoint& from,
                      const MeasuredPoint& to) {
  return run.step_metres != nullptr && i > run.begin ? run.step_metres[i] : step_metres(geodesic, from, to);
}

// later - earlier, exactly, as whole seconds and nanoseconds in [0, 1e9).
struct Span {
  std::int64_t seconds;
  std::int64_t nanoseconds;
};
inline constexpr std::int64_t nanoseconds_per_second = 1'000'000'000;
Span span(const PointTime& earlier, const PointTime& later);
inline bool runs_back(const Span& s) { return s.seconds < 0; }
double seconds_of(const Span& s);
bool longer(const Span& a, const Span& b);
// a + b, and a - b where b is no longer than a, exactly (the trip table's times and the totals' sums).
Span plus(const Span& a, const Span& b);
Span minus(const Span& a, const Span& b);

// "H:MM:SS", and ".fff" with as many digits as the fraction needs; at most duration_room bytes.
inline constexpr std::string_view minutes_and_seconds_shape = ":mm:ss";
inline constexpr std::size_t duration_room =
    room_of({counter_room, minutes_and_seconds_shape.size(), fraction_point.size(), max_fraction_digits});
char* put_duration(char* out, const Span& s);

}  // namespace documents
