#include "unitlist.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "fixed_writing.h"
#include "program_run.h"
#include "sexagesimal.h"
#include "text_output.h"
#include "track_reader.h"
#include "track_text.h"

namespace unitlist {

namespace {

constexpr int point_limit = 750;                               // what the receiving unit holds
constexpr long double arcsecond_256ths_per_degree = 921600.0;  // 3600 arc-seconds x 256
// The doubles nearest 100/60, 1/60 and 100/3600, as the conversion has always used them.
constexpr double minutes_fraction_to_degrees = 1.6666666666666667;
constexpr double minute_to_degrees = 0.016666666666666666;
constexpr double seconds_fraction_to_degrees = 0.027777777777777776;

constexpr std::string_view tokyo_key = "Tokyo";
constexpr std::string_view illegal_datum_message = "*Error - illegal Datum(Tokyo expected).\n";
constexpr std::string_view first_line = "16";
// The misspelling is part of the output format.
constexpr std::string_view limit_message = "over 750 points, data is trancated.\n";
// A run that the point limit ends says so in its status.
constexpr int limit_status = 2;

// One run: its streams and the points it has written.
struct UnitRun {
  track::Streams& streams;
  int points_written = 0;
};

UnitRun& run_of(void* context) { return *static_cast<UnitRun*>(context); }

void accept_tokyo_datum(void* context, std::string_view datum_name) {
  track::TextOutput& out = run_of(context).streams.out;
  if (!datum_name.starts_with(tokyo_key)) track::fail(out, illegal_datum_message);
  out.put_line(first_line);
}

bool below_point_limit(void* context) {
  UnitRun& run = run_of(context);
  if (run.points_written < point_limit) return true;
  run.streams.err.put_text(limit_message);
  return false;
}

// "%8.0f,%9.0f"
constexpr std::size_t point_line_capacity = track::fixed_text_capacity + 1 + track::fixed_text_capacity;
static_assert(point_line_capacity <= track::longest_line_reservation);

void write_point(void* context, const track::TrackPoint& point, int mode_index) {
  UnitRun& run = run_of(context);
  char* const line = run.streams.out.line_space(point_line_capacity);
  char* out = track::put_fixed(line, to_units(point.latitude(), mode_index), 8, 0, false);
  *out++ = ',';
  out = track::put_fixed(out, to_units(point.longitude(), mode_index), 9, 0, false);
  run.streams.out.end_line(out);
  ++run.points_written;
}

}  // namespace

double to_units(double value, int mode_index) {
  const long double v = value;
  long double degrees = v;
  if (mode_index == track::mode_dm) {
    const long double d = std::floor(v);
    degrees = (v - d) * minutes_fraction_to_degrees + d;
  } else if (mode_index == track::mode_dms) {
    const long double d = std::floor(v);
    const long double m = (v - d) * 100.0L;
    const long double w = std::floor(m + track::whole_minute_guard);
    degrees = ((m - w) * seconds_fraction_to_degrees + w * minute_to_degrees) + d;
  }
  return static_cast<double>(degrees * arcsecond_256ths_per_degree);
}

int run(track::Streams& streams, int, char**) {
  UnitRun run{streams};
  const track::TrackSteps steps{
      .context = &run,
      .datum_step = accept_tokyo_datum,
      .line_test = below_point_limit,
      .point_step = write_point,
  };
  return track::read_track_text(streams, steps) == track::ReadEnd::stopped ? limit_status : 0;
}

}  // namespace unitlist
