#include "gpx_writer.h"

#include <algorithm>
#include <span>
#include <system_error>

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

static_assert(point_line_capacity <= track::longest_line_reservation);
static_assert(xml_text_capacity + sizeof "    <desc></desc>" <= track::longest_line_reservation);

// Lines into a batch's text, which its capacity holds by construction.
struct BatchLines {
  Batch& batch;

  char* line_space() { return batch.text.data() + batch.text_length; }
  void end_line(char* end) {
    batch.text_length = static_cast<std::size_t>(track::put_text(end, line_end) - batch.text.data());
  }
  void put_line(std::string_view line) { end_line(track::put_text(line_space(), line)); }
  void put_element_line(std::string_view open, std::string_view text, std::string_view close) {
    end_line(track::put_text(track::put_text(track::put_text(line_space(), open), text), close));
  }
};

void open_track(GpxWriter& writer, BatchLines& lines) {
  const Document& document = writer.document;
  lines.put_line("  <trk>");
  lines.put_element_line("    <name>", {document.track_name.data(), document.track_name_length}, "</name>");
  if (document.track_described) {
    lines.put_element_line("    <desc>", {document.track_description.data(), document.track_description_length},
                           "</desc>");
  }
  lines.put_line("    <trkseg>");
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

// Shifts the batch's points and writes their lines into its text; touches
// the writer's shift and document, not its output.
void format_batch(GpxWriter& writer, Batch& batch) {
  writer.shift.transform(writer.shift.backend, ShiftBatch{std::span(batch.latitudes).first(batch.size),
                                                          std::span(batch.longitudes).first(batch.size),
                                                          std::span(batch.latitude_units).first(batch.size),
                                                          std::span(batch.longitude_units).first(batch.size)});
  BatchLines lines{batch};
  for (std::size_t i = 0; i < batch.size; ++i) {
    if (!writer.document.track_open) {
      open_track(writer, lines);
    } else if (batch.segment_starts[i]) {
      lines.put_line("    </trkseg>");
      lines.put_line("    <trkseg>");
    }
    char* end = track::put_text(lines.line_space(), point_start);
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
    lines.end_line(track::put_text(end, point_end));
  }
}

void put_batch_text(GpxWriter& writer, Batch& batch) {
  writer.out->put_ended_lines({batch.text.data(), batch.text_length});
  batch.text_length = 0;
  batch.size = 0;
}

void write_batch(GpxWriter& writer, Batch& batch) {
  if (batch.size == 0) return;
  format_batch(writer, batch);
  put_batch_text(writer, batch);
}

Batch& other_batch(Batches& batches) { return batches.pair[1 - batches.filling]; }

void format_other_batch(void* writer_address) {
  GpxWriter& writer = *static_cast<GpxWriter*>(writer_address);
  format_batch(writer, other_batch(*writer.batches));
}

// The batch in hand on the worker, if any, written out.
void write_formatted_batch(GpxWriter& writer) {
  Batches& batches = *writer.batches;
  if (!batches.other_formatted) return;
  writer.worker->wait();
  put_batch_text(writer, other_batch(batches));
  batches.other_formatted = false;
}

void pass_on_full_batch(GpxWriter& writer) {
  Batches& batches = *writer.batches;
  if (writer.worker == nullptr) {
    write_batch(writer, batches.pair[batches.filling]);
    return;
  }
  write_formatted_batch(writer);
  batches.filling = 1 - batches.filling;
  batches.other_formatted = true;
  writer.worker->start(format_other_batch, &writer);
}

}  // namespace

void format_in_background(GpxWriter& writer) {
  if (writer.worker != nullptr) return;
  try {
    writer.worker = std::make_unique<BatchWorker>();
  } catch (const std::system_error&) {
    // No second thread to be had: the batches are formatted in place.
  }
}

void write_waiting_points(GpxWriter& writer) {
  if (writer.worker != nullptr) write_formatted_batch(writer);
  Batches& batches = *writer.batches;
  write_batch(writer, batches.pair[batches.filling]);
}

void start_document(GpxWriter& writer) {
  for (std::string_view line : document_start) writer.out->put_line(line);
  writer.document.open = true;
}

void name_track(GpxWriter& writer, std::string_view name, std::string_view description) {
  write_waiting_points(writer);
  Document& document = writer.document;
  document.track_name_length =
      static_cast<std::size_t>(put_xml_text(document.track_name.data(), name) - document.track_name.data());
  document.track_description_length = static_cast<std::size_t>(
      put_xml_text(document.track_description.data(), description) - document.track_description.data());
  document.track_described = true;
  document.track_open = false;
}

void name_track(GpxWriter& writer, std::string_view file_name) {
  write_waiting_points(writer);
  Document& document = writer.document;
  document.track_name_length =
      static_cast<std::size_t>(put_xml_name(document.track_name.data(), file_name) - document.track_name.data());
  document.track_description_length = 0;
  document.track_described = false;
  document.track_open = false;
}

void add_point(GpxWriter& writer, double latitude, double longitude, std::int64_t seconds_since_1970,
               bool segment_start, double elevation, int elevation_decimals) {
  Batch& batch = writer.batches->pair[writer.batches->filling];
  batch.latitudes[batch.size] = latitude;
  batch.longitudes[batch.size] = longitude;
  batch.seconds_since_1970[batch.size] = seconds_since_1970;
  batch.segment_starts[batch.size] = segment_start;
  batch.elevations[batch.size] = elevation;
  batch.elevation_decimals[batch.size] = elevation_decimals;
  if (++batch.size == batch_size) pass_on_full_batch(writer);
}

void end_track(GpxWriter& writer) {
  write_waiting_points(writer);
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
