/*
 * Sets up the pipeline that a text file's lines are read into and decides how often the input is
 * read. The constructor opens the document, or one part of it, and writes the stops found
 * beforehand; read_in_passes then calls the reader's functions pass by pass. The functions that go
 * back in the file all move the one input in conversion.streams, so each call gives up the
 * position the one before it left.
 */
#include "text_document.h"

#include "datum_shift.h"
#include "stop_waypoints.h"

namespace gpxtrack {

namespace {

// The file's first line again, from its start.
std::string_view first_line_again(const TextConversion& conversion, documents::DocumentPipeline& pipeline) {
  conversion.rereading.restart(conversion.streams.in, conversion.streams.err, pipeline);
  std::string_view line;
  // An input with no line gives an empty view, which the caller cannot tell from an empty first
  // line.
  if (!conversion.streams.in.next_line(line)) line = {};
  return line;
}

}  // namespace

TextDocument::TextDocument(const TextConversion& conversion, datum::DatumShift shift, documents::PointLines point_lines)
    : pipeline_{conversion.writer, conversion.streams.out, conversion.streams.err, shift,
                point_lines,       conversion.workers},
      closing_{conversion.streams.in, pipeline_} {
  pipeline_.measure_with(conversion.roads.geodesic());
  if (conversion.part != nullptr && !conversion.part->part.first) {
    // Returns before the stops: the first part writes them, and a second copy would land in the
    // middle of the joined output.
    pipeline_.start_part(conversion.track_name);
    return;
  }
  pipeline_.start_document(conversion.track_name);
  if (conversion.stop_waypoints.empty()) return;
  // The stops lie on WGS 84 already: they are written out as they are before the file's points take its shift.
  datum::DatumShift& shift_now = pipeline_.shift_after_waiting();
  // A copy, because shift_now refers to the pipeline's own shift, which the next line overwrites.
  const datum::DatumShift file_shift = shift_now;
  shift_now = datum::unchanged_positions();
  for (const StopWaypoint& waypoint : conversion.stop_waypoints) {
    pipeline_.name_next_point(documents::PointRole::waypoint, waypoint.name(), {});
    pipeline_.add_point(waypoint.latitude, waypoint.longitude, waypoint.arrival, false);
  }
  // Without this the file's own points would go out unshifted.
  pipeline_.shift_after_waiting() = file_shift;
}

// The line ends the readers keep with the longest line they take: a CR and an LF.
constexpr std::uint64_t line_end_room = 2;

std::string_view line_at(const TextConversion& conversion, documents::DocumentPipeline& pipeline,
                         std::uint64_t offset) {
  conversion.rereading.restart_at(conversion.streams.in, conversion.streams.err, pipeline, offset,
                                  track::LineInput::longest_cut + line_end_room);
  std::string_view line;
  if (!conversion.streams.in.next_line(line)) line = {};
  return line;
}

void attach_part_lines(const TextConversion& conversion, documents::DocumentPipeline& pipeline, const TextPart& part) {
  // `end` is a place in the file, but the restart takes a length: a cut at 1000 with its end at
  // 1500 gives 500. The closing part ends where it starts and gets 0, so no line; no_line passes
  // through unchanged, as there is no end to subtract from.
  const std::uint64_t length = part.end == no_line ? no_line : part.end - part.cut.offset;
  conversion.rereading.restart_at(conversion.streams.in, conversion.streams.err, pipeline, part.cut.offset, length);
}

void read_in_passes(const TextConversion& conversion, documents::DocumentPipeline& pipeline,
                    std::string_view first_line, const PassReading& reading) {
  Rereading& again = conversion.rereading;
  if (conversion.part != nullptr) {
    const TextPart& part = conversion.part->part;
    if (part.cut.file_in_gpx_order) {
      reading.read_part(reading.state, Pass::all, part);
      return;
    }
    // The passes before the tracks' are the first part's, over the whole file.
    for (const Pass pass : reading.parts.first(reading.parts.size() - 1)) {
      // With three passes, the first part reads the whole file twice here, then its own lines for
      // the third below. `parts` must not be empty, or the size less one would wrap.
      if (part.first) reading.read_pass(reading.state, pass, first_line_again(conversion, pipeline));
    }
    reading.read_part(reading.state, reading.parts.back(), part);
    return;
  }
  if (!again.possible()) {
    // The only use of first_line: the other paths restart the input and read that line anew.
    reading.read_pass(reading.state, Pass::all, first_line);
  } else if (again.in_gpx_order(reading.order, conversion.streams.err, pipeline)) {
    reading.read_pass(reading.state, Pass::all, first_line_again(conversion, pipeline));
  } else {
    for (const Pass pass : reading.parts)
      reading.read_pass(reading.state, pass, first_line_again(conversion, pipeline));
  }
}

}  // namespace gpxtrack
