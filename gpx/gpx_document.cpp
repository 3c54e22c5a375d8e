#include "gpx_document.h"

#include "datum_shift.h"
#include "track_reader.h"

namespace gpx {

namespace {

static_assert(point_line_capacity <= track::longest_line_reservation);
static_assert(xml_text_capacity + desc_open.size() + desc_close.size() <= track::longest_line_reservation);

void start_document(BatchText& text) {
  for (std::string_view line : gpx_document_start) text.put_line(line);
}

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

// "YYYY-MM-DDTHH:MM:SSZ"
char* put_utc_time(char* out, track::DateMemo& dates, std::int64_t seconds_since_1970) {
  const track::CivilTime t = dates.civil_from_seconds(seconds_since_1970);
  track::put_digits(out, static_cast<std::uint32_t>(t.year), 4);
  out[4] = '-';
  track::put_two_digits(out + 5, t.month);
  out[7] = '-';
  track::put_two_digits(out + 8, t.day);
  out[10] = 'T';
  out = track::put_clock_time(out + 11, t.hour, t.minute, t.second);
  *out++ = 'Z';
  return out;
}

// "%.8f" of a coordinate, from its units where the datum shift knew them.
char* put_coordinate(char* out, double degrees, std::int64_t units) {
  if (units == datum::no_units) return track::put_fixed(out, degrees, 0, 8, false);
  return track::put_scaled(out, false, static_cast<std::uint64_t>(units), 8);
}

void put_point(BatchText& text, const DocumentPoint& point, track::DateMemo& dates) {
  char* end = track::put_text(text.line_space(), point_start);
  end = put_coordinate(end, point.latitude, point.latitude_units);
  end = track::put_text(end, point_between);
  end = put_coordinate(end, point.longitude, point.longitude_units);
  if (point.elevation_decimals == no_elevation) {
    end = track::put_text(end, time_start);
  } else {
    end = track::put_text(end, elevation_start);
    end = track::put_fixed(end, point.elevation, 0, point.elevation_decimals, false);
    end = track::put_text(end, elevation_end);
  }
  end = put_utc_time(end, dates, point.seconds_since_1970);
  text.end_line(track::put_text(end, point_end));
}

void end_track(BatchText& text) {
  text.put_line(trkseg_close);
  text.put_line(trk_close);
}

void end_document(BatchText& text) { text.put_line(gpx_close); }

}  // namespace

const DocumentWriter gpx_writer{
    .start_document = start_document,
    .start_track = start_track,
    .break_segment = break_segment,
    .put_point = put_point,
    .end_track = end_track,
    .end_document = end_document,
};

}  // namespace gpx
