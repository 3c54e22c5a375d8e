#include "geojson_document.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "fixed_writing.h"

namespace documents {

namespace {

GeoJsonState& state_of(void* context) { return *static_cast<GeoJsonState*>(context); }

char* put_json_string(char* out, std::string_view xml_text) {
  out = track::put_text(out, json_quote);
  out = put_json_characters(out, xml_text);
  return track::put_text(out, json_quote);
}

// Where a position's longitude is the antimeridian itself: a line cut there
// ends on one side of it and goes on from the other.
enum class Edge : std::uint8_t { none, east, west };

// [lon,lat] or [lon,lat,height], the height between marks where it is held.
char* put_position(char* out, const KeptPoint& point, bool marked, Edge edge = Edge::none) {
  out = track::put_text(out, json_position_open);
  if (edge == Edge::none) {
    out = put_longitude(out, point.longitude, point.longitude_units);
  } else {
    out = track::put_text(out, edge == Edge::east ? antimeridian : antimeridian_west);
  }
  out = track::put_text(out, json_comma);
  out = put_coordinate(out, point.latitude, point.latitude_units);
  if (point.has_height()) {
    if (marked) *out++ = height_mark;
    out = track::put_text(out, json_comma);
    out = put_elevation(out, point.elevation, point.elevation_decimals);
    if (marked) *out++ = height_mark;
  }
  return track::put_text(out, json_position_close);
}

char* put_time_string(char* out, GeoJsonState& state, const PointTime& time) {
  out = track::put_text(out, json_quote);
  out = put_utc_time(out, state.dates, time.seconds_since_1970, time.fraction);
  return track::put_text(out, json_quote);
}

// A feature's start, behind a comma where one came before it.
char* start_feature(char* out, GeoJsonState& state) {
  if (state.features++ > 0) out = track::put_text(out, json_comma);
  return track::put_text(out, geojson_feature_start);
}

// "key":"text" and the comma before it where a member came before.
char* put_member(char* out, bool& first, std::string_view key, std::string_view xml_text) {
  if (!first) out = track::put_text(out, json_comma);
  first = false;
  out = track::put_text(out, json_quote);
  out = track::put_text(out, key);
  out = track::put_text(out, json_key_end);
  return put_json_string(out, xml_text);
}

void start_document(void* /*context*/, BatchText& text, const DocumentTexts& /*texts*/) {
  text.put_line(geojson_document_start);
}

void put_named_point(void* context, BatchText& text, const PointRun& run, PointRole role, const PointTexts& texts) {
  GeoJsonState& state = state_of(context);
  const std::size_t i = run.begin;
  if (role == PointRole::route_point) {
    // Its name among the route's names, its position among the held coordinates.
    char* end = text.line_space(geojson_route_point_room);
    if (state.points > 0) end = track::put_text(end, json_comma);
    text.end_line(put_json_string(end, texts.name));
    const KeptPoint point = kept_point(run, i);
    end = text.held_space(geojson_held_route_point_room);
    if (state.points > 0) end = track::put_text(end, json_comma);
    text.end_held_line(put_position(end, point, true));
    state.heights_throughout = (state.points == 0 || state.heights_throughout) && point.has_height();
    ++state.points;
    return;
  }
  char* end = start_feature(text.line_space(geojson_waypoint_room), state);
  end = track::put_text(end, geojson_point_geometry);
  end = track::put_text(put_position(end, kept_point(run, i), false), geojson_point_properties);
  bool first = true;
  if (!texts.name.empty()) end = put_member(end, first, geojson_name_key, texts.name);
  if (!texts.comment.empty()) end = put_member(end, first, geojson_desc_key, texts.comment);
  if (run.seconds_since_1970[i] != no_time) {
    if (!first) end = track::put_text(end, json_comma);
    end = track::put_text(end, geojson_time_key);
    end = put_time_string(end, state, PointTime{run.seconds_since_1970[i], run.second_fractions[i]});
  }
  text.end_line(track::put_text(end, geojson_feature_end));
}

// A route's properties first, its names as its points come; its geometry,
// held, once their number says which it is.
void start_route(void* context, BatchText& text, const PointTexts& texts) {
  GeoJsonState& state = state_of(context);
  state.points = 0;
  char* end =
      track::put_text(start_feature(text.line_space(geojson_route_start_room), state), geojson_properties_start);
  bool first = true;
  if (!texts.name.empty()) end = put_member(end, first, geojson_name_key, texts.name);
  if (!texts.comment.empty()) end = put_member(end, first, geojson_desc_key, texts.comment);
  if (!first) end = track::put_text(end, json_comma);
  text.end_line(track::put_text(end, geojson_route_names_open));
}

void end_route(void* context, BatchText& text) {
  GeoJsonState& state = state_of(context);
  if (state.points == 0) {
    text.put_line(geojson_route_without_geometry);
    return;
  }
  // A LineString takes two positions or more: a route of one point is that point.
  const bool line = state.points > 1;
  text.put_line(line ? geojson_route_line_open : geojson_route_point_open);
  text.splice_held(state.heights_throughout);
  text.put_line(line ? geojson_route_line_close : geojson_route_point_close);
  state.points = 0;
}

// A track is written at its end, once its segments of one point, which are
// features of their own, are known: until then its coordinates and times are held.
void start_track(void* context, BatchText& /*text*/, const TrackTexts& texts) {
  GeoJsonState& state = state_of(context);
  state.points = 0;
  state.lines = 0;
  state.heights_throughout = true;
  state.name.keep(put_json_characters, texts.name);
  state.described = texts.described;
  state.description.keep(put_json_characters, texts.described ? texts.description : std::string_view{});
}

// "name":"…" and "desc":"…" where the track has one: a track's feature's and its points'.
char* put_track_texts(char* out, const GeoJsonState& state) {
  out = track::put_text(out, geojson_track_name_open);
  out = track::put_text(track::put_text(out, state.name.view()), json_quote);
  if (state.described) {
    out = track::put_text(out, geojson_track_desc_open);
    out = track::put_text(track::put_text(out, state.description.view()), json_quote);
  }
  return out;
}

// A segment of one point is a Point feature with its track's texts and its
// time: a LineString takes two positions or more.
void end_segment(BatchText& text, GeoJsonState& state) {
  if (state.points != 1) return;
  char* end = start_feature(text.line_space(geojson_point_feature_room), state);
  end = track::put_text(end, geojson_point_geometry);
  end = track::put_text(put_position(end, state.opening, false), geojson_point_properties);
  end = track::put_text(track::put_text(put_track_texts(end, state), json_comma), geojson_time_key);
  end = put_time_string(end, state, state.opening.time);
  text.end_line(track::put_text(end, geojson_feature_end));
  state.points = 0;
}

// A point of the track's lines and its time, on their two roads, behind the
// text that goes before it ("[", a line's start, or ",").
void hold_line_point(BatchText& text, GeoJsonState& state, const KeptPoint& point, std::string_view before,
                     Edge edge = Edge::none) {
  char* const position = track::put_text(text.held_space(geojson_held_position_room), before);
  text.end_held_line(put_position(position, point, true, edge));
  char* const time = track::put_text(text.second_held_space(geojson_held_time_room), before);
  text.end_second_held_line(put_time_string(time, state, point.time));
}

// The text before a line's first point: the first line's, or one after another's end.
std::string_view line_start(const GeoJsonState& state) {
  return state.lines == 0 ? geojson_first_line_start : geojson_next_line_start;
}

// 10 to a power of at most max_fraction_digits.
std::int64_t ten_to(int digits) {
  std::int64_t power = 1;
  for (int d = 0; d < digits; ++d) power *= 10;
  return power;
}

// The time a fraction of the way from one time to another, to the finer of
// their fractions' digits (fewer where the span is too long for them).
PointTime time_between(const PointTime& from, const PointTime& to, double way) {
  constexpr double largest_span_in_units = 1e18;  // within an int64, with room
  int digits = std::max(from.fraction.digits, to.fraction.digits);
  for (;; --digits) {
    const std::int64_t scale = ten_to(digits);
    const auto in_units = [&](const SecondFraction& f) {
      return f.digits > digits ? static_cast<std::int64_t>(f.value) / ten_to(f.digits - digits)
                               : static_cast<std::int64_t>(f.value) * ten_to(digits - f.digits);
    };
    const double span =
        static_cast<double>(to.seconds_since_1970 - from.seconds_since_1970) * static_cast<double>(scale) +
        static_cast<double>(in_units(to.fraction) - in_units(from.fraction));
    if (digits > 0 && std::fabs(span) > largest_span_in_units) continue;
    const std::int64_t units = in_units(from.fraction) + std::llround(span * way);
    std::int64_t seconds = units / scale;
    std::int64_t part = units % scale;
    if (part < 0) {
      part += scale;
      --seconds;
    }
    return PointTime{from.seconds_since_1970 + seconds,
                     SecondFraction{static_cast<std::uint32_t>(part), static_cast<std::uint8_t>(digits)}};
  }
}

// A line from `from` to `to` that crosses the antimeridian (their longitudes
// more than 180 degrees apart, neither on it) is cut there: it ends at the
// crossing, and a new line starts at the same crossing on the other side;
// latitude, height and time are taken in proportion to the longitude's way.
void cut_at_antimeridian(BatchText& text, GeoJsonState& state, const KeptPoint& from, const KeptPoint& to) {
  if (std::fabs(to.longitude - from.longitude) <= 180 || std::fabs(from.longitude) == 180 ||
      std::fabs(to.longitude) == 180) {
    return;
  }
  const double side = from.longitude > 0 ? 180 : -180;
  const double way = (side - from.longitude) / (to.longitude + 2 * side - from.longitude);
  KeptPoint crossing{};
  crossing.latitude = from.latitude + way * (to.latitude - from.latitude);
  crossing.latitude_units = datum::no_eight_decimal_units;
  if (from.has_height() && to.has_height()) {
    crossing.elevation = from.elevation + way * (to.elevation - from.elevation);
    crossing.elevation_decimals = std::max(from.elevation_decimals, to.elevation_decimals);
  }
  crossing.time = time_between(from.time, to.time, way);
  hold_line_point(text, state, crossing, json_comma, side > 0 ? Edge::east : Edge::west);
  hold_line_point(text, state, crossing, line_start(state), side > 0 ? Edge::west : Edge::east);
  ++state.lines;
}

// A segment's first point waits for a second, which makes it a line.
void put_points(void* context, BatchText& text, const PointRun& run) {
  GeoJsonState& state = state_of(context);
  for (std::size_t i = run.begin; i < run.end; ++i) {
    const KeptPoint point = kept_point(run, i);
    if (state.points == 0 || run.segment_starts[i]) {
      end_segment(text, state);
      state.opening = point;
      state.previous_point = point;
      state.points = 1;
      continue;
    }
    if (state.points == 1) {
      if (state.lines == 0) state.first = state.opening.time;
      hold_line_point(text, state, state.opening, line_start(state));
      ++state.lines;
      state.heights_throughout = state.heights_throughout && state.opening.has_height();
    }
    cut_at_antimeridian(text, state, state.previous_point, point);
    hold_line_point(text, state, point, json_comma);
    state.heights_throughout = state.heights_throughout && point.has_height();
    state.previous_point = point;
    state.last = point.time;
    ++state.points;
  }
}

// The track's lines as one MultiLineString feature, its coordinates and
// their times spliced in, where it has any.
void end_track(void* context, BatchText& text) {
  GeoJsonState& state = state_of(context);
  end_segment(text, state);
  state.points = 0;
  if (state.lines == 0) return;
  char* end = start_feature(text.line_space(geojson_track_head_room), state);
  text.end_line(track::put_text(end, geojson_multi_line_open));
  text.splice_held(state.heights_throughout);
  end =
      put_track_texts(track::put_text(text.line_space(geojson_track_properties_room), geojson_track_properties), state);
  end = put_time_string(track::put_text(end, geojson_start_key), state, state.first);
  end = put_time_string(track::put_text(end, geojson_end_key), state, state.last);
  text.end_line(track::put_text(end, geojson_times_open));
  text.splice_second_held();
  text.put_line(geojson_track_close);
}

void end_document(void* /*context*/, BatchText& text) { text.put_line(geojson_document_end); }

}  // namespace

DocumentWriter geojson_writer(GeoJsonState& state) {
  return DocumentWriter{
      .context = &state,
      .start_document = start_document,
      .put_named_point = put_named_point,
      .start_route = start_route,
      .end_route = end_route,
      .start_track = start_track,
      .put_points = put_points,
      .end_track = end_track,
      .end_document = end_document,
      .rooms = geojson_rooms,
  };
}

}  // namespace documents
