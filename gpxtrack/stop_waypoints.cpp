#include "stop_waypoints.h"

#include <cmath>
#include <memory>
#include <optional>

#include "drive_log.h"
#include "drive_log_file.h"
#include "fixed_writing.h"
#include "jst_shift.h"
#include "text_output.h"

namespace gpxtrack {

namespace {

constexpr std::int64_t seconds_per_day = 24 * 60 * 60;
constexpr double seconds_per_minute = 60;

// "hh:mm" of the time in Japan Standard Time.
char* put_clock(char* out, std::int64_t seconds_since_1970) {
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
  fix.starts = collecting.block_opens || judgement.segment_start ? stops::Break::segment : stops::Break::none;
  collecting.block_opens = false;
  if (const std::optional<stops::Stop> stop = stops::add_fix(collecting.finder, fix)) {
    collecting.found.push_back(stop_waypoint(*stop));
  }
}

void write_nowhere(void* /*context*/, std::string_view /*bytes*/) {}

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
    drive_log::convert_file(*file, path, sink, drive_log::WalkStreams{nowhere, nowhere}, drive_log::BlockRange{},
                            drive_log::WildRecords::dropped);
  } catch (const track::RunEnd&) {
    return {};
  }
  if (const std::optional<stops::Stop> stop = stops::finish(collecting->finder)) {
    collecting->found.push_back(stop_waypoint(*stop));
  }
  return std::move(collecting->found);
}

}  // namespace gpxtrack
