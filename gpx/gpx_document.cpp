/*
 * Turns the pipeline's steps into GPX lines, each function appending whole lines to the batch's
 * text and keeping no state of its own between calls. The caller's order of steps is therefore
 * what nests the elements: a track's start also opens its first segment, points may break that
 * segment, and the track's end closes whichever segment is open. Coordinates and times go through
 * shared helpers, so waypoints, route points and track points print them alike. The pipeline
 * reaches all of it through the table of functions at the end.
 */
#include "gpx_document.h"

#include <array>

#include "datum_shift.h"
#include "layout.h"
#include "stamp_shapes.h"
#include "track_reader.h"

namespace gpx {

namespace {

// The build stops here if a point's line or a description's line could outgrow the reservation for
// one line.
static_assert(point_line_capacity <= track::longest_line_reservation);
static_assert(xml_text_capacity + desc_open.size() + desc_close.size() <= track::longest_line_reservation);

void start_document(BatchText& text) {
  for (std::string_view line : gpx_document_start) text.put_line(line);
}

// A described track with an empty description still gets its desc line, because the flag decides
// and not the text.
void start_track(BatchText& text, const TrackTexts& texts) {
  text.put_line(trk_open);
  text.put_element_line(name_open, texts.name, name_close);
  if (texts.described) text.put_element_line(desc_open, texts.description, desc_close);
  text.put_line(trkseg_open);
}

void break_segment(BatchText& text) {
  text.put_line(trkseg_close);
  text.put_line(trkseg_open);
}

// "YYYY-MM-DDTHH:MM:SSZ", or "YYYY-MM-DDTHH:MM:SS.fffZ" with the fraction as written.
char* put_utc_time(char* out, track::DateMemo& dates, std::int64_t seconds_since_1970, SecondFraction fraction) {
  using track::utc_time_shape;
  const track::CivilTime t = dates.civil_from_seconds(seconds_since_1970);
  // The separators and the closing Z go in first and the digit fields then fill the gaps, all at
  // offsets from the same start, so `out` must not move before the last field.
  track::put_layout_literals<utc_time_shape>(out);
  track::put_digit_field<utc_time_shape, 'Y'>(out, static_cast<unsigned>(t.year));
  track::put_digit_field<utc_time_shape, 'M'>(out, t.month);
  track::put_digit_field<utc_time_shape, 'D'>(out, t.day);
  track::put_digit_field<utc_time_shape, 'h'>(out, t.hour);
  track::put_digit_field<utc_time_shape, 'm'>(out, t.minute);
  track::put_digit_field<utc_time_shape, 's'>(out, t.second);
  if (fraction.digits == 0) return out + utc_time_shape.size();
  // The fraction goes before the zone letter that ends the shape.
  out += utc_time_shape.size() - 1;
  *out++ = '.';
  // The digit count keeps leading zeros: ".050" is value 50 in 3 digits. With three digits the
  // text is 19 + 1 + 3 + 1 = 24 characters long.
  track::put_digits(out, fraction.value, fraction.digits);
  out += fraction.digits;
  *out++ = utc_time_shape.back();
  return out;
}

// "%.8f" of a coordinate, from its units where the datum shift knew them.
char* put_coordinate(char* out, double degrees, std::int64_t units) {
  if (units == datum::no_eight_decimal_units) return track::put_fixed(out, degrees, 0, 8, false);
  // The cast drops any sign, so only units of zero or more may get here: 3568123456 becomes
  // 35.68123456.
  return track::put_scaled(out, false, static_cast<std::uint64_t>(units), 8);
}

// GPX's longitudes lie in [-180, 180): the meridian of 180 degrees is written as -180.
constexpr std::string_view antimeridian = "180.00000000";
constexpr std::string_view antimeridian_west = "-180.00000000";
// The printed text decides, not the number, since rounding can reach 180: 179.999999996 prints as
// 180.00000000 and is rewritten, while 179.99999999 stays.
char* put_longitude(char* out, double degrees, std::int64_t units) {
  char* const end = put_coordinate(out, degrees, units);
  // Only a longitude that may print as 180 is looked at again.
  if (degrees < 179.999999 || std::string_view(out, static_cast<std::size_t>(end - out)) != antimeridian) return end;
  // This overwrites the text from its start and is one character longer, so the earlier end no
  // longer holds.
  return track::put_text(out, antimeridian_west);
}

void put_points(BatchText& text, const PointRun& run, track::DateMemo& dates) {
  for (std::size_t i = run.begin; i < run.end; ++i) {
    // start_track has just opened a segment for a run that opens its track, so a break at its
    // first point would leave an empty one. A run that continues a track does break there.
    if (run.segment_starts[i] && (i != run.begin || !run.opens_track)) break_segment(text);
    char* end = track::put_text(text.line_space(), point_start);
    end = put_coordinate(end, run.latitudes[i], run.latitude_units[i]);
    end = track::put_text(end, point_between);
    end = put_longitude(end, run.longitudes[i], run.longitude_units[i]);
    // Either branch finishes the lon attribute and the opening tag, and leaves a time element open
    // for the time below.
    if (run.elevation_decimals[i] == no_elevation) {
      end = track::put_text(end, time_start);
    } else {
      end = track::put_text(end, elevation_start);
      end = track::put_fixed(end, run.elevations[i], 0, run.elevation_decimals[i], false);
      end = track::put_text(end, elevation_end);
    }
    end = put_utc_time(end, dates, run.seconds_since_1970[i], run.second_fractions[i]);
    text.end_line(track::put_text(end, point_end));
  }
}

// The value is copied as it stands, so it must already be escaped.
void put_element(BatchText& text, std::string_view indent, ElementTags tags, std::string_view value) {
  char* end = track::put_text(track::put_text(text.line_space(), indent), element_indent);
  end = track::put_text(track::put_text(end, tags.open), value);
  text.end_line(track::put_text(end, tags.close));
}

// <wpt lat="…" lon="…"> or <rtept …>, its height, time, name and comment where it has them.
void put_named_point(BatchText& text, const PointRun& run, PointRole role, const PointTexts& texts,
                     track::DateMemo& dates) {
  // Only the run's first index is read; its end and opens_track play no part.
  const std::size_t i = run.begin;
  const bool waypoint = role == PointRole::waypoint;
  const std::string_view indent = waypoint ? waypoint_indent : route_point_indent;
  const std::string_view tag = waypoint ? wpt_tag : rtept_tag;
  char* end = track::put_text(track::put_text(text.line_space(), indent), "<");
  end = track::put_text(track::put_text(end, tag), R"( lat=")");
  end = put_coordinate(end, run.latitudes[i], run.latitude_units[i]);
  end = track::put_text(end, point_between);
  end = put_longitude(end, run.longitudes[i], run.longitude_units[i]);
  text.end_line(track::put_text(end, named_point_open_end));
  if (run.elevation_decimals[i] != no_elevation) {
    // put_element takes a finished value, so the height is formatted aside first.
    std::array<char, elevation_text_capacity> height{};
    const char* const height_end =
        track::put_fixed(height.data(), run.elevations[i], 0, run.elevation_decimals[i], false);
    put_element(text, indent, ele_tags, {height.data(), static_cast<std::size_t>(height_end - height.data())});
  }
  // Height, time, name and comment keep this order because the GPX schema fixes the sequence of a
  // point's children.
  if (run.seconds_since_1970[i] != no_time) {
    std::array<char, utc_time_length> time{};
    const char* const time_end = put_utc_time(time.data(), dates, run.seconds_since_1970[i], run.second_fractions[i]);
    put_element(text, indent, time_tags, {time.data(), static_cast<std::size_t>(time_end - time.data())});
  }
  if (!texts.name.empty()) put_element(text, indent, name_tags, texts.name);
  if (!texts.comment.empty()) put_element(text, indent, cmt_tags, texts.comment);
  end = track::put_text(track::put_text(text.line_space(), indent), "</");
  text.end_line(track::put_text(track::put_text(end, tag), ">"));
}

// The name and comment must come before the route's points, again by the schema's sequence.
void start_route(BatchText& text, const PointTexts& texts) {
  text.put_line(rte_open);
  if (!texts.name.empty()) put_element(text, waypoint_indent, name_tags, texts.name);
  if (!texts.comment.empty()) put_element(text, waypoint_indent, cmt_tags, texts.comment);
}

void end_route(BatchText& text) { text.put_line(rte_close); }

void end_track(BatchText& text) {
  text.put_line(trkseg_close);
  text.put_line(trk_close);
}

void end_document(BatchText& text) { text.put_line(gpx_close); }

}  // namespace

const DocumentWriter gpx_writer{
    .start_document = start_document,
    .put_named_point = put_named_point,
    .start_route = start_route,
    .end_route = end_route,
    .start_track = start_track,
    .put_points = put_points,
    .end_track = end_track,
    .end_document = end_document,
};

}  // namespace gpx
