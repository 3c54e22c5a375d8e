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
  // Only the start of the name is compared, so text after the key passes; the first line is
  // written for an accepted datum alone.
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
// A point line's reservation must stay within the longest one allowed, so a wider format stops the
// build here.
static_assert(point_line_capacity <= track::longest_line_reservation);

void write_point(void* context, const track::TrackPoint& point, int mode_index) {
  UnitRun& run = run_of(context);
  char* const line = run.streams.out.line_space(point_line_capacity);
  // Widths 8 and 9 fit the largest angles: 90 degrees is 82944000 units, 180 degrees is 165888000.
  char* out = track::put_fixed(line, to_units(point.latitude(), mode_index), 8, 0, false);
  *out++ = ',';
  out = track::put_fixed(out, to_units(point.longitude(), mode_index), 9, 0, false);
  run.streams.out.end_line(out);
  ++run.points_written;
}

}  // namespace

// The steps run in long double, as an x87 evaluates an expression of doubles
// (a 64-bit mantissa on x86-64, the constants staying the doubles above), and
// the result is rounded to a double once before "%8.0f" rounds it to whole
// 1/256 arc-seconds. The DMS split (the fraction times 100) and D's degrees
// times 921600 are exact then, needing at most 61 bits; the other steps lose
// 2^-64 of their size instead of 2^-53. That can move a printed unit only
// where the value lies within about 1e-8 units of a half unit: coordinates of
// seven decimals lie at least 0.00016 units from one, longer ones can come that
// near, and there all-double steps would print the other unit for one or two
// in a hundred. Nor is it an exact rounding of the units: the one rounding to
// a double may land on the half itself, which "%8.0f" then rounds to even.
double to_units(double value, int mode_index) {
  const long double written = value;  // degrees, or DM's ddd.mmmmm, or DMS's ddd.mmsss
  long double degrees = written;
  if (mode_index == track::mode_dm) {
    const long double whole_degrees = std::floor(written);
    degrees = (written - whole_degrees) * minutes_fraction_to_degrees + whole_degrees;
  } else if (mode_index == track::mode_dms) {
    const long double whole_degrees = std::floor(written);
    // mm.sss: the whole minutes, and the seconds divided by 100 behind the point
    const long double minutes_and_seconds = (written - whole_degrees) * 100.0L;
    const long double whole_minutes = std::floor(minutes_and_seconds + track::whole_minute_guard);
    degrees =
        ((minutes_and_seconds - whole_minutes) * seconds_fraction_to_degrees + whole_minutes * minute_to_degrees) +
        whole_degrees;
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
