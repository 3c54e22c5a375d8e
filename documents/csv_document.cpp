/*
 * Turns runs of track points into CSV rows, one line a point. start_track sets the number and name
 * in CsvState that put_points repeats on each row. The segment and point counts live there too, so
 * a track may reach put_points in several runs.
 */
#include "csv_document.h"

#include "fixed_writing.h"

namespace documents {

namespace {

void start_document(void* /*context*/, BatchText& text, const DocumentTexts& /*texts*/) {
  text.end_line(
      track::put_text(track::put_text(text.line_space(csv_document_start_room), csv_byte_order_mark), csv_header));
}

void start_track(void* context, BatchText& /*text*/, const TrackTexts& texts) {
  CsvState& state = *static_cast<CsvState*>(context);
  ++state.tracks;
  state.segments = 0;
  state.points = 0;
  // Made into a CSV field once a track, not once a row.
  state.name.keep(put_csv_field, texts.name);
}

void put_points(void* context, BatchText& text, const PointRun& run) {
  CsvState& state = *static_cast<CsvState*>(context);
  for (std::size_t i = run.begin; i < run.end; ++i) {
    // The track's first point opens segment 1, marked or not; marks of 0, 0, 1, 0 give segments 1,
    // 1, 2, 2.
    if (state.points == 0 || run.segment_starts[i]) ++state.segments;
    ++state.points;
    char* end = track::put_unsigned(text.line_space(csv_point_room), state.tracks);
    *end++ = csv_separator;
    end = track::put_text(end, state.name.view());
    *end++ = csv_separator;
    end = track::put_unsigned(end, state.segments);
    *end++ = csv_separator;
    end = put_utc_time(end, state.dates, run.seconds_since_1970[i], run.second_fractions[i]);
    *end++ = csv_separator;
    end = put_zoned_time(end, state.jst_dates, run.seconds_since_1970[i], run.second_fractions[i],
                         track::jst_offset_seconds);
    *end++ = csv_separator;
    end = put_coordinate(end, run.latitudes[i], run.latitude_units[i]);
    *end++ = csv_separator;
    end = put_longitude(end, run.longitudes[i], run.longitude_units[i]);
    *end++ = csv_separator;
    // Without a height the row ends in its last separator, which keeps the eighth field, empty.
    if (run.elevation_decimals[i] != no_elevation) {
      end = put_elevation(end, run.elevations[i], run.elevation_decimals[i]);
    }
    text.end_line(end);
  }
}

}  // namespace

// The writer keeps a pointer to state, which must outlive it.
DocumentWriter csv_writer(CsvState& state) {
  return DocumentWriter{
      .context = &state,
      .start_document = start_document,
      .put_named_point = write_no_named_point,
      .start_route = write_no_route_start,
      .end_route = write_nothing,
      .start_track = start_track,
      .put_points = put_points,
      .end_track = write_nothing,
      .end_document = write_nothing,
      .rooms = csv_rooms,
  };
}

}  // namespace documents
