/*
 * Turns points into GPX text a batch at a time: points gather in the filling batch, get their
 * positions read if they came as lines, are shifted and formatted into the batch's own text, and
 * then go to the output. Without workers a full batch takes these steps in place; with them, three
 * batches turn in a ring and the calling thread does the writing. The formatting step reads and
 * changes the document's state, so functions that change the track's texts first write every
 * waiting point. Callers start the document, name a track, add its points, end it before naming
 * another, and end the document last.
 */
#include "gpx_writer.h"

#include <algorithm>
#include <cstring>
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

// These stop the build if a point's line or a track's text line outgrows the reservation for one
// line.
static_assert(point_line_capacity <= track::longest_line_reservation);
// The name's line has the same 17 characters around its text as the description's, so one check
// serves both; sizeof adds one more for the terminating null.
static_assert(xml_text_capacity + sizeof "    <desc></desc>" <= track::longest_line_reservation);

// Lines into a batch's text, which its capacity holds by construction.
struct BatchLines {
  Batch& batch;

  // Where the next line begins. What is written here does not count as text until end_line moves
  // text_length past it.
  char* line_space() { return batch.text.data() + batch.text_length; }
  // Takes the pointer just behind the line's last character, which must lie in this batch's text,
  // and derives the new length from its distance to the start.
  void end_line(char* end) {
    batch.text_length = static_cast<std::size_t>(track::put_text(end, line_end) - batch.text.data());
  }
  void put_line(std::string_view line) { end_line(track::put_text(line_space(), line)); }
  void put_element_line(std::string_view open, std::string_view text, std::string_view close) {
    end_line(track::put_text(track::put_text(track::put_text(line_space(), open), text), close));
  }
};

// Runs when the first point that was not dropped arrives, so a track whose points are all dropped
// leaves no trace in the document.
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
  // The year gets exactly four digits, hence the range of 1 to 9999. Second 0 becomes
  // 1970-01-01T00:00:00Z. The lookup may update the memo, so only one thread at a time may format.
  const track::CivilTime t = dates.civil_from_seconds(seconds_since_1970);
  track::put_digits(out, static_cast<std::uint32_t>(t.year), 4);
  out[4] = '-';
  track::put_two_digits(out + 5, t.month);
  out[7] = '-';
  track::put_two_digits(out + 8, t.day);
  out[10] = 'T';
  // The date and its T fill 11 characters and the clock time 8, which leaves the Z as the
  // twentieth, as utc_time_length counts.
  out = track::put_clock_time(out + 11, t.hour, t.minute, t.second);
  *out++ = 'Z';
  return out;
}

// "%.8f" of a coordinate, from its units where the datum shift knew them.
char* put_coordinate(char* out, double degrees, std::int64_t units) {
  // Units are hundred-millionths of a degree, so 3568123456 is written as 35.68123456. They go
  // through an unsigned type and must not be negative; without units the degrees themselves are
  // rounded to eight decimals.
  if (units == datum::no_units) return track::put_fixed(out, degrees, 0, 8, false);
  return track::put_scaled(out, false, static_cast<std::uint64_t>(units), 8);
}

// Gives the points that came as lines their positions; the writer's reading
// touches only the batch and its own context.
void read_batch(GpxWriter& writer, Batch& batch) {
  // No reader is set when points come with their positions through add_point, and then there is
  // nothing to do.
  if (writer.point_lines.read != nullptr) writer.point_lines.read(writer.point_lines.context, batch);
}

// Shifts the batch's points and writes their lines into its text, noting
// where each dropped point would have been; touches the writer's shift and
// document, not its output.
void format_batch(GpxWriter& writer, Batch& batch) {
  // The spans end at batch.size because entries behind it may be left from an earlier filling.
  // Dropped points go through the shift as well; the loop below passes over them.
  writer.shift.transform(writer.shift.backend, datum::ShiftBatch{std::span(batch.latitudes).first(batch.size),
                                                                 std::span(batch.longitudes).first(batch.size),
                                                                 std::span(batch.latitude_units).first(batch.size),
                                                                 std::span(batch.longitude_units).first(batch.size)});
  BatchLines lines{batch};
  batch.drops = 0;
  for (std::size_t i = 0; i < batch.size; ++i) {
    if (batch.dropped[i]) {
      // The offset is the text's length so far. With the track already open and lines of 100
      // bytes, a drop after two written points is noted at 200, and put_batch_text reports it
      // between bytes 199 and 200.
      batch.drop_offsets[batch.drops] = batch.text_length;
      batch.drop_line_numbers[batch.drops++] = batch.line_numbers[i];
      continue;
    }
    // Opening a track also opens its first segment, so that point's own segment start is not
    // looked at; otherwise an empty segment would come first.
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
    // Both branches begin by closing the longitude's quote and finish with the time element open,
    // so the time follows in the same way. A height of 12.5 with two decimals is written as 12.50.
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

// The formatted batch to the output, each dropped point's news in its place.
void put_batch_text(GpxWriter& writer, Batch& batch) {
  const std::string_view text(batch.text.data(), batch.text_length);
  std::size_t written = 0;
  // Drops in a row share an offset, so the piece of text between them is empty and they are still
  // reported in order.
  for (std::size_t d = 0; d < batch.drops; ++d) {
    writer.out->put_ended_lines(text.substr(written, batch.drop_offsets[d] - written));
    written = batch.drop_offsets[d];
    writer.point_lines.dropped(writer.point_lines.context, batch.drop_line_numbers[d]);
  }
  writer.out->put_ended_lines(text.substr(written));
  // format_batch appends at text_length and does not reset it, so it has to be zero before the
  // batch is filled again.
  batch.text_length = 0;
  batch.drops = 0;
  batch.size = 0;
}

void write_batch(GpxWriter& writer, Batch& batch) {
  // Common when a track is named or ended with nothing waiting; the shift is then not called for
  // an empty batch.
  if (batch.size == 0) return;
  read_batch(writer, batch);
  format_batch(writer, batch);
  put_batch_text(writer, batch);
}

// The batch this many steps behind the one being filled in the ring.
Batch& batch_behind(Batches& batches, std::size_t steps) {
  // Adding the ring's size first keeps the unsigned subtraction from wrapping: with slot 0
  // filling, one step behind is (0 + 3 - 1) % 3 = 2 and two steps behind is 1.
  return *batches.ring[(batches.filling + batches.ring.size() - steps) % batches.ring.size()];
}

// Runs on the reader's thread and finds its batch from the filling index, which therefore must not
// move until the reader has been waited for.
void read_batch_behind(void* writer_address) {
  GpxWriter& writer = *static_cast<GpxWriter*>(writer_address);
  read_batch(writer, batch_behind(*writer.batches, 1));
}

void format_batch_behind(void* writer_address) {
  GpxWriter& writer = *static_cast<GpxWriter*>(writer_address);
  format_batch(writer, batch_behind(*writer.batches, 2));
}

// The reader alone tells, because start_workers makes both workers or leaves neither.
bool has_workers(const GpxWriter& writer) { return writer.reader != nullptr; }

// The batches in the workers' hands, finished and written, in their order.
void write_batches_in_hand(GpxWriter& writer) {
  Batches& batches = *writer.batches;
  // Both waits come before any batch is touched. The batch two behind is older and already
  // formatted, so it is written first; the one behind has only been read and is formatted here,
  // while the formatter is idle.
  writer.reader->wait();
  writer.formatter->wait();
  if (batches.in_formatting) put_batch_text(writer, batch_behind(batches, 2));
  if (batches.in_reading) {
    Batch& batch = batch_behind(batches, 1);
    format_batch(writer, batch);
    put_batch_text(writer, batch);
  }
  batches.in_formatting = false;
  batches.in_reading = false;
}

// With workers the ring turns: the full batch goes to be read, the one read
// goes to be formatted, and the one formatted is written and filled anew.
void start_workers(GpxWriter& writer) {
  // Cleared before the attempt, so that a failure to get threads is not repeated at every full
  // batch.
  writer.threads_wanted = false;
  try {
    for (std::unique_ptr<Batch>& batch : writer.batches->ring) {
      // Plain new leaves the arrays without initializers unset; make_unique would zero the whole
      // batch first, megabytes of text included.
      if (batch == nullptr) batch.reset(new Batch);
    }
    writer.reader = std::make_unique<BatchWorker>();
    writer.formatter = std::make_unique<BatchWorker>();
  } catch (const std::system_error&) {
    // No threads to be had: the batches are read and formatted in place.
    writer.reader.reset();
    // The reader may already exist when making the formatter fails, so both are let go and
    // has_workers stays false.
    writer.formatter.reset();
  }
}

// Batch A fills slot 0 and goes to be read. When B has filled slot 1, A goes to be formatted and B
// to be read. When C has filled slot 2, A is written and its slot 0 is free to fill again.
void pass_on_full_batch(GpxWriter& writer) {
  Batches& batches = *writer.batches;
  if (writer.threads_wanted) start_workers(writer);
  if (!has_workers(writer)) {
    write_batch(writer, *batches.ring[batches.filling]);
    return;
  }
  // The workers find their batches through the filling index, so both must be idle before it
  // moves.
  writer.reader->wait();
  writer.formatter->wait();
  if (batches.in_formatting) put_batch_text(writer, batch_behind(batches, 2));
  batches.filling = (batches.filling + 1) % batches.ring.size();
  // What was being read is two behind once the index has moved, so the formatter starts only after
  // the move.
  batches.in_formatting = batches.in_reading;
  if (batches.in_formatting) writer.formatter->start(format_batch_behind, &writer);
  // Set even where there is nothing to read, so that the batch still takes its turn and reaches
  // the formatter next time.
  batches.in_reading = true;
  if (writer.point_lines.read != nullptr) writer.reader->start(read_batch_behind, &writer);
}

Batch& filling_batch(GpxWriter& writer) { return *writer.batches->ring[writer.batches->filling]; }

// What every point has, and the batch passed on once it is full.
void add_to_batch(GpxWriter& writer, Batch& batch, std::int64_t seconds_since_1970, bool segment_start,
                  int elevation_decimals) {
  batch.seconds_since_1970[batch.size] = seconds_since_1970;
  batch.segment_starts[batch.size] = segment_start;
  batch.elevation_decimals[batch.size] = elevation_decimals;
  // Slots are used again, and an earlier reading may have left its mark here.
  batch.dropped[batch.size] = false;
  // Passing the batch on may hand it to a worker, so the point must be complete by now and the
  // caller must leave the batch alone afterwards.
  if (++batch.size == batch_size) pass_on_full_batch(writer);
}

}  // namespace

// Only notes the wish; pass_on_full_batch starts the threads. Where workers already run, nothing
// changes.
void format_in_background(GpxWriter& writer) { writer.threads_wanted = !has_workers(writer); }

void let_go_of_point_lines(GpxWriter& writer) {
  if (has_workers(writer)) {
    writer.reader->wait();
    writer.formatter->wait();
  }
  // Cleared only after the waits, since a running reader still uses these pointers.
  writer.point_lines = PointLines{};
}

void write_waiting_points(GpxWriter& writer) {
  // The batches in the workers' hands hold older points than the filling one, so they are written
  // first.
  if (has_workers(writer)) write_batches_in_hand(writer);
  Batches& batches = *writer.batches;
  write_batch(writer, *batches.ring[batches.filling]);
}

void start_document(GpxWriter& writer) {
  for (std::string_view line : document_start) writer.out->put_line(line);
  writer.document.open = true;
}

void name_track(GpxWriter& writer, std::string_view name, std::string_view description) {
  // Waiting points may still have to open the earlier track under its own name, so they are
  // written before the texts change.
  write_waiting_points(writer);
  Document& document = writer.document;
  document.track_name_length =
      static_cast<std::size_t>(put_xml_text(document.track_name.data(), name) - document.track_name.data());
  document.track_description_length = static_cast<std::size_t>(
      put_xml_text(document.track_description.data(), description) - document.track_description.data());
  document.track_described = true;
  // Makes the next point open a new track. It writes no closing lines; those come from end_track,
  // which has to be called before this.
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
  Batch& batch = filling_batch(writer);
  batch.latitudes[batch.size] = latitude;
  batch.longitudes[batch.size] = longitude;
  batch.elevations[batch.size] = elevation;
  add_to_batch(writer, batch, seconds_since_1970, segment_start, elevation_decimals);
}

void add_point_line(GpxWriter& writer, std::string_view line, std::uint64_t line_number,
                    std::int64_t seconds_since_1970, bool segment_start) {
  Batch& batch = filling_batch(writer);
  // A longer line is cut to its slot. The length is kept in eight bits, so the slot must not
  // exceed 255.
  const std::size_t length = std::min(line.size(), point_line_slot);
  std::memcpy(batch.lines[batch.size].data(), line.data(), length);
  batch.line_lengths[batch.size] = static_cast<std::uint8_t>(length);
  batch.line_numbers[batch.size] = line_number;
  add_to_batch(writer, batch, seconds_since_1970, segment_start, no_elevation);
}

void end_track(GpxWriter& writer) {
  // Writing the waiting points may be what opens the track, so track_open is looked at only
  // afterwards.
  write_waiting_points(writer);
  if (writer.document.track_open) {
    writer.out->put_line("    </trkseg>");
    writer.out->put_line("  </trk>");
    writer.document.track_open = false;
  }
}

void end_document(GpxWriter& writer) {
  // The flag also makes a second call write nothing.
  if (!writer.document.open) return;
  end_track(writer);
  writer.out->put_line("</gpx>");
  writer.document.open = false;
}

}  // namespace gpx
