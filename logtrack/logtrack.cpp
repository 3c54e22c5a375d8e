#include "logtrack.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

#include "drive_log.h"
#include "drive_log_file.h"
#include "fixed_writing.h"
#include "jst_shift.h"
#include "program_run.h"
#include "stamp_shapes.h"
#include "track_text.h"

namespace logtrack {

namespace {

using namespace drive_log;

// The contact text in the middle of the second line is this project's own.
constexpr std::string_view banner =
    "LOGTRACK - Navin'You NYP/DriveLog file to Waypoint+ track format\n"
    "26-Mar-98 drivelog-tracks Ver.012\n";
constexpr std::string_view usage_message = "\nUsage: logtrack NYPFile\n";

char* put_angle(char* out, std::uint32_t units, std::uint32_t scale, int fraction_digits) {
  const DmsAngle angle = dms_from_units(units, scale);
  if (angle.degrees < 10) *out++ = ' ';  // "%2d"
  out = track::put_small_unsigned(out, angle.degrees);
  *out++ = '.';
  track::put_two_digits(out, angle.minutes);
  track::put_two_digits(out + 2, angle.seconds);
  track::put_digits(out + 4, angle.fraction, fraction_digits);
  return out + 4 + fraction_digits;
}

// One run: its streams, the drive log's file and the day of the last point,
// as points of a drive mostly share their day.
struct LogRun {
  track::Streams& streams;
  InputFile file{};
  track::DateMemo dates{};
};

void write_track_point(void* context, const DriveRecord& record, const Judgement& judgement) {
  LogRun& run = *static_cast<LogRun*>(context);
  char* const line = run.streams.out.line_space(track::dms_line_length);
  char* out = std::copy(track::dms_line_prefix.begin(), track::dms_line_prefix.end(), line);
  out = put_angle(out, record.latitude, latitude_fraction_scale, track::dms_latitude_fraction_digits);
  out = std::copy(track::dms_latitude_separator.begin(), track::dms_latitude_separator.end(), out);
  out = put_angle(out, record.longitude, longitude_fraction_scale, track::dms_longitude_fraction_digits);
  out = std::copy(track::dms_longitude_separator.begin(), track::dms_longitude_separator.end(), out);
  // The shifted time is already Japan Standard Time; it is broken down as UTC.
  const track::CivilTime time = run.dates.civil_from_seconds(judgement.shifted_time);
  using track::point_clock_shape;
  track::put_layout_literals<point_clock_shape>(out);
  track::put_digit_field<point_clock_shape, 'M'>(out, time.month);
  track::put_digit_field<point_clock_shape, 'D'>(out, time.day);
  track::put_digit_field<point_clock_shape, 'Y'>(out, static_cast<unsigned>(time.year));
  track::put_digit_field<point_clock_shape, 'h'>(out, time.hour);
  track::put_digit_field<point_clock_shape, 'm'>(out, time.minute);
  track::put_digit_field<point_clock_shape, 's'>(out, time.second);
  out += point_clock_shape.size();
  *out++ = ',';
  *out++ = judgement.segment_start ? '1' : '0';
  run.streams.out.end_line(out);
}

}  // namespace

int run(track::Streams& streams, int argc, char** argv) {
  streams.err.put_text(banner);
  if (argc < 2) {
    streams.err.put_text(usage_message);
    return 1;
  }
  // The file's two windows are 128 KiB: the record lives on the heap.
  const std::unique_ptr<LogRun> run(new LogRun{streams});
  drive_log::open_or_fail(run->file, argv[1], streams.out);
  streams.out.put_line(track::logtrack_datum_line);
  const drive_log::Sink sink{.context = run.get(), .point = write_track_point};
  drive_log::convert_file(run->file, argv[1], sink, drive_log::WalkStreams{streams.out, streams.err});
  return 0;
}

}  // namespace logtrack
