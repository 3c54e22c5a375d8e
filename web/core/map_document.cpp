#include "map_document.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "block_text.h"
#include "fixed_writing.h"
#include "point_text.h"

namespace page_map {

namespace {

using documents::BatchText;
using documents::PointRun;

using documents::line_room;

// Every line starts with its kind's letter; its fields follow, a blank before each.
constexpr std::size_t kind_size = 1;
constexpr std::string_view blank = " ";
constexpr std::size_t mark_room = line_room({kind_size});
constexpr std::size_t text_line_room = line_room({kind_size, blank.size(), track::xml_text_capacity});
constexpr std::size_t position_room = line_room(
    {kind_size, blank.size(), documents::coordinate_text_capacity, blank.size(), documents::coordinate_text_capacity});
// A track point's line: its position, a blank and its time.
constexpr std::size_t track_point_room = position_room + blank.size() + documents::utc_time_length;
// A track's end: its points and its first and last times.
constexpr std::size_t track_end_room =
    line_room({kind_size, blank.size(), documents::counter_room, blank.size(), documents::utc_time_length, blank.size(),
               documents::utc_time_length});

void put_mark(BatchText& text, char kind) {
  char* out = text.line_space(mark_room);
  *out++ = kind;
  text.end_line(out);
}

void put_text_line(BatchText& text, char kind, std::string_view value) {
  char* out = text.line_space(text_line_room);
  *out++ = kind;
  out = track::put_text(out, blank);
  text.end_line(track::put_text(out, value));
}

void put_position(BatchText& text, char kind, const PointRun& run, std::size_t i) {
  char* out = text.line_space(position_room);
  *out++ = kind;
  out = track::put_text(out, blank);
  out = documents::put_coordinate(out, run.latitudes[i], run.latitude_units[i]);
  out = track::put_text(out, blank);
  text.end_line(documents::put_longitude(out, run.longitudes[i], run.longitude_units[i]));
}

// A track's point with its time: the map's readout of when a line was where, and the photos' fixes.
void put_track_point(BatchText& text, const PointRun& run, std::size_t i, track::DateMemo& dates) {
  char* out = text.line_space(track_point_room);
  *out++ = 'p';
  out = track::put_text(out, blank);
  out = documents::put_coordinate(out, run.latitudes[i], run.latitude_units[i]);
  out = track::put_text(out, blank);
  out = documents::put_longitude(out, run.longitudes[i], run.longitude_units[i]);
  out = track::put_text(out, blank);
  text.end_line(documents::put_utc_time(out, dates, run.seconds_since_1970[i], run.second_fractions[i]));
}

MapState& map_state(void* context) { return *static_cast<MapState*>(context); }

void start_document(void* context, BatchText& /*text*/, const documents::DocumentTexts& /*texts*/) {
  MapState& state = map_state(context);
  state.stride = 1;
  state.seen = 0;
  state.kept = 0;
}

void put_named_point(void* context, BatchText& text, const PointRun& run, documents::PointRole role,
                     const documents::PointTexts& texts) {
  MapState& state = map_state(context);
  // A route's point where this document opened no route: the route goes on from the part before.
  if (role == documents::PointRole::route_point && !state.route_open) {
    put_mark(text, 'o');
    state.route_open = true;
  }
  if (!texts.name.empty()) put_text_line(text, 'n', texts.name);
  if (!texts.comment.empty()) put_text_line(text, 'c', texts.comment);
  put_position(text, role == documents::PointRole::waypoint ? 'w' : 'q', run, run.begin);
}

void start_route(void* context, BatchText& text, const documents::PointTexts& texts) {
  if (!texts.name.empty()) put_text_line(text, 'n', texts.name);
  if (!texts.comment.empty()) put_text_line(text, 'c', texts.comment);
  put_mark(text, 'r');
  map_state(context).route_open = true;
}

void end_route(void* context, BatchText& text) {
  put_mark(text, 'x');
  map_state(context).route_open = false;
}

void start_track(void* context, BatchText& text, const documents::TrackTexts& texts) {
  put_text_line(text, 't', texts.name);
  if (texts.described) put_text_line(text, 'd', texts.description);
  MapState& state = map_state(context);
  state.points = 0;
  state.track_open = true;
  state.track_goes_on = false;
}

void put_points(void* context, BatchText& text, const PointRun& run) {
  MapState& state = map_state(context);
  if (!state.track_open) {
    // Points where this document opened no track: the track goes on from the part before.
    put_mark(text, 'k');
    state.points = 0;
    state.track_open = true;
    state.track_goes_on = true;
  }
  for (std::size_t i = run.begin; i < run.end; ++i) {
    const documents::PointTime time{run.seconds_since_1970[i], run.second_fractions[i]};
    if (state.points == 0) state.first = time;
    state.last = time;
    ++state.points;
    // Each segment's first point is kept, whatever the stride, so that no segment is lost; a
    // track that goes on from the part before starts a segment only where the whole run does.
    const bool starts = (state.points == 1 && !state.track_goes_on) || run.segment_starts[i];
    if (starts) put_mark(text, 's');
    if (state.seen++ % state.stride != 0 && !starts) continue;
    put_track_point(text, run, i, state.dates);
    if (++state.kept > state.most_kept) {
      state.stride *= 2;
      state.kept /= 2;
      put_mark(text, 'h');
    }
  }
}

void end_track(void* context, BatchText& text) {
  MapState& state = map_state(context);
  // A track that went on from the part before and ends before any point of this part's: the parts before counted it.
  if (!state.track_open) return;
  state.track_open = false;
  char* out = text.line_space(track_end_room);
  *out++ = 'e';
  out = track::put_text(out, blank);
  out = track::put_unsigned(out, state.points);
  out = track::put_text(out, blank);
  out = documents::put_utc_time(out, state.dates, state.first.seconds_since_1970, state.first.fraction);
  out = track::put_text(out, blank);
  text.end_line(documents::put_utc_time(out, state.dates, state.last.seconds_since_1970, state.last.fraction));
}

PointsState& points_state(void* context) { return *static_cast<PointsState*>(context); }

void start_points_document(void* /*context*/, BatchText& /*text*/, const documents::DocumentTexts& /*texts*/) {}

void start_points_track(void* context, BatchText& /*text*/, const documents::TrackTexts& /*texts*/) {
  points_state(context).points = 0;
}

void put_every_point(void* context, BatchText& text, const PointRun& run) {
  PointsState& state = points_state(context);
  for (std::size_t i = run.begin; i < run.end; ++i) {
    if (state.points++ == 0 || run.segment_starts[i]) put_mark(text, 's');
    put_track_point(text, run, i, state.dates);
  }
}

}  // namespace

void end_part(MapState& state, track::TextOutput& out) {
  if (!state.track_open || state.points == 0) return;
  std::array<char, track_end_room> line{};
  BatchText text{};
  text.text = {.data = line.data(), .length = 0, .capacity = line.size()};
  end_track(&state, text);
  out.put_ended_lines({line.data(), text.text.length});
}

documents::DocumentWriter points_writer(PointsState& state) {
  return documents::DocumentWriter{
      .context = &state,
      .start_document = start_points_document,
      .put_named_point = documents::write_no_named_point,
      .start_route = documents::write_no_route_start,
      .end_route = documents::write_nothing,
      .start_track = start_points_track,
      .put_points = put_every_point,
      .end_track = documents::write_nothing,
      .end_document = documents::write_nothing,
      .rooms =
          {
              .document_start = 0,
              .named_point = 0,
              .route_start = 0,
              .route_end = 0,
              .track_start = 0,
              // A segment's start, then the point.
              .segment_break = mark_room,
              .point = track_point_room,
              .track_end = 0,
              .document_end = 0,
          },
  };
}

documents::DocumentWriter map_writer(MapState& state) {
  return documents::DocumentWriter{
      .context = &state,
      .start_document = start_document,
      .put_named_point = put_named_point,
      .start_route = start_route,
      .end_route = end_route,
      .start_track = start_track,
      .put_points = put_points,
      .end_track = end_track,
      .end_document = documents::write_nothing,
      .joins_at_lines = true,
      .rooms =
          {
              .document_start = 0,
              // The route may go on from the part before, then the point's texts and position.
              .named_point = mark_room + 2 * text_line_room + position_room,
              .route_start = 2 * text_line_room + mark_room,
              .route_end = mark_room,
              .track_start = 2 * text_line_room,
              // A point may go on with the part before's track, start a segment, then be kept and double the
              // stride.
              .segment_break = mark_room,
              .point = track_point_room + 2 * mark_room,
              .track_end = track_end_room,
              .document_end = 0,
          },
  };
}

}  // namespace page_map
