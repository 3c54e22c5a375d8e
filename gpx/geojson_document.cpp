/*
 * Writes waypoints, routes and tracks as features of one JSON collection while their points stream
 * in. Each route or track is split in two: a track's positions go straight into the text while its
 * times are held, a route's names go straight out while its positions are held. end_track and
 * end_route splice the held half in behind. Counts in WriterState place the commas and brackets,
 * so points may come in several runs, but start_track or start_route must reset them first.
 */
#include "geojson_document.h"

#include <cstring>

#include "fixed_writing.h"

namespace gpx {

namespace {

char* put_json_string(char* out, std::string_view xml_text) {
  *out++ = '"';
  out = put_json_characters(out, xml_text);
  *out++ = '"';
  return out;
}

// [lon,lat] or [lon,lat,height].
char* put_position(char* out, const PointRun& run, std::size_t i) {
  *out++ = '[';
  out = put_longitude(out, run.longitudes[i], run.longitude_units[i]);
  *out++ = ',';
  out = put_coordinate(out, run.latitudes[i], run.latitude_units[i]);
  if (run.elevation_decimals[i] != no_elevation) {
    *out++ = ',';
    out = put_elevation(out, run.elevations[i], run.elevation_decimals[i]);
  }
  *out++ = ']';
  return out;
}

char* put_time_string(char* out, WriterState& state, const PointTime& time) {
  *out++ = '"';
  out = put_utc_time(out, state.dates, time.seconds_since_1970, time.fraction);
  *out++ = '"';
  return out;
}

// A feature's start, behind a comma where one came before it.
char* start_feature(char* out, WriterState& state) {
  // The count runs across waypoints, routes and tracks alike, so only the collection's first
  // feature goes without a comma.
  if (state.features++ > 0) *out++ = ',';
  return track::put_text(out, R"({"type":"Feature",)");
}

// "key":"text" and the comma before it where a member came before.
char* put_member(char* out, bool& first, std::string_view key, std::string_view xml_text) {
  // The caller's flag stays true until a member is written, so name and desc can each be missing
  // without a stray comma.
  if (!first) *out++ = ',';
  first = false;
  *out++ = '"';
  out = track::put_text(out, key);
  out = track::put_text(out, R"(":)");
  return put_json_string(out, xml_text);
}

void start_document(BatchText& text, const DocumentTexts& /*texts*/, WriterState& /*state*/) {
  text.put_line(geojson_document_start);
}

void put_named_point(BatchText& text, const PointRun& run, PointRole role, const PointTexts& texts,
                     WriterState& state) {
  const std::size_t i = run.begin;
  if (role == PointRole::route_point) {
    // Its name among the route's names, its position among the held coordinates.
    char* end = text.line_space();
    if (state.points > 0) *end++ = ',';
    // An unnamed point still writes "" here, which keeps names and positions paired by index. A
    // route point's comment and time are not written.
    text.end_line(put_json_string(end, texts.name));
    end = text.held_space();
    if (state.points > 0) *end++ = ',';
    text.end_held_line(put_position(end, run, i));
    ++state.points;
    return;
  }
  char* end = start_feature(text.line_space(), state);
  end = track::put_text(end, R"("geometry":{"type":"Point","coordinates":)");
  end = track::put_text(put_position(end, run, i), R"(},"properties":{)");
  bool first = true;
  if (!texts.name.empty()) end = put_member(end, first, "name", texts.name);
  if (!texts.comment.empty()) end = put_member(end, first, "desc", texts.comment);
  if (run.seconds_since_1970[i] != no_time) {
    end = track::put_text(end, first ? R"("time":)" : R"(,"time":)");
    end = put_time_string(end, state, PointTime{run.seconds_since_1970[i], run.second_fractions[i]});
  }
  text.end_line(track::put_text(end, "}}"));
}

// A route's properties first, its names as its points come; its geometry,
// held, once their number says which it is.
void start_route(BatchText& text, const PointTexts& texts, WriterState& state) {
  state.points = 0;
  char* end = track::put_text(start_feature(text.line_space(), state), R"("properties":{)");
  bool first = true;
  if (!texts.name.empty()) end = put_member(end, first, "name", texts.name);
  if (!texts.comment.empty()) end = put_member(end, first, "desc", texts.comment);
  if (!first) *end++ = ',';
  text.end_line(track::put_text(end, R"("coordinateProperties":{"names":[)"));
}

void end_route(BatchText& text, WriterState& state) {
  if (state.points == 0) {
    text.put_line(R"(]}},"geometry":null})");
    return;
  }
  // A LineString takes two positions or more: a route of one point is that point.
  const bool line = state.points > 1;
  // The leading "]}}" closes names, coordinateProperties and properties. With two points the held
  // "a,b" becomes "coordinates":[a,b]; with one, "a" stands without the outer brackets, since a
  // Point takes a bare position.
  text.put_line(line ? R"(]}},"geometry":{"type":"LineString","coordinates":[)"
                     : R"(]}},"geometry":{"type":"Point","coordinates":)");
  // The outlet records the text's present length, so this call has to stand between the opening
  // and the closing line.
  text.splice_held();
  text.put_line(line ? "]}}" : "}}");
  state.points = 0;
}

void start_track(BatchText& text, const TrackTexts& texts, WriterState& state) {
  ++state.tracks;
  state.segments = 0;
  state.points = 0;
  // Escaped and kept now, because the properties that carry name and description are written only
  // in end_track, behind all the coordinates.
  state.name_length = static_cast<std::size_t>(put_json_characters(state.name.data(), texts.name) - state.name.data());
  state.described = texts.described;
  state.comment_length = texts.described
                             ? static_cast<std::size_t>(put_json_characters(state.comment.data(), texts.description) -
                                                        state.comment.data())
                             : 0;
  char* end = start_feature(text.line_space(), state);
  text.end_line(track::put_text(end, R"("geometry":{"type":"MultiLineString","coordinates":[)"));
}

// A segment of one point is written as that point twice: a LineString takes two positions or more.
void close_segment(BatchText& text, WriterState& state) {
  // This looks at the segment being left, so it must run before put_points resets the count and
  // overwrites the kept position and time. Repeating both keeps coordinates and times equally
  // long.
  if (state.points != 1) return;
  char* end = text.line_space();
  *end++ = ',';
  text.end_line(track::put_text(end, {state.first_position.data(), state.first_position_length}));
  end = text.held_space();
  *end++ = ',';
  text.end_held_line(track::put_text(end, {state.first_time.data(), state.first_time_length}));
}

void put_points(BatchText& text, const PointRun& run, WriterState& state) {
  for (std::size_t i = run.begin; i < run.end; ++i) {
    const PointTime time{run.seconds_since_1970[i], run.second_fractions[i]};
    char* end = text.line_space();
    char* held = text.held_space();
    // The track's first point opens a segment even where segment_starts is not set. Segments of
    // two points and one give [[p1,p2],[p3,p3]]: "[" before p1, "],[" before p3, the second p3
    // from close_segment and the last "]]" from end_track.
    if (state.points == 0 || run.segment_starts[i]) {
      if (state.segments > 0) {
        close_segment(text, state);
        // Both pointers are taken anew, as close_segment may have added a line to each text.
        end = track::put_text(text.line_space(), "],[");
        held = track::put_text(text.held_space(), "],[");
      } else {
        *end++ = '[';
        *held++ = '[';
        // Set at the track's first segment alone, so end_track's "start" is the time of the whole
        // track's first point.
        state.first = time;
      }
      ++state.segments;
      state.points = 0;
      char* const position = end;
      end = put_position(end, run, i);
      state.first_position_length = static_cast<std::size_t>(end - position);
      std::memcpy(state.first_position.data(), position, state.first_position_length);
      char* const time_text = held;
      held = put_time_string(held, state, time);
      state.first_time_length = static_cast<std::size_t>(held - time_text);
      std::memcpy(state.first_time.data(), time_text, state.first_time_length);
    } else {
      *end++ = ',';
      end = put_position(end, run, i);
      *held++ = ',';
      held = put_time_string(held, state, time);
    }
    // A line end between JSON tokens is mere white space, so a point's line can end before it is
    // known whether another follows; the comma leads the next one.
    text.end_line(end);
    text.end_held_line(held);
    ++state.points;
    state.last = time;
  }
}

void end_track(BatchText& text, WriterState& state) {
  close_segment(text, state);
  char* end = track::put_text(text.line_space(), R"(]]},"properties":{"name":")");
  // start_track has escaped this already; put_member would escape it a second time.
  end = track::put_text(end, state.kept_name());
  *end++ = '"';
  if (state.described) {
    end = track::put_text(end, R"(,"desc":")");
    end = track::put_text(end, {state.comment.data(), state.comment_length});
    *end++ = '"';
  }
  end = put_time_string(track::put_text(end, R"(,"start":)"), state, state.first);
  end = put_time_string(track::put_text(end, R"(,"end":)"), state, state.last);
  text.end_line(track::put_text(end, R"(,"coordinateProperties":{"times":[)"));
  text.splice_held();
  // Closes the last segment's times, the times, coordinateProperties, the properties and the
  // feature.
  text.put_line("]]}}}");
  state.points = 0;
}

void end_document(BatchText& text, WriterState& /*state*/) { text.put_line(geojson_document_end); }

}  // namespace

const DocumentWriter geojson_writer{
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

}  // namespace gpx
