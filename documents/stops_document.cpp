#include "stops_document.h"

#include <optional>

#include "fixed_writing.h"

namespace documents {

namespace {

StopsState& state_of(void* context) { return *static_cast<StopsState*>(context); }

stops::FixTime fix_time(const PointTime& time) {
  return stops::FixTime{time.seconds_since_1970, time.fraction.value, time.fraction.digits};
}
PointTime point_time(const stops::FixTime& time) {
  return PointTime{time.seconds_since_1970, SecondFraction{time.fraction_value, time.fraction_digits}};
}

void start_document(void* context, BatchText& /*text*/, const DocumentTexts& texts) {
  StopsState& state = state_of(context);
  state.document_name.keep(put_csv_field, texts.name);
  state.document_opens = true;
}

void start_track(void* context, BatchText& /*text*/, const TrackTexts& texts) {
  StopsState& state = state_of(context);
  state.name.keep(put_csv_field, texts.name);
  state.track_opens = true;
  state.time_ran_back = false;
}

// The track a stop's arrival lies in: the latest of those kept that began
// before the point that ended the stop and no later than the arrival (its
// points run forward from the arrival to the end, or the finder would have
// started afresh); the oldest kept where the stop began before all of them.
const TrackStart& start_of(const StopsState& state, const stops::Stop& stop, std::uint64_t ending_fix) {
  const std::size_t kept = static_cast<std::size_t>(std::min<std::uint64_t>(state.tracks, kept_track_starts));
  const PointTime arrival = point_time(stop.arrival);
  for (std::size_t back = 1; back <= kept; ++back) {
    const TrackStart& start = state.starts[(state.tracks - back) % kept_track_starts];
    if (start.first_fix < ending_fix && !runs_back(span(start.time, arrival))) return start;
  }
  return state.starts[(state.tracks - kept) % kept_track_starts];
}

char* put_time_pair(char* out, StopsState& state, const PointTime& time) {
  out = put_zoned_time(out, state.zone_dates, time.seconds_since_1970, time.fraction, track::jst_offset_seconds);
  *out++ = csv_separator;
  return put_utc_time(out, state.dates, time.seconds_since_1970, time.fraction);
}

}  // namespace

char* put_stop_row(char* out, StopsState& state, const stops::Stop& stop, std::uint64_t ending_fix) {
  const TrackStart& start = start_of(state, stop, ending_fix);
  out = track::put_text(out, start.file.view());
  *out++ = csv_separator;
  out = track::put_text(out, start.track.view());
  *out++ = csv_separator;
  const PointTime arrival = point_time(stop.arrival);
  const PointTime departure = point_time(stop.departure);
  out = put_time_pair(out, state, arrival);
  *out++ = csv_separator;
  out = put_time_pair(out, state, departure);
  *out++ = csv_separator;
  out = put_duration(out, span(arrival, departure));
  *out++ = csv_separator;
  out = put_coordinate(out, stop.latitude, datum::no_eight_decimal_units);
  *out++ = csv_separator;
  out = put_longitude(out, stop.longitude, datum::no_eight_decimal_units);
  *out++ = csv_separator;
  out = track::put_text(out, stop.pauses > 0 ? pause_kind : parked_kind);
  *out++ = csv_separator;
  // A pause that resumed beyond the radius: the vehicle moved while the record was off.
  if (stop.pauses > 0 && stop.longest_pause.metres > state.finder.settings.radius_metres) {
    out = track::put_fixed(out, stop.longest_pause.metres, 0, moved_decimals, false);
  }
  return out;
}

namespace {

void keep_track_start(StopsState& state, const MeasuredPoint& point) {
  TrackStart& start = state.starts[state.tracks % kept_track_starts];
  start.first_fix = state.finder.state.fixes + 1;
  start.time = point.time;
  start.file = state.document_name;
  start.track = state.name;
  ++state.tracks;
}

// The stop still open, where it is one, and the finder afresh: the next
// point starts a new chain, as the run's first does.
std::optional<stops::Stop> end_chain(StopsState& state, std::uint64_t& ending_fix) {
  ending_fix = state.finder.state.fixes + 1;
  std::optional<stops::Stop> stop = stops::finish(state.finder);
  state.fed = false;
  return stop;
}

// A file goes on from the one before, as a daily log of one archive does
// from the day before (the car parked overnight), where its first point
// is no earlier than the last point before it and lies within the stop's
// radius of it. Files given together that are not one drive (logs of
// different years, of different cars) break the chain, so that their gap
// makes no stop.
bool goes_on_from_before(const StopsState& state, const MeasuredPoint& point) {
  if (runs_back(span(state.previous.time, point.time))) return false;
  return stops::plane_metres(state.previous.latitude, state.previous.longitude, point.latitude, point.longitude) <=
         state.finder.settings.radius_metres;
}

void put_points(void* context, BatchText& text, const PointRun& run) {
  StopsState& state = state_of(context);
  for (std::size_t i = run.begin; i < run.end; ++i) {
    const MeasuredPoint point = measured_point(run, i);
    stops::Fix fix{.latitude = point.latitude, .longitude = point.longitude, .time = fix_time(point.time)};
    if (state.fed && state.document_opens && !goes_on_from_before(state, point)) {
      std::uint64_t ending_fix = 0;
      if (const std::optional<stops::Stop> stop = end_chain(state, ending_fix)) {
        text.end_line(put_stop_row(text.line_space(stop_row_room), state, *stop, ending_fix));
      }
      state.tracks = 0;
    }
    if (state.track_opens) keep_track_start(state, point);
    if (!state.fed) {
      fix.starts = stops::Break::none;
    } else if (state.document_opens) {
      fix.starts = stops::Break::file;
    } else if (state.track_opens || run.segment_starts[i]) {
      fix.starts = stops::Break::segment;
    }
    // The table writes none of the sums of the steps inside a stop: each
    // step's length stays 0, and costs no geodesic.
    // As the trip summary tells of it: the first point of a track whose time runs back.
    if (!state.track_opens && !state.time_ran_back && runs_back(span(state.previous.time, point.time))) {
      state.time_ran_back = true;
      text.add_outlet(OutletKind::time_back, i);
    }
    state.fed = true;
    state.document_opens = false;
    state.track_opens = false;
    state.previous = point;
    if (const std::optional<stops::Stop> stop = stops::add_fix(state.finder, fix)) {
      text.end_line(put_stop_row(text.line_space(stop_row_room), state, *stop, state.finder.state.fixes));
    }
  }
}

}  // namespace

DocumentWriter stops_writer(StopsState& state) {
  return DocumentWriter{
      .context = &state,
      .start_document = start_document,
      .put_named_point = write_no_named_point,
      .start_route = write_no_route_start,
      .end_route = write_nothing,
      .start_track = start_track,
      .put_points = put_points,
      .end_track = write_nothing,
      .end_document = write_nothing,
      .measure_with = measure_nothing,
      .rooms = stops_rooms,
  };
}

void finish_stops(StopsState& state, track::TextOutput& out) {
  std::uint64_t after_last = 0;
  if (const std::optional<stops::Stop> stop = end_chain(state, after_last)) {
    std::array<char, stop_row_room> row{};
    const char* const end = put_stop_row(row.data(), state, *stop, after_last);
    out.put_line({row.data(), static_cast<std::size_t>(end - row.data())});
  }
  state.tracks = 0;
}

}  // namespace documents
