#include "logtrack.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "drive_log.h"
#include "drive_log_file.h"
#include "fixed_writing.h"
#include "jst_shift.h"
#include "text_io.h"
#include "track_text.h"

namespace logtrack {

namespace {

using namespace drive_log;
using track::standard_error;
using track::standard_output;

// The contact text in the middle of the second line is this project's own.
constexpr std::string_view banner =
    "LOGTRACK - Navin'You NYP/DriveLog file to Waypoint+ track format\n"
    "26-Mar-98 drivelog-tracks Ver.012\n";
constexpr std::string_view usage_message = "\nUsage: logtrack NYPFile\n";

void print_usage() { standard_error().put_text(usage_message); }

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

// Points of a drive mostly share their day.
track::DateMemo dates;

void write_track_point(const DriveRecord& record, const Judgement& judgement) {
  char* const line = standard_output().line_space(track::dms_line_length);
  char* out = std::copy(track::dms_line_prefix.begin(), track::dms_line_prefix.end(), line);
  out = put_angle(out, record.latitude, latitude_fraction_scale, track::dms_latitude_fraction_digits);
  out = std::copy(track::dms_latitude_separator.begin(), track::dms_latitude_separator.end(), out);
  out = put_angle(out, record.longitude, longitude_fraction_scale, track::dms_longitude_fraction_digits);
  out = std::copy(track::dms_longitude_separator.begin(), track::dms_longitude_separator.end(), out);
  // The shifted time is already Japan Standard Time; it is broken down as UTC.
  const track::CivilTime time = dates.civil_from_seconds(judgement.shifted_time);
  track::put_two_digits(out, time.month);
  out[2] = '/';
  track::put_two_digits(out + 3, time.day);
  out[5] = '/';
  track::put_digits(out + 6, static_cast<std::uint32_t>(time.year), 4);
  out[10] = ',';
  out = track::put_clock_time(out + 11, time.hour, time.minute, time.second);
  *out++ = ',';
  *out++ = judgement.segment_start ? '1' : '0';
  standard_output().end_line(out);
}

}  // namespace

int run(int argc, char** argv) {
  standard_error().put_text(banner);
  if (argc < 2) {
    print_usage();
    return 1;
  }
  drive_log::InputFile file;
  drive_log::open_or_fail(file, argv[1], standard_output());
  standard_output().put_line(track::logtrack_datum_line);
  drive_log::convert_file(file, argv[1], drive_log::Sink{.point = write_track_point}, standard_output());
  return 0;
}

}  // namespace logtrack
