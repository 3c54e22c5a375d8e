/*
 * Turns the steps of a document into KML text through a table of functions that share one KmlState
 * behind the context pointer. Placemark heads and times go straight to the text, while coordinates
 * are held back, because whether a geometry keeps its heights is known only at its last point. A
 * line segment fills two holds, gx:coords in the first and LineString tuples in the second, which
 * end_segment splices in; a route fills the first, which end_route splices in. The start and end
 * steps must enclose their points, since they reset the counts and write what is still waiting.
 */
#include "kml_document.h"

#include "fixed_writing.h"

namespace documents {

namespace {

// Valid only for the pointer that kml_writer stores as the context, which is the address of a
// KmlState.
KmlState& state_of(void* context) { return *static_cast<KmlState*>(context); }

// The value is written as it comes, so it must already be XML text, and value_room must be at
// least its length: the space is asked for before anything is written.
void put_element(BatchText& text, std::string_view indent, std::string_view tag, std::string_view value,
                 std::size_t value_room) {
  char* end = track::put_text(text.line_space(kml_element_room(indent, tag, value_room)), indent);
  end = track::put_text(track::put_text(end, kml_tag_open), tag);
  end = track::put_text(track::put_text(track::put_text(end, kml_tag_close), value), kml_end_tag_open);
  text.end_line(track::put_text(track::put_text(end, tag), kml_tag_close));
}

// "lon,lat" or "lon,lat,height": KML's order; the height between marks where it is held.
char* put_tuple(char* out, const KeptPoint& point, bool marked) {
  out = put_longitude(out, point.longitude, point.longitude_units);
  out = track::put_text(out, kml_tuple_separator);
  out = put_coordinate(out, point.latitude, point.latitude_units);
  // A point without a height writes no mark at all, so marks come in pairs. HeldText flips between
  // inside and outside at each mark, and a single one would turn the sense of the text behind it.
  if (!point.has_height()) return out;
  // The mark stands before the separator, so that leaving out the height takes its comma too:
  // "139.5,35.5" stays, not "139.5,35.5,".
  if (marked) *out++ = height_mark;
  out = track::put_text(out, kml_tuple_separator);
  out = put_elevation(out, point.elevation, point.elevation_decimals);
  if (marked) *out++ = height_mark;
  return out;
}

// A gx:coord's "lon lat height", the height between marks.
char* put_track_coordinate(char* out, const KeptPoint& point) {
  out = track::put_text(out, kml_gx_coord_open);
  out = put_longitude(out, point.longitude, point.longitude_units);
  out = track::put_text(out, kml_coord_separator);
  out = put_coordinate(out, point.latitude, point.latitude_units);
  // The marks lie within the element, so the closing tag stays when the height is dropped.
  if (point.has_height()) {
    *out++ = height_mark;
    out = track::put_text(out, kml_coord_separator);
    out = put_elevation(out, point.elevation, point.elevation_decimals);
    *out++ = height_mark;
  }
  return track::put_text(out, kml_gx_coord_close);
}

// Used for route points, which go to the first hold; a later point may still lack a height, hence
// the marks.
void hold_tuple(BatchText& text, const KeptPoint& point) {
  char* const out = track::put_text(text.held_space(kml_held_tuple_room), kml_coordinates_indent);
  text.end_held_line(put_tuple(out, point, true));
}

// An indented line of one literal text.
void put_indented(BatchText& text, std::string_view indent, std::string_view line) {
  text.end_line(
      track::put_text(track::put_text(text.line_space(line_room({indent.size(), line.size()})), indent), line));
}

// The geometry of held tuples on the road given: a point where there is
// one, a line through them where there are more (a LineString takes two or more).
void put_held_geometry(BatchText& text, std::uint64_t points, bool second_road, bool heights) {
  // One point gives a Point, two or more a LineString. tessellate belongs to the LineString and is
  // left out for a Point.
  const bool line = points > 1;
  const std::string_view indent = kml_placemark_indent;
  put_indented(text, indent, line ? kml_line_string_open : kml_point_open);
  if (line) put_indented(text, indent, kml_tessellate);
  put_indented(text, indent, kml_coordinates_open);
  // A segment's tuples are in the second hold because its gx:coords took the first; a route has
  // tuples alone, in the first.
  if (second_road) {
    text.splice_second_held(heights);
  } else {
    text.splice_held(heights);
  }
  put_indented(text, indent, kml_coordinates_close);
  put_indented(text, indent, line ? kml_line_string_close : kml_point_close);
}

// A time between its open and close text, behind what `out` holds of its line.
void put_time(char* out, BatchText& text, track::DateMemo& dates, std::string_view open, const PointTime& time,
              std::string_view close) {
  // `out` must lie in line space already asked for, with room left for both texts and the time;
  // this call ends that line.
  char* end = track::put_text(out, open);
  end = put_utc_time(end, dates, time.seconds_since_1970, time.fraction);
  text.end_line(track::put_text(end, close));
}

void start_document(void* /*context*/, BatchText& text, const DocumentTexts& texts) {
  // Stops before the last entry, which is the opening <name> and shares its line with the
  // document's name.
  for (std::size_t i = 0; i + 1 < kml_document_start.size(); ++i) text.put_line(kml_document_start[i]);
  text.put_element_line(kml_document_start.back(), texts.name, kml_name_close);
  for (std::size_t c = 0; c < kml_track_colours.size(); ++c) {
    char* end = track::put_text(
        text.line_space(line_room({kml_style_open.size(), kml_colour_number_room, kml_style_open_end.size()})),
        kml_style_open);
    // Ids run from 1 to 8, the numbers that put_style_url refers to.
    end = track::put_unsigned(end, c + 1);
    text.end_line(track::put_text(end, kml_style_open_end));
    text.put_line(kml_line_style_open);
    text.put_element_line(kml_color_open, kml_track_colours[c], kml_color_close);
    text.put_line(kml_width_line);
    text.put_line(kml_line_style_close);
    text.put_line(kml_style_close);
  }
}

// The open track's style: its colour's, which cycle over the palette.
void put_style_url(BatchText& text, std::string_view indent, const KmlState& state) {
  char* end = track::put_text(track::put_text(text.line_space(kml_style_url_room(indent)), indent), kml_style_url_open);
  // start_track has already counted this track, so tracks is at least 1: track 1 gives colour 1,
  // track 8 gives 8 and track 9 gives 1 again.
  end = track::put_unsigned(end, (state.tracks - 1) % kml_track_colours.size() + 1);
  text.end_line(track::put_text(end, kml_style_url_close));
}

// A segment's placemark head: its track's name and its number, so that
// readers that leave out the folders tell the tracks apart ("Segment N" for a track without a name).
void start_segment_placemark(BatchText& text, const KmlState& state) {
  // Leaves the placemark open for the caller to close. Segment 2 of a track named "Home" becomes
  // "Home, segment 2", without a name "Segment 2".
  text.put_line(kml_placemark_open);
  char* end = track::put_text(text.line_space(kml_segment_name_room), kml_placemark_name_open);
  end = state.name.length == 0 ? track::put_text(end, kml_unnamed_segment)
                               : track::put_text(track::put_text(end, state.name.view()), kml_segment_behind_name);
  end = track::put_unsigned(end, state.segments);
  text.end_line(track::put_text(end, kml_name_close));
}

void put_when(BatchText& text, KmlState& state, const PointTime& time) {
  put_time(text.line_space(kml_when_room), text, state.dates, kml_when_open, time, kml_when_close);
}

// A point of a line segment: its time now, its gx:coord and its tuple in the line behind it.
void put_track_point(BatchText& text, KmlState& state, const KeptPoint& point) {
  // The times are written at once and the gx:coords held, so in the gx:Track all times come before
  // all coordinates. Readers pair them by position, so each point must add exactly one of both.
  put_when(text, state, point.time);
  char* const coordinate = track::put_text(text.held_space(kml_held_coord_room), kml_coordinates_indent);
  text.end_held_line(put_track_coordinate(coordinate, point));
  char* const tuple = track::put_text(text.second_held_space(kml_held_tuple_room), kml_coordinates_indent);
  text.end_second_held_line(put_tuple(tuple, point, true));
}

// A segment's end: a segment of one point is a Point placemark with its
// time; a line closes its gx:Track and is written again as a LineString
// placemark with its time span, for readers of plain KML.
void end_segment(BatchText& text, KmlState& state) {
  // Nothing is open, as at a track's first point, so there is nothing to end.
  if (state.points == 0) return;
  if (state.points == 1) {
    start_segment_placemark(text, state);
    text.put_line(kml_time_stamp_open);
    // A lone point has written and held nothing so far; its whole placemark comes from
    // state.opening.
    put_when(text, state, state.opening.time);
    text.put_line(kml_time_stamp_close);
    put_style_url(text, kml_placemark_indent, state);
    char* end = track::put_text(text.line_space(kml_point_line_room), kml_placemark_indent);
    // Unmarked, since this goes straight to the text and not through a hold that takes marks out.
    end = put_tuple(track::put_text(end, kml_point_coordinates_open), state.opening, false);
    text.end_line(track::put_text(end, kml_point_coordinates_close));
    text.put_line(kml_placemark_close);
    state.points = 0;
    return;
  }
  // The segment is complete here, so heights_throughout is final and settles both geometries
  // alike.
  text.splice_held(state.heights_throughout);
  text.put_line(kml_gx_track_close);
  text.put_line(kml_placemark_close);
  start_segment_placemark(text, state);
  text.put_line(kml_time_span_open);
  // The span runs from the first point to the last in the order they came; the times are not
  // compared.
  put_time(text.line_space(line_room({kml_begin_open.size(), utc_time_length, kml_begin_close.size()})), text,
           state.dates, kml_begin_open, state.first, kml_begin_close);
  put_time(text.line_space(line_room({kml_end_open.size(), utc_time_length, kml_end_close.size()})), text, state.dates,
           kml_end_open, state.last, kml_end_close);
  text.put_line(kml_time_span_close);
  put_style_url(text, kml_placemark_indent, state);
  put_held_geometry(text, state.points, true, state.heights_throughout);
  text.put_line(kml_placemark_close);
  // Back to zero, so that a further call before the next point writes nothing.
  state.points = 0;
}

void start_track(void* context, BatchText& text, const TrackTexts& texts) {
  KmlState& state = state_of(context);
  // Counted before put_style_url below, which works out the colour from it.
  ++state.tracks;
  state.segments = 0;
  state.points = 0;
  // Kept because the segments' placemarks, written in later steps, repeat the track's name.
  state.name.keep(track::put_text, texts.name);
  text.put_line(kml_folder_open);
  text.put_element_line(kml_folder_name_open, texts.name, kml_name_close);
  if (texts.described) text.put_element_line(kml_folder_description_open, texts.description, kml_description_close);
  put_style_url(text, kml_element_indent, state);
}

// A segment's first point waits for a second, which makes it a line.
void put_points(void* context, BatchText& text, const PointRun& run) {
  KmlState& state = state_of(context);
  for (std::size_t i = run.begin; i < run.end; ++i) {
    const KeptPoint point = kept_point(run, i);
    // A segment may go on over several runs, as its state outlives the call. A track's first point
    // opens a segment even where it is not flagged as a start.
    if (run.segment_starts[i] || state.points == 0) {
      // Must come before the assignments below: it still reads the old segment's number, opening
      // point, times and heights.
      end_segment(text, state);
      ++state.segments;
      state.first = point.time;
      state.last = point.time;
      state.opening = point;
      state.heights_throughout = point.has_height();
      state.points = 1;
      continue;
    }
    // For points A, B, C: A is just remembered, B writes the head and then the times of A and B, C
    // writes its own. This is why the held rooms count two points.
    if (state.points == 1) {
      start_segment_placemark(text, state);
      put_style_url(text, kml_placemark_indent, state);
      text.put_line(kml_gx_track_open);
      put_track_point(text, state, state.opening);
    }
    put_track_point(text, state, point);
    // One point without a height makes this false for the rest of the segment.
    state.heights_throughout = state.heights_throughout && point.has_height();
    state.last = point.time;
    ++state.points;
  }
}

void end_track(void* context, BatchText& text) {
  // The last segment has no following start to end it, so it is written here, before its folder
  // closes.
  end_segment(text, state_of(context));
  text.put_line(kml_folder_close);
}

// A waypoint, or a route's point, as a Point placemark with its name, comment and time.
void put_named_point(void* context, BatchText& text, const PointRun& run, PointRole role, const PointTexts& texts) {
  KmlState& state = state_of(context);
  // Just the run's first point is read, so the run must not be empty.
  const std::size_t i = run.begin;
  const bool waypoint = role == PointRole::waypoint;
  // Waypoints sit directly in the Document, at 4 and 6 spaces; route points in their route's
  // Folder, at 6 and 8.
  const std::string_view indent = waypoint ? kml_folder_indent : kml_element_indent;
  const std::string_view inner = waypoint ? kml_element_indent : kml_placemark_indent;
  put_indented(text, indent, kml_placemark_tag_open);
  if (!texts.name.empty()) put_element(text, inner, kml_name_tag, texts.name, track::xml_text_capacity);
  if (!texts.comment.empty()) {
    put_element(text, inner, kml_description_tag, texts.comment, track::xml_text_capacity);
  }
  // A point without a time gets no TimeStamp.
  if (run.seconds_since_1970[i] != no_time) {
    char* const end = track::put_text(text.line_space(kml_named_point_time_room), inner);
    put_time(end, text, state.dates, kml_time_stamp_when_open,
             PointTime{run.seconds_since_1970[i], run.second_fractions[i]}, kml_time_stamp_when_close);
  }
  const KeptPoint point = kept_point(run, i);
  // kml_point_line_room counts the deeper indent of 8, so it covers a waypoint's 6 as well.
  char* end = track::put_text(track::put_text(text.line_space(kml_point_line_room), inner), kml_point_coordinates_open);
  end = put_tuple(end, point, false);
  text.end_line(track::put_text(end, kml_point_coordinates_close));
  put_indented(text, indent, kml_placemark_tag_close);
  if (role == PointRole::route_point) {
    // start_route does not reset the flag, so the first point ignores what an earlier geometry
    // left in it: after false, a first point with a height gives true.
    state.heights_throughout = (state.points == 0 || state.heights_throughout) && point.has_height();
    ++state.points;
    // Waypoints are neither counted nor held, so they add nothing to a route's line.
    hold_tuple(text, point);
  }
}

void start_route(void* context, BatchText& text, const PointTexts& texts) {
  KmlState& state = state_of(context);
  // Kept for the line's placemark in end_route. Name and points are the same fields a track uses,
  // so a route and a track can't be open at once.
  state.name.keep(track::put_text, texts.name);
  state.points = 0;
  text.put_line(kml_folder_open);
  if (!texts.name.empty()) put_element(text, kml_element_indent, kml_name_tag, texts.name, track::xml_text_capacity);
  if (!texts.comment.empty()) {
    put_element(text, kml_element_indent, kml_description_tag, texts.comment, track::xml_text_capacity);
  }
}

// The line through the route's points, behind them (a route of one point: that point again).
void end_route(void* context, BatchText& text) {
  KmlState& state = state_of(context);
  // A route without points held nothing and gets no line placemark, just its folder.
  if (state.points > 0) {
    text.put_line(kml_placemark_open);
    if (state.name.length > 0) {
      put_element(text, kml_placemark_indent, kml_name_tag, state.name.view(), track::xml_text_capacity);
    }
    // Splices the first hold, where hold_tuple put the route's points.
    put_held_geometry(text, state.points, false, state.heights_throughout);
    text.put_line(kml_placemark_close);
  }
  state.points = 0;
  text.put_line(kml_folder_close);
}

void end_document(void* /*context*/, BatchText& text) {
  for (std::string_view line : kml_document_end) text.put_line(line);
}

}  // namespace

// The writer keeps a pointer to `state`, which must outlive it. The track count is not reset by
// the steps, so a state used again would go on with the colours where it stopped.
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
