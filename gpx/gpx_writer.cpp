#include "gpx_writer.h"

#include <algorithm>
#include <span>

#include "fixed_writing.h"
#include "jst_shift.h"

namespace gpx {

namespace {

constexpr std::array<std::string_view, 2> document_start = {
    R"(<?xml version="1.0" encoding="UTF-8"?>)",
    R"(<gpx version="1.1" creator="drivelog-tracks gpxtrack )" DRIVELOG_TRACKS_VERSION
    R"(" xmlns="http://www.topografix.com/GPX/1/1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance")"
    R"( xsi:schemaLocation="http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd">)",
};

constexpr std::string_view point_start = R"(      <trkpt lat=")";
constexpr std::string_view point_between = R"(" lon=")";
constexpr std::string_view time_start = R"("><time>)";
constexpr std::string_view elevation_start = R"("><ele>)";
constexpr std::string_view elevation_end = "</ele><time>";
constexpr std::string_view point_end = "</time></trkpt>";
constexpr std::size_t utc_time_length = 20;  // "YYYY-MM-DDTHH:MM:SSZ"
constexpr std::size_t point_line_capacity =
    point_start.size() + track::fixed_text_capacity + point_between.size() + track::fixed_text_capacity +
    elevation_start.size() + elevation_text_capacity + elevation_end.size() + utc_time_length + point_end.size();
static_assert(point_line_capacity <= track::longest_line_reservation);
static_assert(xml_text_capacity + sizeof "    <desc></desc>" <= track::longest_line_reservation);

void put_element_line(track::TextOutput& out, std::string_view open, std::string_view text, std::string_view close) {
  char* const line = out.line_space(open.size() + text.size() + close.size());
  char* end = track::put_text(line, open);
  end = track::put_text(end, text);
  out.end_line(track::put_text(end, close));
}

void open_track(GpxWriter& writer) {
  track::TextOutput& out = *writer.out;
  const Document& document = writer.document;
  out.put_line("  <trk>");
  put_element_line(out, "    <name>", {document.track_name.data(), document.track_name_length}, "</name>");
  if (document.track_described) {
    put_element_line(out, "    <desc>", {document.track_description.data(), document.track_description_length},
                     "</desc>");
  }
  out.put_line("    <trkseg>");
  writer.document.track_open = true;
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
  if (units == no_units) return track::put_fixed(out, degrees, 0, 8, false);
  return track::put_scaled(out, false, static_cast<std::uint64_t>(units), 8);
}

void write_batch(GpxWriter& writer) {
  Batch& batch = writer.batch;
  if (batch.size == 0) return;
  writer.shift.transform(writer.shift.backend, ShiftBatch{std::span(batch.latitudes).first(batch.size),
                                                          std::span(batch.longitudes).first(batch.size),
                                                          std::span(batch.latitude_units).first(batch.size),
                                                          std::span(batch.longitude_units).first(batch.size)});
  track::TextOutput& out = *writer.out;
  for (std::size_t i = 0; i < batch.size; ++i) {
    if (!writer.document.track_open) {
      open_track(writer);
    } else if (batch.segment_starts[i]) {
      out.put_line("    </trkseg>");
      out.put_line("    <trkseg>");
    }
    char* const line = out.line_space(point_line_capacity);
    char* end = track::put_text(line, point_start);
    end = put_coordinate(end, batch.latitudes[i], batch.latitude_units[i]);
    end = track::put_text(end, point_between);
    end = put_coordinate(end, batch.longitudes[i], batch.longitude_units[i]);
    if (batch.elevation_decimals[i] == no_elevation) {
      end = track::put_text(end, time_start);
    } else {
      end = track::put_text(end, elevation_start);
      end = track::put_fixed(end, batch.elevations[i], 0, batch.elevation_decimals[i], false);
      end = track::put_text(end, elevation_end);
    }
    end = put_utc_time(end, writer.document.dates, batch.seconds_since_1970[i]);
    out.end_line(track::put_text(end, point_end));
  }
  batch.size = 0;
}

}  // namespace

void start_document(GpxWriter& writer) {
  for (std::string_view line : document_start) writer.out->put_line(line);
  writer.document.open = true;
}

void name_track(GpxWriter& writer, std::string_view name, std::string_view description) {
  Document& document = writer.document;
  document.track_name_length =
      static_cast<std::size_t>(put_xml_text(document.track_name.data(), name) - document.track_name.data());
  document.track_description_length = static_cast<std::size_t>(
      put_xml_text(document.track_description.data(), description) - document.track_description.data());
  document.track_described = true;
  document.track_open = false;
}

void name_track(GpxWriter& writer, std::string_view file_name) {
  Document& document = writer.document;
  document.track_name_length =
      static_cast<std::size_t>(put_xml_name(document.track_name.data(), file_name) - document.track_name.data());
  document.track_description_length = 0;
  document.track_described = false;
  document.track_open = false;
}

void add_point(GpxWriter& writer, double latitude, double longitude, std::int64_t seconds_since_1970,
               bool segment_start, double elevation, int elevation_decimals) {
  Batch& batch = writer.batch;
  batch.latitudes[batch.size] = latitude;
  batch.longitudes[batch.size] = longitude;
  batch.seconds_since_1970[batch.size] = seconds_since_1970;
  batch.segment_starts[batch.size] = segment_start;
  batch.elevations[batch.size] = elevation;
  batch.elevation_decimals[batch.size] = elevation_decimals;
  if (++batch.size == batch_size) write_batch(writer);
}

void end_track(GpxWriter& writer) {
  write_batch(writer);
  if (writer.document.track_open) {
    writer.out->put_line("    </trkseg>");
    writer.out->put_line("  </trk>");
    writer.document.track_open = false;
  }
}

void end_document(GpxWriter& writer) {
  if (!writer.document.open) return;
  end_track(writer);
  writer.out->put_line("</gpx>");
  writer.document.open = false;
}

}  // namespace gpx
