#include "track_text_gpx.h"

#include <array>
#include <cmath>
#include <cstdlib>

#include "decimal_reading.h"
#include "fixed_writing.h"
#include "jst_shift.h"
#include "powers_of_ten.h"
#include "sexagesimal.h"
#include "text_io.h"
#include "text_message.h"
#include "track_reader.h"
#include "track_text.h"

namespace gpxtrack {

namespace {

using gpx::Batch;

constexpr std::size_t datum_field_count = 8;  // Datum, name, ellipsoid, DA, DF x 10^4, DX, DY, DZ
constexpr std::size_t first_parameter_field = 3;
constexpr double track_text_df_scale = 1e4;  // the Datum line gives DF times 10^4

// The comma-separated fields of the Datum line, as many as it has up to the count.
std::size_t split_fields(std::string_view line, std::array<std::string_view, datum_field_count>& fields) {
  std::size_t count = 0;
  while (count < fields.size()) {
    const std::size_t comma = line.find(',');
    fields[count++] = line.substr(0, comma);
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  return count;
}

datum::DatumShift shift_or_fail(const TextConversion& conversion, std::string_view datum_line) {
  std::array<std::string_view, datum_field_count> fields{};
  const std::size_t count = split_fields(datum_line, fields);
  const std::string_view name = count > 1 ? fields[1] : std::string_view{};
  const std::span<const std::string_view> numbers(fields.data() + first_parameter_field,
                                                  count > first_parameter_field ? count - first_parameter_field : 0);
  datum::DatumChoice datum;
  if (!datum::choose_datum(name, numbers, track_text_df_scale, datum)) {
    TextMessage message;
    message << "*Error - datum '" << InputText{name} << "' has missing or absurd parameters (line 1).\n";
    track::fail(conversion.streams.err, message.view());
  }
  datum::DatumShift shift{};
  if (!conversion.roads.shift_for(datum, shift)) {
    TextMessage message;
    message << "\n*Error - can't set up the datum transformation (" << InputText{name} << " to WGS 84).\n";
    track::fail(conversion.streams.err, message.view());
  }
  return shift;
}

// DM and DMS from the digits themselves: the minutes and seconds as one
// fraction of exact integers, so that one rounding makes the fraction and
// one the sum. False where the text has another shape, or too few decimals
// to hold the minutes and the whole seconds.
bool degrees_from_digits(std::string_view text, int mode_index, double& degrees) {
  track::UsualDecimal number;
  if (!track::split_usual_decimal(text, number)) return false;
  const auto count = static_cast<std::size_t>(number.decimal_count);
  double fraction = 0;
  if (mode_index == track::mode_dm) {
    constexpr std::size_t minute_digits = 2;
    if (count < minute_digits) return false;
    fraction = static_cast<double>(number.decimals) / (60 * track::double_powers_of_ten[count - minute_digits]);
  } else {
    // decimals = minutes x 10^(count - 2) + seconds x 10^(count - 4), and
    // minutes / 60 + seconds / 3600 = (decimals - 40 x minutes x 10^(count - 4)) / (3600 x 10^(count - 4)).
    constexpr std::size_t minute_and_second_digits = 4;
    if (count < minute_and_second_digits) return false;
    const auto minutes = static_cast<std::uint64_t>(number.first_two_decimals);
    const std::size_t second_decimals = count - minute_and_second_digits;
    fraction = static_cast<double>(number.decimals - 40 * minutes * track::integer_powers_of_ten[second_decimals]) /
               (3600 * track::double_powers_of_ten[second_decimals]);
  }
  const double magnitude = static_cast<double>(number.whole) + fraction;
  degrees = number.negative ? -magnitude : magnitude;
  return true;
}

}  // namespace

double degrees_from_text(std::string_view text, int mode_index) {
  double degrees = 0;
  if (mode_index != track::mode_d && degrees_from_digits(text, mode_index, degrees)) return degrees;
  return degrees_from_notation(track::read_decimal(text), mode_index);
}

bool read_degrees(std::string_view text, int mode_index, double& degrees) {
  if (mode_index != track::mode_d && degrees_from_digits(text, mode_index, degrees)) return true;
  // A number begins: digits, or a point and a digit, behind the blanks and the sign.
  bool negative = false;
  const char* const end = text.data() + text.size();
  const char* const p = track::skip_to_digits(text.data(), end, negative);
  if (p == end || !(track::is_decimal_digit(*p) || (*p == '.' && p + 1 < end && track::is_decimal_digit(p[1])))) {
    return false;
  }
  degrees = degrees_from_notation(track::read_decimal(text), mode_index);
  return true;
}

// Out of line: the fallback stays out of the hot reading of the usual texts.
[[gnu::noinline]] double degrees_from_notation(double value, int mode_index) {
  if (mode_index == track::mode_d) return value;
  const double degrees = track::degrees_from_track_notation(std::fabs(value), mode_index == track::mode_dms);
  return std::signbit(value) ? -degrees : degrees;
}

namespace {

// What the reading of the points' lines shares with the loop: the mode,
// which the pipeline's reading stage reads, and the counts, which the loop
// and, for each dropped point, the writing of its batch change.
struct PointLineReading {
  track::TextOutput& messages;
  int mode_index = track::no_mode;
  std::uint64_t points = 0;
  std::uint64_t skipped = 0;
};

// Why the reading drops a point, and what the warning says.
enum DropReason : std::uint8_t { kept, position_unreadable, off_the_globe };
constexpr std::array<std::string_view, 3> drop_reasons = {"", "its position cannot be read",
                                                          "its position lies off the globe"};

// The positions of a batch of track point lines, off the reading loop's
// thread; a position that is no number or lies off the globe drops its point.
void read_positions(void* context, Batch& batch) {
  const int mode_index = static_cast<const PointLineReading*>(context)->mode_index;
  const std::size_t latitude_column = track::column_for_mode(track::latitude_column, mode_index);
  const std::size_t longitude_column = track::column_for_mode(track::longitude_column, mode_index);
  for (std::size_t i = 0; i < batch.size; ++i) {
    const std::string_view line(batch.lines[i].data(), batch.line_lengths[i]);
    double latitude = 0;
    double longitude = 0;
    const bool readable = read_degrees(track::from_column(line, latitude_column), mode_index, latitude) &&
                          read_degrees(track::from_column(line, longitude_column), mode_index, longitude);
    const bool on_the_globe = readable && std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180;
    batch.dropped[i] = !readable ? position_unreadable : !on_the_globe ? off_the_globe : kept;
    batch.latitudes[i] = on_the_globe ? latitude : 0;
    batch.longitudes[i] = on_the_globe ? longitude : 0;
  }
}

void drop_point(void* context, std::uint64_t line_number, std::uint8_t reason) {
  PointLineReading& reading = *static_cast<PointLineReading*>(context);
  reading.messages.put_text(skip_warning(line_number, drop_reasons[reason]).view());
  --reading.points;
  ++reading.skipped;
}

// Whether the point's date and time name a second that exists (no 13th
// month, 31 April, 29 February of a common year, hour 25).
bool date_exists(const track::TrackPoint& point) {
  return point.month >= 0 && point.month < 12 && point.day >= 1 &&
         point.day <= track::days_in_month(point.year + 1900, static_cast<unsigned>(point.month) + 1);
}

bool time_exists(const track::TrackPoint& point) {
  return point.hour >= 0 && point.hour < 24 && point.minute >= 0 && point.minute < 60 && point.second >= 0 &&
         point.second < 60;
}

}  // namespace

void convert_track_text(const TextConversion& conversion, std::string_view datum_line) {
  const datum::DatumShift shift = shift_or_fail(conversion, datum_line);
  // The reading outlives the pipeline, whose reading stage reads its mode.
  PointLineReading reading{conversion.streams.err};
  gpx::DocumentPipeline pipeline{conversion.writer,
                                 conversion.streams.out,
                                 conversion.streams.err,
                                 shift,
                                 gpx::PointLines{read_positions, drop_point, &reading},
                                 gpx::Workers::wanted};
  const ClosedOnReadFailure closing{conversion.streams.in, pipeline};
  const auto fail_closed = [&](const TextMessage& message) {
    gpxtrack::fail_closed(pipeline, conversion.streams.err, message);
  };
  pipeline.start_document();
  pipeline.name_track(conversion.track_name);
  track::LineInput& input = conversion.streams.in;
  std::uint64_t line_number = 1;
  track::MonthMemo months;
  bool break_pending = false;
  std::string_view line;
  while (input.next_line(line)) {
    ++line_number;
    if (!line.starts_with(track::point_prefix)) {
      warn_skipped_line(pipeline, line_number, "not a track point line");
      ++reading.skipped;
      continue;
    }
    // A damaged line costs only itself: the first line in a known mode sets
    // the mode, and any line in no mode or another is skipped.
    if (reading.mode_index == track::no_mode || !track::mode_field_matches(line, reading.mode_index)) {
      const int line_mode = track::mode_of_line(line);
      if (line_mode == track::no_mode) {
        warn_skipped_line(pipeline, line_number, "its coordinate mode is none of D, DM and DMS");
        ++reading.skipped;
        continue;
      }
      if (reading.mode_index != track::no_mode) {
        TextMessage why;
        why << "it is not in the first point's mode "
            << track::coordinate_modes[static_cast<std::size_t>(reading.mode_index)].line_name;
        warn_skipped_line(pipeline, line_number, why.view());
        ++reading.skipped;
        continue;
      }
      reading.mode_index = line_mode;
    }
    const track::TrackPoint point = track::read_point_columns(line, reading.mode_index);
    const std::int64_t seconds =
        months.seconds_from_fields(point.year + 1900, point.month, point.day, point.hour, point.minute, point.second) -
        conversion.zone_seconds;
    const std::size_t flag = track::column_for_mode(track::flag_column, reading.mode_index);
    const bool flagged = flag < line.size() && line[flag] == '1';
    const std::string_view why = !date_exists(point)   ? "its date does not exist"
                                 : !time_exists(point) ? "its time does not exist"
                                 : seconds < earliest_second || seconds > latest_second
                                     ? "its time lies outside the years 1 to 9999"
                                     : std::string_view{};
    if (!why.empty()) {
      warn_skipped_line(pipeline, line_number, why);
      ++reading.skipped;
      // The segment it started starts at the next point written.
      break_pending = break_pending || flagged;
      continue;
    }
    pipeline.add_point_line(line, line_number, seconds, flagged || break_pending);
    break_pending = false;
    ++reading.points;
  }
  // The points' positions are read behind the loop: their count is known once they are written.
  pipeline.write_waiting();
  if (reading.points == 0) fail_closed(TextMessage{} << std::string_view(track::unexpected_eof_message));
  pipeline.end_document();
  TextMessage summary;
  summary << InputText{conversion.track_name} << ": " << reading.points << " track points";
  if (reading.skipped > 0) summary << ", " << reading.skipped << " lines skipped";
  conversion.streams.err.put_text((summary << "\n").view());
}

}  // namespace gpxtrack
