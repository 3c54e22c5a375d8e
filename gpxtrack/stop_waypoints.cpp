/*
 * Finds the stops in a stream of positions and turns each into a waypoint whose name tells its
 * times and length. Points arrive by two roads: a walk over a drive log file, or the points a
 * document pipeline hands to its writer. Both make fixes of them, mark where a segment begins and
 * feed a stop finder that keeps its state from one fix to the next. Points must therefore come in
 * order, and the finder must be finished after the last one to give up a stop it still holds.
 */
#include "stop_waypoints.h"

#include <cmath>
#include <memory>
#include <optional>

#include "drive_log.h"
#include "drive_log_file.h"
#include "fixed_writing.h"
#include "jst_shift.h"
#include "text_output.h"
#include "trip_measure.h"

namespace gpxtrack {

namespace {

constexpr std::int64_t seconds_per_day = 24 * 60 * 60;
constexpr double seconds_per_minute = 60;

// "hh:mm" of the time in Japan Standard Time.
char* put_clock(char* out, std::int64_t seconds_since_1970) {
  // The remainder of a negative time is negative in C++, so a day is added below. For -40000, with
  // Japan nine hours ahead: -7600, then 78800, which gives 21:53. Seconds are cut off, not
  // rounded.
  std::int64_t of_day = (seconds_since_1970 + track::jst_offset_seconds) % seconds_per_day;
  if (of_day < 0) of_day += seconds_per_day;
  track::put_digits(out, static_cast<std::uint32_t>(of_day / 3600), 2);
  out[2] = ':';
  track::put_digits(out + 3, static_cast<std::uint32_t>(of_day / 60 % 60), 2);
  return out + clock_shape.size();
}

// What the walk's steps feed: the finder, whether the next point starts a block, and what it found.
struct Collecting {
  stops::StopFinder finder{};
  // True from the start, so the first point begins a segment even if no block was announced before
  // it.
  bool block_opens = true;
  std::vector<StopWaypoint> found;
};

void start_block(void* context, const drive_log::BlockHeader& /*header*/) {
  static_cast<Collecting*>(context)->block_opens = true;
}

void take_point(void* context, const drive_log::DriveRecord& record, const drive_log::Judgement& judgement) {
  Collecting& collecting = *static_cast<Collecting*>(context);
  stops::Fix fix;
  fix.latitude = static_cast<double>(record.latitude) / drive_log::binary_units_per_degree;
  fix.longitude = static_cast<double>(record.longitude) / drive_log::binary_units_per_degree;
  fix.time.seconds_since_1970 = record.time;
  // Only the first point behind a block's start takes the flag. A block without points leaves it
  // set for the next point that comes.
  fix.starts = collecting.block_opens || judgement.segment_start ? stops::Break::segment : stops::Break::none;
  collecting.block_opens = false;
  if (const std::optional<stops::Stop> stop = stops::add_fix(collecting.finder, fix)) {
    collecting.found.push_back(stop_waypoint(*stop));
  }
}

void write_nowhere(void* /*context*/, std::string_view /*bytes*/) {}

StopCollecting& collecting_of(void* context) { return *static_cast<StopCollecting*>(context); }

void start_nothing(void* /*context*/, documents::BatchText& /*text*/, const documents::DocumentTexts& /*texts*/) {}

// The flag waits for the track's first point, in whichever run that comes; later runs of the same
// track go on without a break.
void open_track(void* context, documents::BatchText& /*text*/, const documents::TrackTexts& /*texts*/) {
  collecting_of(context).track_opens = true;
}

// The finder needs no step's length: the waypoints carry no sums.
void collect_points(void* context, documents::BatchText& /*text*/, const documents::PointRun& run) {
  StopCollecting& collecting = collecting_of(context);
  for (std::size_t i = run.begin; i < run.end; ++i) {
    const documents::MeasuredPoint point = documents::measured_point(run, i);
    stops::Fix fix;
    fix.latitude = point.latitude;
    fix.longitude = point.longitude;
    fix.time = stops::FixTime{point.time.seconds_since_1970, point.time.fraction.value, point.time.fraction.digits};
    fix.starts = collecting.track_opens || run.segment_starts[i] ? stops::Break::segment : stops::Break::none;
    collecting.track_opens = false;
    if (const std::optional<stops::Stop> stop = stops::add_fix(collecting.finder, fix)) {
      collecting.found.push_back(stop_waypoint(*stop));
    }
  }
}

// It writes nothing: the rooms of its steps are none.
constexpr documents::WriterRooms no_rooms{
    .document_start = 0,
    .named_point = 0,
    .route_start = 0,
    .route_end = 0,
    .track_start = 0,
    .segment_break = 0,
    .point = 0,
    .track_end = 0,
    .document_end = 0,
};

}  // namespace

StopWaypoint stop_waypoint(const stops::Stop& stop) {
  StopWaypoint waypoint;
  waypoint.latitude = stop.latitude;
  waypoint.longitude = stop.longitude;
  waypoint.arrival = stop.arrival.seconds_since_1970;
  char* out = track::put_text(waypoint.name_bytes.data(), stop_name_start);
  out = put_clock(out, stop.arrival.seconds_since_1970);
  out = track::put_text(out, en_dash);
  out = put_clock(out, stop.departure.seconds_since_1970);
  out = track::put_text(out, minutes_joint);
  // Rounded to the nearest minute, halves up: 440 seconds give 7, 450 give 8. The clocks drop
  // their seconds instead, so their difference can be a minute off this number.
  out = track::put_unsigned(out, static_cast<std::uint64_t>(std::llround(stop.seconds / seconds_per_minute)));
  out = track::put_text(out, minutes_end);
  waypoint.name_length = static_cast<std::size_t>(out - waypoint.name_bytes.data());
  return waypoint;
}

std::vector<StopWaypoint> find_stop_waypoints(const char* path, const stops::StopSettings& settings) {
  const auto collecting = std::make_unique<Collecting>();
  collecting->finder.settings = settings;
  track::TextOutput nowhere;
  nowhere.attach_sink(write_nowhere, nullptr);
  const auto file = std::make_unique<drive_log::InputFile>();
  const drive_log::Sink sink{.context = collecting.get(), .block_start = start_block, .point = take_point};
  try {
    drive_log::open_or_fail(*file, path, nowhere);
    // The sink points into the collecting state, which must outlive this walk. Messages and output
    // both go to the sink that discards them.
    drive_log::convert_file(*file, path, sink, drive_log::WalkStreams{nowhere, nowhere}, drive_log::BlockRange{},
                            drive_log::WildRecords::dropped);
  } catch (const track::RunEnd&) {
    // A file that cannot be opened or walked to its end gives no stops at all: those found before
    // the failure are dropped too, and the caller cannot tell this from a file without stops.
    return {};
  }
  if (const std::optional<stops::Stop> stop = stops::finish(collecting->finder)) {
    collecting->found.push_back(stop_waypoint(*stop));
  }
  return std::move(collecting->found);
}

// The writer keeps only the address of the collecting state, which must stay in place until the
// last points are written.
documents::DocumentWriter stop_collecting_writer(StopCollecting& collecting) {
  return documents::DocumentWriter{
      .context = &collecting,
      .start_document = start_nothing,
      .put_named_point = documents::write_no_named_point,
      .start_route = documents::write_no_route_start,
      .end_route = documents::write_nothing,
      .start_track = open_track,
      .put_points = collect_points,
      .end_track = documents::write_nothing,
      .end_document = documents::write_nothing,
      .measure_with = documents::measure_nothing,
      .rooms = no_rooms,
  };
}

// To be called once, after the last points: it finishes the finder and moves the list out.
std::vector<StopWaypoint> collected_stops(StopCollecting& collecting) {
  if (const std::optional<stops::Stop> stop = stops::finish(collecting.finder)) {
    collecting.found.push_back(stop_waypoint(*stop));
  }
  return std::move(collecting.found);
}

}  // namespace gpxtrack
