/*
 * Turns the calls of a document run into GPX lines, appended to a BatchText as they come, with
 * nothing held back for later. A track's start opens its first segment, its points add a line each
 * and break segments between them, and its end closes the last segment and the track, so these
 * calls must come in that order. Waypoints and route points share one function, which differs only
 * in tag and indent. The state passed as context serves the writing of times, in track points and
 * named points alike.
 */
#include "gpx_document.h"

#include <array>

#include "point_text.h"
#include "track_reader.h"

namespace documents {

namespace {

// Checked at compile time, so that a longer tag or text capacity stops the build rather than
// outgrowing a line's reservation.
static_assert(point_line_capacity <= track::longest_line_reservation);
static_assert(track::xml_text_capacity + desc_open.size() + desc_close.size() <= track::longest_line_reservation);

void start_document(void* /*context*/, BatchText& text, const DocumentTexts& /*texts*/) {
  for (std::string_view line : gpx_document_start) text.put_line(line);
}

void start_track(void* /*context*/, BatchText& text, const TrackTexts& texts) {
  text.put_line(trk_open);
  text.put_element_line(name_open, texts.name, name_close);
  // The flag decides, not the text: a described track with an empty description still gets its
  // element.
  if (texts.described) text.put_element_line(desc_open, texts.description, desc_close);
  text.put_line(trkseg_open);
}

// Relies on a segment being open already, and leaves a new one open.
void break_segment(BatchText& text) {
  text.put_line(trkseg_close);
  text.put_line(trkseg_open);
}

void put_points(void* context, BatchText& text, const PointRun& run) {
  GpxState& state = *static_cast<GpxState*>(context);
  for (std::size_t i = run.begin; i < run.end; ++i) {
    // start_track has already opened a segment, so the point that opens the track must not break
    // it, or an empty segment would come first. With starts at points 0 and 5 of a run that opens
    // its track, only 5 breaks; in a run that continues a track, a start at its first point breaks
    // too.
    if (run.segment_starts[i] && (i != run.begin || !run.opens_track)) break_segment(text);
    char* end = track::put_text(text.line_space(point_line_room), point_start);
    end = put_coordinate(end, run.latitudes[i], run.latitude_units[i]);
    end = track::put_text(end, point_between);
    end = put_longitude(end, run.longitudes[i], run.longitude_units[i]);
    // Both branches go straight on to the time, so the text after a height has to open the time as
    // well.
    if (run.elevation_decimals[i] == no_elevation) {
      end = track::put_text(end, time_start);
    } else {
      end = track::put_text(end, elevation_start);
      end = put_elevation(end, run.elevations[i], run.elevation_decimals[i]);
      end = track::put_text(end, elevation_end);
    }
    end = put_utc_time(end, state.dates, run.seconds_since_1970[i], run.second_fractions[i]);
    text.end_line(track::put_text(end, point_end));
  }
}

// An element of a named point or route, whose text takes at most text_room bytes.
void put_element(BatchText& text, std::string_view indent, ElementTags tags, std::string_view value,
                 std::size_t text_room) {
  // The room is reserved for the longest value, not this one, so a value must not exceed
  // text_room. It is copied as it stands, with no escaping here.
  char* end =
      track::put_text(track::put_text(text.line_space(element_line_room(tags, text_room)), indent), element_indent);
  end = track::put_text(track::put_text(end, tags.open), value);
  text.end_line(track::put_text(end, tags.close));
}

// <wpt lat="…" lon="…"> or <rtept …>, its height, time, name and comment where it has them.
void put_named_point(void* context, BatchText& text, const PointRun& run, PointRole role, const PointTexts& texts) {
  GpxState& state = *static_cast<GpxState*>(context);
  // Only the run's first point is read: one call writes one point.
  const std::size_t i = run.begin;
  const bool waypoint = role == PointRole::waypoint;
  const std::string_view indent = waypoint ? waypoint_indent : route_point_indent;
  const std::string_view tag = waypoint ? wpt_tag : rtept_tag;
  char* end = track::put_text(track::put_text(text.line_space(named_point_line_room), indent), tag_open);
  end = track::put_text(track::put_text(end, tag), latitude_attribute);
  end = put_coordinate(end, run.latitudes[i], run.latitude_units[i]);
  end = track::put_text(end, point_between);
  end = put_longitude(end, run.longitudes[i], run.longitude_units[i]);
  text.end_line(track::put_text(end, named_point_open_end));
  if (run.elevation_decimals[i] != no_elevation) {
    // Formatted on the stack first, because put_element takes finished text; the view is used up
    // before the array goes.
    std::array<char, elevation_text_capacity> height{};
    const char* const height_end = put_elevation(height.data(), run.elevations[i], run.elevation_decimals[i]);
    put_element(text, indent, ele_tags, {height.data(), static_cast<std::size_t>(height_end - height.data())},
                elevation_text_capacity);
  }
  if (run.seconds_since_1970[i] != no_time) {
    std::array<char, utc_time_length> time{};
    const char* const time_end =
        put_utc_time(time.data(), state.dates, run.seconds_since_1970[i], run.second_fractions[i]);
    put_element(text, indent, time_tags, {time.data(), static_cast<std::size_t>(time_end - time.data())},
                utc_time_length);
  }
  if (!texts.name.empty()) put_element(text, indent, name_tags, texts.name, track::xml_text_capacity);
  if (!texts.comment.empty()) put_element(text, indent, cmt_tags, texts.comment, track::xml_text_capacity);
  end = track::put_text(track::put_text(text.line_space(named_point_close_room), indent), end_tag_open);
  text.end_line(track::put_text(track::put_text(end, tag), tag_close));
}

void start_route(void* /*context*/, BatchText& text, const PointTexts& texts) {
  text.put_line(rte_open);
  // put_element adds one more indent, so the waypoint's indent puts a route's name level with a
  // waypoint's.
  if (!texts.name.empty()) put_element(text, waypoint_indent, name_tags, texts.name, track::xml_text_capacity);
  if (!texts.comment.empty()) put_element(text, waypoint_indent, cmt_tags, texts.comment, track::xml_text_capacity);
}

void end_route(void* /*context*/, BatchText& text) { text.put_line(rte_close); }

void end_track(void* /*context*/, BatchText& text) {
  text.put_line(trkseg_close);
  text.put_line(trk_close);
}

void end_document(void* /*context*/, BatchText& text) { text.put_line(gpx_close); }

}  // namespace

// Keeps only a pointer to the state, which must outlive the writer.
DocumentWriter gpx_writer(GpxState& state) {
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
      .rooms = gpx_rooms,
  };
}

}  // namespace documents
