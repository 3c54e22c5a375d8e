#include "kml_document.h"

#include "fixed_writing.h"

namespace documents {

namespace {

constexpr std::string_view name_end = "</name>";
constexpr std::string_view coordinates_indent = "          ";

void put_element(BatchText& text, std::string_view indent, std::string_view tag, std::string_view value) {
  char* end = track::put_text(track::put_text(track::put_text(text.line_space(), indent), "<"), tag);
  end = track::put_text(track::put_text(track::put_text(end, ">"), value), "</");
  text.end_line(track::put_text(track::put_text(end, tag), ">"));
}

// "lon,lat" or "lon,lat,height": KML's order; the height between marks where it is held.
char* put_tuple(char* out, const KeptPoint& point, bool marked) {
  out = put_longitude(out, point.longitude, point.longitude_units);
  *out++ = ',';
  out = put_coordinate(out, point.latitude, point.latitude_units);
  if (!point.has_height()) return out;
  if (marked) *out++ = height_mark;
  *out++ = ',';
  out = put_elevation(out, point.elevation, point.elevation_decimals);
  if (marked) *out++ = height_mark;
  return out;
}

// A gx:coord's "lon lat height", the height between marks.
char* put_track_coordinate(char* out, const KeptPoint& point) {
  out = track::put_text(out, "<gx:coord>");
  out = put_longitude(out, point.longitude, point.longitude_units);
  *out++ = ' ';
  out = put_coordinate(out, point.latitude, point.latitude_units);
  if (point.has_height()) {
    *out++ = height_mark;
    *out++ = ' ';
    out = put_elevation(out, point.elevation, point.elevation_decimals);
    *out++ = height_mark;
  }
  return track::put_text(out, "</gx:coord>");
}

void hold_tuple(BatchText& text, const KeptPoint& point) {
  text.end_held_line(put_tuple(track::put_text(text.held_space(), coordinates_indent), point, true));
}

KmlState& state_of(void* context) { return *static_cast<KmlState*>(context); }

// The geometry of held tuples on the road given: a point where there is
// one, a line through them where there are more (a LineString takes two or more).
void put_held_geometry(BatchText& text, std::string_view indent, std::uint64_t points, bool second_road, bool heights) {
  const bool line = points > 1;
  char* end = track::put_text(text.line_space(), indent);
  text.end_line(track::put_text(end, line ? "<LineString>" : "<Point>"));
  if (line) {
    end = track::put_text(track::put_text(text.line_space(), indent), "  <tessellate>1</tessellate>");
    text.end_line(end);
  }
  text.end_line(track::put_text(track::put_text(text.line_space(), indent), "  <coordinates>"));
  if (second_road) {
    text.splice_second_held(heights);
  } else {
    text.splice_held(heights);
  }
  text.end_line(track::put_text(track::put_text(text.line_space(), indent), "  </coordinates>"));
  text.end_line(track::put_text(track::put_text(text.line_space(), indent), line ? "</LineString>" : "</Point>"));
}

void put_time(char* out, BatchText& text, track::DateMemo& dates, std::string_view open, const PointTime& time,
              std::string_view close) {
  char* end = track::put_text(out, open);
  end = put_utc_time(end, dates, time.seconds_since_1970, time.fraction);
  text.end_line(track::put_text(end, close));
}

void start_document(void* /*context*/, BatchText& text, const DocumentTexts& texts) {
  for (std::size_t i = 0; i + 1 < kml_document_start.size(); ++i) text.put_line(kml_document_start[i]);
  text.put_element_line(kml_document_start.back(), texts.name, name_end);
  for (std::size_t c = 0; c < kml_track_colours.size(); ++c) {
    char* end = track::put_unsigned(track::put_text(text.line_space(), R"(    <Style id="colour-)"), c + 1);
    text.end_line(track::put_text(end, R"(">)"));
    text.put_line("      <LineStyle>");
    text.put_element_line("        <color>", kml_track_colours[c], "</color>");
    text.put_line("        <width>3</width>");
    text.put_line("      </LineStyle>");
    text.put_line("    </Style>");
  }
}

// The open track's style: its colour's, which cycle over the palette.
void put_style_url(BatchText& text, std::string_view indent, const KmlState& state) {
  char* end = track::put_text(track::put_text(text.line_space(), indent), "<styleUrl>#colour-");
  end = track::put_unsigned(end, (state.tracks - 1) % kml_track_colours.size() + 1);
  text.end_line(track::put_text(end, "</styleUrl>"));
}

// A segment's placemark head: its track's name and its number, so that
// readers that leave out the folders tell the tracks apart ("Segment N" for a track without a name).
void start_segment_placemark(BatchText& text, const KmlState& state) {
  text.put_line("      <Placemark>");
  char* end = track::put_text(text.line_space(), "        <name>");
  end = state.name.length == 0 ? track::put_text(end, "Segment ")
                               : track::put_text(track::put_text(end, state.name.view()), ", segment ");
  end = track::put_unsigned(end, state.segments);
  text.end_line(track::put_text(end, name_end));
}

void put_when(BatchText& text, KmlState& state, const PointTime& time) {
  put_time(text.line_space(), text, state.dates, "          <when>", time, "</when>");
}

// A point of a line segment: its time now, its gx:coord and its tuple in the line behind it.
void put_track_point(BatchText& text, KmlState& state, const KeptPoint& point) {
  put_when(text, state, point.time);
  text.end_held_line(put_track_coordinate(track::put_text(text.held_space(), coordinates_indent), point));
  text.end_second_held_line(put_tuple(track::put_text(text.second_held_space(), coordinates_indent), point, true));
}

// A segment's end: a segment of one point is a Point placemark with its
// time; a line closes its gx:Track and is written again as a LineString
// placemark with its time span, for readers of plain KML.
void end_segment(BatchText& text, KmlState& state) {
  if (state.points == 0) return;
  if (state.points == 1) {
    start_segment_placemark(text, state);
    text.put_line("        <TimeStamp>");
    put_time(text.line_space(), text, state.dates, "          <when>", state.opening.time, "</when>");
    text.put_line("        </TimeStamp>");
    put_style_url(text, "        ", state);
    char* end = track::put_text(text.line_space(), "        <Point><coordinates>");
    end = put_tuple(end, state.opening, false);
    text.end_line(track::put_text(end, "</coordinates></Point>"));
    text.put_line("      </Placemark>");
    state.points = 0;
    return;
  }
  text.splice_held(state.heights_throughout);
  text.put_line("        </gx:Track>");
  text.put_line("      </Placemark>");
  start_segment_placemark(text, state);
  text.put_line("        <TimeSpan>");
  put_time(text.line_space(), text, state.dates, "          <begin>", state.first, "</begin>");
  put_time(text.line_space(), text, state.dates, "          <end>", state.last, "</end>");
  text.put_line("        </TimeSpan>");
  put_style_url(text, "        ", state);
  put_held_geometry(text, "        ", state.points, true, state.heights_throughout);
  text.put_line("      </Placemark>");
  state.points = 0;
}

void start_track(void* context, BatchText& text, const TrackTexts& texts) {
  KmlState& state = state_of(context);
  ++state.tracks;
  state.segments = 0;
  state.points = 0;
  state.name.keep(track::put_text, texts.name);
  text.put_line("    <Folder>");
  text.put_element_line("      <name>", texts.name, name_end);
  if (texts.described) text.put_element_line("      <description>", texts.description, "</description>");
  put_style_url(text, "      ", state);
}

// A segment's first point waits for a second, which makes it a line.
void put_points(void* context, BatchText& text, const PointRun& run) {
  KmlState& state = state_of(context);
  for (std::size_t i = run.begin; i < run.end; ++i) {
    const KeptPoint point = kept_point(run, i);
    if (run.segment_starts[i] || state.points == 0) {
      end_segment(text, state);
      ++state.segments;
      state.first = point.time;
      state.last = point.time;
      state.opening = point;
      state.heights_throughout = point.has_height();
      state.points = 1;
      continue;
    }
    if (state.points == 1) {
      start_segment_placemark(text, state);
      put_style_url(text, "        ", state);
      text.put_line("        <gx:Track>");
      put_track_point(text, state, state.opening);
    }
    put_track_point(text, state, point);
    state.heights_throughout = state.heights_throughout && point.has_height();
    state.last = point.time;
    ++state.points;
  }
}

void end_track(void* context, BatchText& text) {
  end_segment(text, state_of(context));
  text.put_line("    </Folder>");
}

// A waypoint, or a route's point, as a Point placemark with its name, comment and time.
void put_named_point(void* context, BatchText& text, const PointRun& run, PointRole role, const PointTexts& texts) {
  KmlState& state = state_of(context);
  const std::size_t i = run.begin;
  const std::string_view indent = role == PointRole::waypoint ? "    " : "      ";
  char* end = track::put_text(track::put_text(text.line_space(), indent), "<Placemark>");
  text.end_line(end);
  const std::string_view inner = role == PointRole::waypoint ? "      " : "        ";
  if (!texts.name.empty()) put_element(text, inner, "name", texts.name);
  if (!texts.comment.empty()) put_element(text, inner, "description", texts.comment);
  if (run.seconds_since_1970[i] != no_time) {
    end = track::put_text(text.line_space(), inner);
    put_time(end, text, state.dates, "<TimeStamp><when>", PointTime{run.seconds_since_1970[i], run.second_fractions[i]},
             "</when></TimeStamp>");
  }
  end = track::put_text(track::put_text(text.line_space(), inner), "<Point><coordinates>");
  const KeptPoint point = kept_point(run, i);
  end = put_tuple(end, point, false);
  text.end_line(track::put_text(end, "</coordinates></Point>"));
  text.end_line(track::put_text(track::put_text(text.line_space(), indent), "</Placemark>"));
  if (role == PointRole::route_point) {
    state.heights_throughout = (state.points == 0 || state.heights_throughout) && point.has_height();
    ++state.points;
    hold_tuple(text, point);
  }
}

void start_route(void* context, BatchText& text, const PointTexts& texts) {
  KmlState& state = state_of(context);
  state.name.keep(track::put_text, texts.name);
  state.points = 0;
  text.put_line("    <Folder>");
  if (!texts.name.empty()) put_element(text, "      ", "name", texts.name);
  if (!texts.comment.empty()) put_element(text, "      ", "description", texts.comment);
}

// The line through the route's points, behind them (a route of one point: that point again).
void end_route(void* context, BatchText& text) {
  KmlState& state = state_of(context);
  if (state.points > 0) {
    text.put_line("      <Placemark>");
    if (state.name.length > 0) put_element(text, "        ", "name", state.name.view());
    put_held_geometry(text, "        ", state.points, false, state.heights_throughout);
    text.put_line("      </Placemark>");
  }
  state.points = 0;
  text.put_line("    </Folder>");
}

void end_document(void* /*context*/, BatchText& text) {
  for (std::string_view line : kml_document_end) text.put_line(line);
}

}  // namespace

DocumentWriter kml_writer(KmlState& state) {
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
      .rooms = kml_rooms,
  };
}

}  // namespace documents
