/*
 * Writes tracks, routes and waypoints as KML through the functions gathered in kml_writer. A
 * segment's time span stands before its coordinates but is known only at its last point, so the
 * coordinates are held aside as points arrive and spliced in when the segment ends. WriterState
 * carries counts, times and kept texts from call to call, so a segment may run over several calls
 * of put_points. Tracks and routes share its point count and the held text, so one has to end
 * before the other starts.
 */
#include "kml_document.h"

#include "fixed_writing.h"

namespace gpx {

namespace {

constexpr std::string_view name_end = "</name>";
constexpr std::string_view coordinates_indent = "          ";

// The value goes in as it stands, so it must already be escaped for XML.
void put_element(BatchText& text, std::string_view indent, std::string_view tag, std::string_view value) {
  char* end = track::put_text(track::put_text(track::put_text(text.line_space(), indent), "<"), tag);
  end = track::put_text(track::put_text(track::put_text(end, ">"), value), "</");
  text.end_line(track::put_text(track::put_text(end, tag), ">"));
}

// "lon,lat" or "lon,lat,height": KML's order.
char* put_tuple(char* out, const PointRun& run, std::size_t i) {
  out = put_longitude(out, run.longitudes[i], run.longitude_units[i]);
  *out++ = ',';
  out = put_coordinate(out, run.latitudes[i], run.latitude_units[i]);
  if (run.elevation_decimals[i] == no_elevation) return out;
  *out++ = ',';
  return put_elevation(out, run.elevations[i], run.elevation_decimals[i]);
}

// Goes to the held text, not the document's. The ten spaces suit both users, whose geometry is
// indented by eight and its coordinates element by ten.
void hold_tuple(BatchText& text, const PointRun& run, std::size_t i) {
  text.end_held_line(put_tuple(track::put_text(text.held_space(), coordinates_indent), run, i));
}

// end_route receives only the state, so the route's name has to be copied here to be there for the
// line's placemark.
void keep_texts(WriterState& state, std::string_view name, std::string_view comment) {
  state.name_length = static_cast<std::size_t>(track::put_text(state.name.data(), name) - state.name.data());
  state.comment_length =
      static_cast<std::size_t>(track::put_text(state.comment.data(), comment) - state.comment.data());
}

// The geometry of held tuples: a point where there is one, a line through
// them where there are more (a LineString takes two or more).
void put_held_geometry(BatchText& text, std::string_view indent, std::uint64_t points) {
  // The count must match the tuples held since the last splice, because it alone decides between a
  // point and a line.
  const bool line = points > 1;
  char* end = track::put_text(text.line_space(), indent);
  text.end_line(track::put_text(end, line ? "<LineString>" : "<Point>"));
  if (line) {
    end = track::put_text(track::put_text(text.line_space(), indent), "  <tessellate>1</tessellate>");
    text.end_line(end);
  }
  text.end_line(track::put_text(track::put_text(text.line_space(), indent), "  <coordinates>"));
  text.splice_held();
  text.end_line(track::put_text(track::put_text(text.line_space(), indent), "  </coordinates>"));
  text.end_line(track::put_text(track::put_text(text.line_space(), indent), line ? "</LineString>" : "</Point>"));
}

// Writes from out rather than from the line's start, so that a caller can put an indent there
// first; out must lie in the line being written.
void put_time(char* out, BatchText& text, track::DateMemo& dates, std::string_view open, const PointTime& time,
              std::string_view close) {
  char* end = track::put_text(out, open);
  end = put_utc_time(end, dates, time.seconds_since_1970, time.fraction);
  text.end_line(track::put_text(end, close));
}

void start_document(BatchText& text, const DocumentTexts& texts, WriterState& /*state*/) {
  // Stops one short of the end: the last entry opens the name element and is completed with the
  // document's name below.
  for (std::size_t i = 0; i + 1 < kml_document_start.size(); ++i) text.put_line(kml_document_start[i]);
  text.put_element_line(kml_document_start.back(), texts.name, name_end);
}

// A segment's placemark, once its last point is known: its number and time
// span, the track's style, and its coordinates spliced in.
void end_segment(BatchText& text, WriterState& state) {
  // Nothing to close before a track's first point, or in a track that got none.
  if (state.points == 0) return;
  text.put_line("      <Placemark>");
  char* end = track::put_unsigned(track::put_text(text.line_space(), "        <name>Segment "), state.segments);
  text.end_line(track::put_text(end, name_end));
  text.put_line("        <TimeSpan>");
  put_time(text.line_space(), text, state.dates, "          <begin>", state.first, "</begin>");
  put_time(text.line_space(), text, state.dates, "          <end>", state.last, "</end>");
  text.put_line("        </TimeSpan>");
  end = track::put_unsigned(track::put_text(text.line_space(), "        <styleUrl>#track-"), state.tracks);
  text.end_line(track::put_text(end, "</styleUrl>"));
  put_held_geometry(text, "        ", state.points);
  text.put_line("      </Placemark>");
  // Zero also tells put_points that the next point begins a segment, whatever its own mark says.
  state.points = 0;
}

void start_track(BatchText& text, const TrackTexts& texts, WriterState& state) {
  // Raised before it is used: the number makes the style's id here, and end_segment refers to the
  // same id for each segment of the track.
  ++state.tracks;
  state.segments = 0;
  state.points = 0;
  text.put_line("    <Folder>");
  text.put_element_line("      <name>", texts.name, name_end);
  if (texts.described) text.put_element_line("      <description>", texts.description, "</description>");
  char* end = track::put_unsigned(track::put_text(text.line_space(), R"(      <Style id="track-)"), state.tracks);
  text.end_line(track::put_text(end, R"(">)"));
  text.put_line("        <LineStyle>");
  // Tracks count from 1 and colours from 0, so track 1 takes the first colour, and the colours
  // start over once all are used.
  const std::string_view colour = kml_track_colours[(state.tracks - 1) % kml_track_colours.size()];
  text.put_element_line("          <color>", colour, "</color>");
  text.put_line("          <width>3</width>");
  text.put_line("        </LineStyle>");
  text.put_line("      </Style>");
}

void put_points(BatchText& text, const PointRun& run, WriterState& state) {
  for (std::size_t i = run.begin; i < run.end; ++i) {
    const PointTime time{run.seconds_since_1970[i], run.second_fractions[i]};
    // Five points with starts at the first and fourth give segment 1 with three points, written
    // when the fourth arrives, and segment 2 with two, held until a later start or the track's
    // end.
    if (run.segment_starts[i] || state.points == 0) {
      end_segment(text, state);
      ++state.segments;
      state.first = time;
    }
    // Renewed with each point, so a segment of one point begins and ends at the same time.
    state.last = time;
    ++state.points;
    hold_tuple(text, run, i);
  }
}

void end_track(BatchText& text, WriterState& state) {
  end_segment(text, state);
  text.put_line("    </Folder>");
}

// A waypoint, or a route's point, as a Point placemark with its name, comment and time.
void put_named_point(BatchText& text, const PointRun& run, PointRole role, const PointTexts& texts,
                     WriterState& state) {
  // Takes one point, the run's first; others in the run would be passed over.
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
  end = put_tuple(end, run, i);
  text.end_line(track::put_text(end, "</coordinates></Point>"));
  text.end_line(track::put_text(track::put_text(text.line_space(), indent), "</Placemark>"));
  // A route's point is written as its own placemark and also held, so that end_route can draw the
  // line through them all.
  if (role == PointRole::route_point) {
    ++state.points;
    hold_tuple(text, run, i);
  }
}

void start_route(BatchText& text, const PointTexts& texts, WriterState& state) {
  keep_texts(state, texts.name, texts.comment);
  state.points = 0;
  text.put_line("    <Folder>");
  if (!texts.name.empty()) put_element(text, "      ", "name", texts.name);
  if (!texts.comment.empty()) put_element(text, "      ", "description", texts.comment);
}

// The line through the route's points, behind them (a route of one point: that point again).
void end_route(BatchText& text, WriterState& state) {
  // A route without points is left as a folder with just its name and comment.
  if (state.points > 0) {
    text.put_line("      <Placemark>");
    if (state.name_length > 0) put_element(text, "        ", "name", state.kept_name());
    put_held_geometry(text, "        ", state.points);
    text.put_line("      </Placemark>");
  }
  state.points = 0;
  text.put_line("    </Folder>");
}

void end_document(BatchText& text, WriterState& /*state*/) {
  for (std::string_view line : kml_document_end) text.put_line(line);
}

}  // namespace

// Designated initializers must follow the order in which DocumentWriter declares its members.
const DocumentWriter kml_writer{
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

}  // namespace gpx
