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

// The positions of a batch of track point lines, off the reading loop's
// thread; a position off the globe drops its point.
void read_positions(void* context, Batch& batch) {
  const int mode_index = static_cast<const PointLineReading*>(context)->mode_index;
  const std::size_t latitude_column = track::column_for_mode(track::latitude_column, mode_index);
  const std::size_t longitude_column = track::column_for_mode(track::longitude_column, mode_index);
  for (std::size_t i = 0; i < batch.size; ++i) {
    const std::string_view line(batch.lines[i].data(), batch.line_lengths[i]);
    const double latitude = degrees_from_text(track::from_column(line, latitude_column), mode_index);
    const double longitude = degrees_from_text(track::from_column(line, longitude_column), mode_index);
    const bool on_the_globe = std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180;
    batch.dropped[i] = !on_the_globe;
    batch.latitudes[i] = on_the_globe ? latitude : 0;
    batch.longitudes[i] = on_the_globe ? longitude : 0;
  }
}

void drop_point(void* context, std::uint64_t line_number) {
  PointLineReading& reading = *static_cast<PointLineReading*>(context);
  reading.messages.put_text(skip_warning(line_number, "its position lies off the globe").view());
  --reading.points;
  ++reading.skipped;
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
    if (reading.mode_index == track::no_mode) {
      const int mode_index = track::mode_of_line(line);
      if (mode_index == track::no_mode) {
        TextMessage message;
        message << "*Error - line " << line_number << ": no coordinate mode D, DM or DMS.\n";
        fail_closed(message);
      }
      reading.mode_index = mode_index;
    } else if (!track::mode_field_matches(line, reading.mode_index)) {
      TextMessage message;
      message << "*Error - line " << line_number << ": not in the first point's mode "
              << track::coordinate_modes[static_cast<std::size_t>(reading.mode_index)].line_name << ".\n";
      fail_closed(message);
    }
    const track::TrackPoint point = track::read_point_columns(line, reading.mode_index);
    const std::int64_t seconds =
        months.seconds_from_fields(point.year + 1900, point.month, point.day, point.hour, point.minute, point.second) -
        conversion.zone_seconds;
    const std::size_t flag = track::column_for_mode(track::flag_column, reading.mode_index);
    const bool flagged = flag < line.size() && line[flag] == '1';
    if (seconds < earliest_second || seconds > latest_second) {
      warn_skipped_line(pipeline, line_number, "its time lies outside the years 1 to 9999");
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
