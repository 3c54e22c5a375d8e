#include "text_document.h"

#include "datum_shift.h"
#include "stop_waypoints.h"

namespace gpxtrack {

namespace {

// The file's first line again, from its start.
std::string_view first_line_again(const TextConversion& conversion, documents::DocumentPipeline& pipeline) {
  conversion.rereading.restart(conversion.streams.in, conversion.streams.err, pipeline);
  std::string_view line;
  if (!conversion.streams.in.next_line(line)) line = {};
  return line;
}

}  // namespace

TextDocument::TextDocument(const TextConversion& conversion, datum::DatumShift shift, documents::PointLines point_lines)
    : pipeline_{conversion.writer, conversion.streams.out, conversion.streams.err, shift,
                point_lines,       conversion.workers},
      closing_{conversion.streams.in, pipeline_} {
  pipeline_.measure_with(conversion.roads.geodesic());
  pipeline_.start_document(conversion.track_name);
  if (conversion.stop_waypoints.empty()) return;
  // The stops lie on WGS 84 already: they are written out as they are before the file's points take its shift.
  datum::DatumShift& shift_now = pipeline_.shift_after_waiting();
  const datum::DatumShift file_shift = shift_now;
  shift_now = datum::unchanged_positions();
  for (const StopWaypoint& waypoint : conversion.stop_waypoints) {
    pipeline_.name_next_point(documents::PointRole::waypoint, waypoint.name(), {});
    pipeline_.add_point(waypoint.latitude, waypoint.longitude, waypoint.arrival, false);
  }
  pipeline_.shift_after_waiting() = file_shift;
}

void read_in_passes(const TextConversion& conversion, documents::DocumentPipeline& pipeline,
                    std::string_view first_line, const PassReading& reading) {
  Rereading& again = conversion.rereading;
  if (!again.possible()) {
    reading.read_pass(reading.state, Pass::all, first_line);
  } else if (again.in_gpx_order(reading.order, conversion.streams.err, pipeline)) {
    reading.read_pass(reading.state, Pass::all, first_line_again(conversion, pipeline));
  } else {
    for (const Pass pass : reading.parts)
      reading.read_pass(reading.state, pass, first_line_again(conversion, pipeline));
  }
}

}  // namespace gpxtrack
