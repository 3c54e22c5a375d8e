#include "pcx5_gpx.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "decimal_reading.h"
#include "fixed_writing.h"
#include "jst_shift.h"
#include "layout.h"
#include "sexagesimal.h"
#include "stamp_shapes.h"
#include "text_io.h"
#include "text_message.h"
#include "track_reader.h"
#include "track_text.h"

namespace gpxtrack {

namespace {

constexpr std::string_view track_header = "H  LATITUDE";
// "H  TN ACTIVE LOG": the name of the track that follows, as other writers give it.
constexpr std::string_view track_name_header = "H  TN ";
constexpr std::size_t record_prefix_length = 3;  // the letter and two blanks
constexpr std::size_t datum_name_start = 5;      // "M  G " and the name, blank-filled to column 26
constexpr std::size_t datum_name_end = 26;
constexpr std::size_t datum_numbers = 6;    // IDX DA DF DX DY DZ
constexpr std::size_t t_record_fields = 5;  // latitude, longitude, date, time, altitude
// An altitude of -9999 or below says there is none (-9999, -99999999, ...).
constexpr double no_altitude = -9999;
constexpr int century_turn = 80;  // two-digit years below it are 20yy
// A later track is named after the file and its number: "name #2".
constexpr std::string_view track_number_start = " #";
// Room behind the file's name for the number: its start, a track count's
// twenty digits, and two to spare, as names have always been cut.
constexpr std::size_t track_number_room =
    track_number_start.size() + std::numeric_limits<std::uint64_t>::digits10 + 1 + 2;
static_assert(track_number_room < gpx::longest_track_text);

struct Reading {
  const TextConversion& conversion;
  gpx::DocumentPipeline& pipeline;
  std::uint64_t line_number = 0;
  bool datum_set = false;
  int mode_index = track::no_mode;
  std::uint64_t tracks = 0;
  bool track_named = false;
  bool segment_pending = false;
  // The name an "H  TN" record gave the next track, if any.
  std::array<char, gpx::longest_track_text> next_name{};
  std::size_t next_name_length = 0;
  std::uint64_t points = 0;
  std::uint64_t skipped = 0;
};

[[noreturn]] void fail_closed(const Reading& reading, const TextMessage& message) {
  fail_closed(reading.pipeline, reading.conversion.streams.err, message);
}

void warn_skipped(Reading& reading, std::string_view why) {
  warn_skipped_line(reading.pipeline, reading.line_number, why);
  ++reading.skipped;
}

// The blank-separated words of a text, as many as fit.
template <std::size_t count>
std::size_t split_words(std::string_view text, std::array<std::string_view, count>& words) {
  std::size_t found = 0;
  while (found < count) {
    const std::size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos) break;
    text.remove_prefix(start);
    const std::size_t end = text.find(' ');
    words[found++] = text.substr(0, end);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end);
  }
  return found;
}

void read_datum_record(Reading& reading, std::string_view line) {
  if (may_have_been_cut(line)) fail_closed(reading, too_long_message("datum record", reading.line_number));
  const std::string_view name = track::without_blanks(
      line.substr(std::min(line.size(), datum_name_start),
                  datum_name_end - std::min(datum_name_end, std::min(line.size(), datum_name_start))));
  std::array<std::string_view, datum_numbers> words{};
  const std::size_t count = split_words(line.substr(std::min(line.size(), datum_name_end)), words);
  const std::span<const std::string_view> parameters(words.data() + 1, count > 1 ? count - 1 : 0);
  datum::DatumChoice datum;
  if (!datum::choose_datum(name, parameters, 1, datum)) {
    TextMessage message;
    message << "*Error - datum '" << InputText{name} << "' has missing or absurd parameters (line "
            << reading.line_number << ").\n";
    fail_closed(reading, message);
  }
  // The points before the record stay on the datum they were read on.
  if (!reading.conversion.roads.shift_for(datum, reading.pipeline.shift_after_waiting())) {
    TextMessage message;
    message << "\n*Error - can't set up the datum transformation (" << InputText{name} << " to WGS 84).\n";
    fail_closed(reading, message);
  }
  reading.datum_set = true;
}

void read_coordinate_system(Reading& reading, std::string_view line) {
  constexpr std::size_t system_words = 3;  // "LAT LON DMS"
  std::array<std::string_view, system_words> words{};
  const std::size_t count = split_words(line.substr(record_prefix_length), words);
  const std::string_view system =
      count == system_words && words[0] == "LAT" && words[1] == "LON" ? words[2] : std::string_view{};
  for (int mode_index = track::mode_d; mode_index <= track::mode_dms; ++mode_index) {
    if (system == track::coordinate_modes[static_cast<std::size_t>(mode_index)].display_name) {
      reading.mode_index = mode_index;
      return;
    }
  }
  TextMessage message;
  message << "*Error - coordinate system '" << InputText{track::without_blanks(line.substr(record_prefix_length))}
          << "' is not read: only LAT LON DEG, DM or DMS (line " << reading.line_number << ").\n";
  fail_closed(reading, message);
}

// "N35.6812345", "S3540.87407", "E-0.5": the letter's sign times the number's.
bool read_hemisphere_value(std::string_view word, char positive, char negative, double& value) {
  if (word.empty() || (word[0] != positive && word[0] != negative)) return false;
  if (!datum::read_whole_number(word.substr(1), value)) return false;
  if (word[0] == negative) value = -value;
  return true;
}

// "26-Mar-98" and "18:12:06".
bool read_stamp(std::string_view date, std::string_view time, std::int64_t& seconds_as_written) {
  using track::pcx5_date_shape;
  using track::pcx5_time_shape;
  if (!track::matches_layout<pcx5_date_shape>(date) || !track::matches_layout<pcx5_time_shape>(time)) return false;
  constexpr track::LayoutField month_field = track::layout_field(pcx5_date_shape, 'b');
  const std::string_view month = date.substr(month_field.offset, month_field.length);
  // Other writers give "MAR" or "mar": the name in the table's case first.
  std::array<char, 3> name{};
  static_assert(track::layout_field(track::pcx5_date_shape, 'b').length == name.size());
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  name[0] = month[0] >= 'a' && month[0] <= 'z' ? static_cast<char>(month[0] - 'a' + 'A') : month[0];
  name[1] = lower(month[1]);
  name[2] = lower(month[2]);
  const std::string_view in_table_case(name.data(), name.size());
  std::int64_t month_from_0 = -1;
  for (std::size_t m = 0; m < track::month_abbreviations.size(); ++m) {
    if (in_table_case == track::month_abbreviations[m]) {
      month_from_0 = static_cast<std::int64_t>(m);
      break;
    }
  }
  const int day = track::digit_field<pcx5_date_shape, 'D'>(date.data());
  const int hour = track::digit_field<pcx5_time_shape, 'h'>(time.data());
  const int minute = track::digit_field<pcx5_time_shape, 'm'>(time.data());
  const int second = track::digit_field<pcx5_time_shape, 's'>(time.data());
  const int year = full_year(track::digit_field<pcx5_date_shape, 'Y'>(date.data()));
  if (month_from_0 < 0 || !track::date_exists(year, month_from_0 + 1, day) ||
      !track::clock_time_exists(hour, minute, second)) {
    return false;
  }
  seconds_as_written = track::seconds_from_fields(year, month_from_0, day, hour, minute, second);
  return true;
}

// The altitude word as a height and its decimals, or gpx::no_elevation for
// -9999 and below, whatever its digits.
bool read_altitude(std::string_view word, double& metres, int& decimals) {
  const bool negative = !word.empty() && word[0] == '-';
  std::size_t i = word.empty() || (word[0] != '-' && word[0] != '+') ? 0 : 1;
  std::size_t whole = 0;
  for (; i < word.size() && track::is_decimal_digit(word[i]); ++i) ++whole;
  int fraction = 0;
  if (i < word.size() && word[i] == '.') {
    for (++i; i < word.size() && track::is_decimal_digit(word[i]); ++i) ++fraction;
  }
  if (i != word.size() || whole == 0) return false;
  metres = track::read_decimal(word);
  if (negative && metres <= no_altitude) {
    decimals = gpx::no_elevation;
    return true;
  }
  if (whole > gpx::max_elevation_digits || fraction > gpx::max_elevation_decimals) return false;
  decimals = fraction;
  return true;
}

// A track named by its "H  TN" record, or else after the file and its number.
void start_track(Reading& reading) {
  ++reading.tracks;
  reading.pipeline.end_track();
  if (reading.next_name_length > 0) {
    reading.pipeline.name_track({reading.next_name.data(), reading.next_name_length});
    reading.next_name_length = 0;
  } else {
    std::array<char, gpx::longest_track_text> name{};
    const std::string_view base = reading.conversion.track_name;
    const std::size_t length = std::min(base.size(), name.size() - track_number_room);
    char* end = track::put_text(name.data(), base.substr(0, length));
    if (reading.tracks > 1) end = track::put_unsigned(track::put_text(end, track_number_start), reading.tracks);
    reading.pipeline.name_track({name.data(), static_cast<std::size_t>(end - name.data())});
  }
  reading.track_named = true;
  reading.segment_pending = true;
}

void read_track_name(Reading& reading, std::string_view line) {
  const std::string_view name = track::without_blanks(line.substr(track_name_header.size()));
  reading.next_name_length = std::min(name.size(), reading.next_name.size());
  std::copy_n(name.begin(), reading.next_name_length, reading.next_name.begin());
  // Points behind it belong to the track it names, header or no header.
  reading.track_named = false;
}

void read_t_record(Reading& reading, std::string_view line) {
  if (reading.mode_index == track::no_mode) {
    TextMessage message;
    message << "*Error - line " << reading.line_number << ": a T record before the coordinate system record.\n";
    fail_closed(reading, message);
  }
  if (!reading.datum_set) {
    TextMessage message;
    message << "*Error - line " << reading.line_number << ": a T record before the datum record.\n";
    fail_closed(reading, message);
  }
  std::array<std::string_view, t_record_fields> words{};
  double latitude = 0;
  double longitude = 0;
  std::int64_t seconds = 0;
  double metres = 0;
  int decimals = gpx::no_elevation;
  if (split_words(line.substr(record_prefix_length), words) < t_record_fields ||
      !read_hemisphere_value(words[0], 'N', 'S', latitude) || !read_hemisphere_value(words[1], 'E', 'W', longitude) ||
      !read_stamp(words[2], words[3], seconds) || !read_altitude(words[4], metres, decimals)) {
    warn_skipped(reading, "not a T record of position, date, time and altitude");
    return;
  }
  latitude = degrees_from_pcx5(latitude, reading.mode_index);
  longitude = degrees_from_pcx5(longitude, reading.mode_index);
  seconds -= reading.conversion.zone_seconds;
  if (!(std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180)) {
    warn_skipped(reading, "its position lies off the globe");
    return;
  }
  if (seconds < earliest_second || seconds > latest_second) {
    warn_skipped(reading, "its time lies outside the years 1 to 9999");
    return;
  }
  if (!reading.track_named) start_track(reading);
  reading.pipeline.add_point(latitude, longitude, seconds, reading.segment_pending, metres, decimals);
  reading.segment_pending = false;
  ++reading.points;
}

void read_line(Reading& reading, std::string_view line) {
  if (line.empty()) return;  // the blank lines between the header's parts
  if (!is_pcx5_record(line)) {
    warn_skipped(reading, "not a PCX5 record");
    return;
  }
  switch (line[0]) {
    case 'M':
      read_datum_record(reading, line);
      return;
    case 'U':
      read_coordinate_system(reading, line);
      return;
    case 'T':
      read_t_record(reading, line);
      return;
    case 'H':
      if (line.starts_with(track_header)) {
        start_track(reading);
      } else if (line.starts_with(track_name_header)) {
        read_track_name(reading, line);
      }
      return;
    default:
      return;  // I and the other headers name the software
  }
}

}  // namespace

bool is_pcx5_record(std::string_view line) {
  constexpr std::string_view letters = "HIMUT";
  return line.size() >= record_prefix_length && letters.find(line[0]) != std::string_view::npos && line[1] == ' ' &&
         line[2] == ' ';
}

int full_year(int two_digit_year) {
  return two_digit_year < century_turn ? 2000 + two_digit_year : 1900 + two_digit_year;
}

double degrees_from_pcx5(double value, int mode_index) {
  const double magnitude = std::fabs(value);
  double degrees = magnitude;
  if (mode_index == track::mode_dm) {
    const double whole_degrees = std::floor(magnitude / 100);
    degrees = track::sexagesimal_degrees(whole_degrees, magnitude - whole_degrees * 100, 0);
  } else if (mode_index == track::mode_dms) {
    const double whole_degrees = std::floor(magnitude / 10000);
    const double rest = magnitude - whole_degrees * 10000;
    const double whole_minutes = std::floor(rest / 100);
    degrees = track::sexagesimal_degrees(whole_degrees, whole_minutes, rest - whole_minutes * 100);
  }
  return std::signbit(value) ? -degrees : degrees;
}

void convert_pcx5(const TextConversion& conversion, std::string_view first_line) {
  // Points are on WGS 84 until a datum record says otherwise; no point comes
  // as a line, so the pipeline takes no reader thread.
  gpx::DocumentPipeline pipeline{conversion.writer,      conversion.streams.out,
                                 conversion.streams.err, datum::unchanged_positions(),
                                 gpx::PointLines{},      gpx::Workers::wanted};
  const ClosedOnReadFailure closing{conversion.streams.in, pipeline};
  Reading reading{conversion, pipeline};
  pipeline.start_document();
  reading.line_number = 1;
  read_line(reading, first_line);
  track::LineInput& input = conversion.streams.in;
  std::string_view line;
  while (input.next_line(line)) {
    ++reading.line_number;
    read_line(reading, line);
  }
  pipeline.end_document();
  TextMessage summary;
  summary << InputText{conversion.track_name} << ": " << reading.points << " track points in " << reading.tracks
          << " tracks";
  if (reading.skipped > 0) summary << ", " << reading.skipped << " lines skipped";
  conversion.streams.err.put_text((summary << "\n").view());
}

}  // namespace gpxtrack
