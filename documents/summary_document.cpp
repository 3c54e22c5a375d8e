/*
 * Turns the points of each track into one CSV row of trip figures or, where the state carries
 * totals, into an addition to those instead. The callbacks share one SummaryState: a document's
 * start keeps its name, a track's start clears the sums, each batch of points adds to them, and
 * the track's end works out the figures. Every point also goes to the stop finder, and what the
 * finder reports as a stop is gathered apart from the running sums and taken off only at the end.
 * Times, steps and the finder all depend on the points coming in order.
 */
#include "summary_document.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

#include "fixed_writing.h"
#include "point_text.h"

namespace documents {

namespace {

constexpr double metres_per_second_in_kmh = 3.6;
constexpr double metres_per_km = 1000;

stops::FixTime fix_time(const PointTime& time) {
  return stops::FixTime{time.seconds_since_1970, time.fraction.value, time.fraction.digits};
}
PointTime point_time(const stops::FixTime& time) {
  return PointTime{time.seconds_since_1970, SecondFraction{time.fraction_value, time.fraction_digits}};
}

// Seconds as a span to the nanosecond, none below nought.
Span span_of_seconds(double seconds) {
  // Rounded to whole nanoseconds first and split after, so the remainder stays below one second:
  // 1.9999999999 s becomes 2 s and 0 ns, not 1 s and 1000000000 ns. The clamp matters because a
  // difference of two sums in floating point can come out slightly below nought.
  const auto nanoseconds = static_cast<std::int64_t>(std::llround(std::max(0.0, seconds) * nanoseconds_per_second));
  return Span{nanoseconds / nanoseconds_per_second, nanoseconds % nanoseconds_per_second};
}

SummaryState& state_of(void* context) { return *static_cast<SummaryState*>(context); }

// The geodesic is kept in the state because put_points hands it to step_to for each step within a
// segment.
void measure_with(void* context, datum::Geodesic geodesic) { state_of(context).geodesic = geodesic; }

void start_document(void* context, BatchText& /*text*/, const DocumentTexts& texts) {
  // Made a CSV field once here, so that put_row can copy it into each track's row as it is.
  state_of(context).document_name.keep(put_csv_field, texts.name);
}

void start_track(void* context, BatchText& /*text*/, const TrackTexts& texts) {
  SummaryState& state = state_of(context);
  // The earliest, latest and previous points are not cleared: a point count of 0 makes the first
  // point set them afresh.
  state.segments = 0;
  state.points = 0;
  state.metres = 0;
  state.driving_seconds = 0;
  state.driving_nanoseconds = 0;
  // Below any real speed, so that -1 still standing at the track's end means no step gave one, and
  // put_row leaves the field empty.
  state.fastest_kmh = -1;
  state.time_ran_back = false;
  state.stopped_steps = {};
  state.stopped_seconds = 0;
  state.stopped_nanoseconds = 0;
  state.name.keep(put_csv_field, texts.name);
}

// A step forward within a segment is driven; a step back drives no time.
// Times that run back and forth would count some time twice: the driving
// time is never more than the trip's duration so far, which also bounds the sum.
void add_driven(SummaryState& state, const Span& step) {
  if (runs_back(step)) return;
  state.driving_seconds += step.seconds;
  state.driving_nanoseconds += step.nanoseconds;
  // One carry is enough, as both parts were below a second: 0.7 s and 0.6 s add up to 1300000000
  // ns, which becomes 1 s and 300000000 ns.
  if (state.driving_nanoseconds >= nanoseconds_per_second) {
    state.driving_nanoseconds -= nanoseconds_per_second;
    ++state.driving_seconds;
  }
  // The duration must already take in the step's end, so keep_time has to run before this. Times
  // of 10:00, 10:10, 10:00 and 10:10 would add up to 20 minutes driven; the cap holds them at 10.
  const Span duration = span(state.earliest, state.latest);
  if (longer({state.driving_seconds, state.driving_nanoseconds}, duration)) {
    state.driving_seconds = duration.seconds;
    state.driving_nanoseconds = duration.nanoseconds;
  }
}

// A track's times may run back (a receiver's clock set back, points out of
// order): the trip runs from its earliest time to its latest, and the
// first point that runs back is told of in its place, once a track.
void keep_time(BatchText& text, std::size_t i, const PointTime& time, SummaryState& state) {
  if (state.points == 0) {
    state.earliest = time;
    state.latest = time;
    return;
  }
  if (runs_back(span(state.earliest, time))) state.earliest = time;
  if (!runs_back(span(state.latest, time))) state.latest = time;
  // Compared with the point just before, not with the earliest: a time may run back and still lie
  // within the trip.
  if (!state.time_ran_back && runs_back(span(state.previous.time, time))) {
    state.time_ran_back = true;
    text.add_outlet(OutletKind::time_back, i);
  }
}

// A stop is known only once it has ended, when its steps are already in the track's sums. They are
// added up separately here, and row_figures subtracts them.
void take_out(SummaryState& state, const std::optional<stops::Stop>& stop) {
  if (!stop) return;
  if (state.totals != nullptr) add_stop(*state.totals, stop->arrival.seconds_since_1970);
  state.stopped_steps.metres += stop->inside.metres;
  state.stopped_steps.seconds += stop->inside.seconds;
  const Span stopped = plus({state.stopped_seconds, state.stopped_nanoseconds},
                            span(point_time(stop->arrival), point_time(stop->departure)));
  state.stopped_seconds = stopped.seconds;
  state.stopped_nanoseconds = stopped.nanoseconds;
}

void put_points(void* context, BatchText& text, const PointRun& run) {
  SummaryState& state = state_of(context);
  for (std::size_t i = run.begin; i < run.end; ++i) {
    const MeasuredPoint point = measured_point(run, i);
    // Goes first: it needs the previous point still in place, and add_driven needs the latest time
    // already moved on.
    keep_time(text, i, point.time, state);
    stops::Fix fix{.latitude = point.latitude, .longitude = point.longitude, .time = fix_time(point.time)};
    // The gap before a segment's first point adds no distance, driving time or speed; the finder
    // is told of the break and judges the gap itself.
    if (state.points == 0 || run.segment_starts[i]) {
      ++state.segments;
      fix.starts = state.points == 0 ? stops::Break::none : stops::Break::segment;
    } else {
      const double metres = step_to(state.geodesic, run, i, state.previous, point);
      fix.step_metres = metres;
      state.metres += metres;
      const Span step = span(state.previous.time, point.time);
      add_driven(state, step);
      // A step back (less than 0 s) gives no speed, nor does one of less than a second.
      const double seconds = seconds_of(step);
      // For example, 50 m in 2 s is 25 m/s, or 90 km/h.
      if (seconds >= 1) state.fastest_kmh = std::max(state.fastest_kmh, metres / seconds * metres_per_second_in_kmh);
    }
    // Counted only now, since keep_time and the segment test above know the track's first point by
    // a count of 0.
    ++state.points;
    state.previous = point;
    take_out(state, stops::add_fix(state.finder, fix));
  }
}

char* put_time_pair(char* out, SummaryState& state, std::int64_t zone_seconds) {
  // A zone of 0 chooses the form ending in "Z". Each clock has its own date memo, as the two may
  // stand on different dates: 20:00 in UTC is 05:00 the next day in Japan.
  if (zone_seconds == 0) {
    out = put_utc_time(out, state.dates, state.earliest.seconds_since_1970, state.earliest.fraction);
    *out++ = csv_separator;
    return put_utc_time(out, state.dates, state.latest.seconds_since_1970, state.latest.fraction);
  }
  out = put_zoned_time(out, state.zone_dates, state.earliest.seconds_since_1970, state.earliest.fraction, zone_seconds);
  *out++ = csv_separator;
  return put_zoned_time(out, state.zone_dates, state.latest.seconds_since_1970, state.latest.fraction, zone_seconds);
}

// The figures of the row: the distance and driving time less what the
// steps inside the stops add up, the stopped time within the duration and
// the moving time the rest of it.
struct RowFigures {
  Span duration;
  Span driving;
  double metres;
  Span stopped;
};
RowFigures row_figures(const SummaryState& state) {
  RowFigures figures{};
  figures.duration = span(state.earliest, state.latest);
  // Where no stop took anything the sums stay exact.
  const Span all_driving{state.driving_seconds, state.driving_nanoseconds};
  // Only a track with stopped steps goes through floating point and back.
  figures.driving = state.stopped_steps.seconds > 0
                        ? span_of_seconds(seconds_of(all_driving) - state.stopped_steps.seconds)
                        : all_driving;
  figures.metres = std::max(0.0, state.metres - state.stopped_steps.metres);
  figures.stopped = {state.stopped_seconds, state.stopped_nanoseconds};
  // Keeps the moving time, which is the duration less this, from falling below nought.
  if (longer(figures.stopped, figures.duration)) figures.stopped = figures.duration;
  return figures;
}

char* put_distance(char* out, double metres) {
  return track::put_fixed(out, metres / metres_per_km, 0, distance_decimals, false);
}

// The distance as its row writes it, in whole metres: its digits read back.
std::uint64_t written_metres(double metres) {
  // Reading the digits back makes the totals add up the rounded distances that rows show: with
  // three decimals, 12345.6 m is written as 12.346 and counts as 12346. The decimal point is
  // skipped.
  std::array<char, fixed_text_room(distance_decimals)> text{};
  const char* const end = put_distance(text.data(), metres);
  std::uint64_t written = 0;
  for (const char* c = text.data(); c != end; ++c) {
    if (*c >= '0' && *c <= '9') written = written * 10 + static_cast<std::uint64_t>(*c - '0');
  }
  return written;
}

// Needs totals to be set, which end_track checks before calling.
void add_to_totals(SummaryState& state, const RowFigures& figures) {
  add_trip(*state.totals, TripFigures{.start_seconds_since_1970 = state.earliest.seconds_since_1970,
                                      .metres = written_metres(figures.metres),
                                      .driving = figures.driving,
                                      .moving = minus(figures.duration, figures.stopped),
                                      .stopped = figures.stopped});
}

void put_row(SummaryState& state, BatchText& text, const RowFigures& figures) {
  // The fields must follow the header's order and fit in summary_row_room. A figure that is
  // missing still gets its separator, so that later columns keep their places.
  char* end = track::put_text(text.line_space(summary_row_room), state.document_name.view());
  *end++ = csv_separator;
  end = track::put_text(end, state.name.view());
  *end++ = csv_separator;
  end = put_time_pair(end, state, track::jst_offset_seconds);
  *end++ = csv_separator;
  end = put_time_pair(end, state, 0);
  *end++ = csv_separator;
  end = put_duration(end, figures.duration);
  *end++ = csv_separator;
  end = put_duration(end, figures.driving);
  *end++ = csv_separator;
  end = put_distance(end, figures.metres);
  *end++ = csv_separator;
  const double driving_seconds = seconds_of(figures.driving);
  // Without driving time there is no average, and the division would be by nought; the field stays
  // empty.
  if (driving_seconds > 0) {
    end = track::put_fixed(end, figures.metres / driving_seconds * metres_per_second_in_kmh, 0, speed_decimals, false);
  }
  *end++ = csv_separator;
  if (state.fastest_kmh >= 0) end = track::put_fixed(end, state.fastest_kmh, 0, speed_decimals, false);
  *end++ = csv_separator;
  end = track::put_unsigned(end, state.points);
  *end++ = csv_separator;
  end = track::put_unsigned(end, state.segments);
  *end++ = csv_separator;
  end = put_duration(end, minus(figures.duration, figures.stopped));
  *end++ = csv_separator;
  text.end_line(put_duration(end, figures.stopped));
}

void end_track(void* context, BatchText& text) {
  SummaryState& state = state_of(context);
  // The finder is closed before the figures are worked out, so that a stop lasting to the track's
  // last point is taken out too.
  take_out(state, stops::finish(state.finder));
  const RowFigures figures = row_figures(state);
  if (state.totals != nullptr) {
    // A track without points has no times or distance to count as a trip.
    if (state.points > 0) add_to_totals(state, figures);
  } else {
    put_row(state, text, figures);
  }
  state.points = 0;
}

}  // namespace

// The writer holds only a pointer to the state, which must outlive it. The table asks for measured
// steps, since distance and speeds are built from their lengths.
DocumentWriter summary_writer(SummaryState& state) {
  return DocumentWriter{
      .context = &state,
      .start_document = start_document,
      .put_named_point = write_no_named_point,
      .start_route = write_no_route_start,
      .end_route = write_nothing,
      .start_track = start_track,
      .put_points = put_points,
      .end_track = end_track,
      .end_document = write_nothing,
      .measure_with = measure_with,
      .measures_steps = true,
      .rooms = summary_rooms,
  };
}

}  // namespace documents
