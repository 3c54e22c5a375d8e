#include "pcxtrack.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>

#include "fixed_writing.h"
#include "hour_text.h"
#include "jst_shift.h"
#include "layout.h"
#include "program_run.h"
#include "scaled_decimal.h"
#include "stamp_shapes.h"
#include "text_output.h"
#include "track_reader.h"
#include "track_text.h"

namespace pcxtrack {

namespace {

// Header lines 1 to 5, before the datum is judged.
constexpr std::array<std::string_view, 5> header_before_datum = {
    "",
    "H  SOFTWARE NAME & VERSION",
    "I  PCX5 2.08",
    "",
    "H  R DATUM                IDX DA            DF            DX            DY            DZ",
};
// Header lines 7 and 8, once the datum record stands.
constexpr std::array<std::string_view, 2> header_after_datum = {"", "H  COORDINATE SYSTEM"};
constexpr std::string_view coordinate_system_prefix = "U  LAT LON ";
// The record: the prefix and the longest mode's display name.
constexpr std::size_t coordinate_system_capacity =
    coordinate_system_prefix.size() +
    std::max_element(track::coordinate_modes.begin(), track::coordinate_modes.end(), [](const auto& a, const auto& b) {
      return a.display_name.size() < b.display_name.size();
    }) -> display_name.size();
constexpr std::array<std::string_view, 2> header_after_mode = {
    "",
    "H  LATITUDE    LONGITUDE    DATE      TIME     ALT    ;track",
};

struct DatumRow {
  std::string_view key;     // compared with the start of the datum name
  std::string_view record;  // header line 6, fixed text
};

// "WGS 84" with the blank is what the illegal-datum message asks for, so it
// is accepted beside the older "WGS84".
constexpr std::array<DatumRow, 3> datum_table = {{
    {"Tokyo", "M  G Tokyo                116 +7.398450e+02 +1.003748e-05 -1.280000e+02 +4.810000e+02 +6.640000e+02"},
    {"WGS84", "M  G WGS 84               121 +0.000000e+00 +0.000000e+00 +0.000000e+00 +0.000000e+00 +0.000000e+00"},
    {"WGS 84", "M  G WGS 84               121 +0.000000e+00 +0.000000e+00 +0.000000e+00 +0.000000e+00 +0.000000e+00"},
}};
constexpr std::string_view illegal_datum_message = "*Error - illegal Datum(Tokyo or WGS 84 expected).\n";

struct ModeOutput {
  int power;  // of ten, turns the track text notation into PCX5's
  int width;
  int precision;
};

// "T  N%03.7f E%03.7f %s -9999 \n", "T  N%05.5f E%05.5f %s -9999 \n", "T  N%07.3f E%07.3f %s -9999 \n"
constexpr std::array<ModeOutput, 3> mode_outputs = {{
    {0, 3, 7},
    {2, 5, 5},
    {4, 7, 3},
}};

// One run: its streams and the text of the last date and hour written.
struct PcxRun {
  track::Streams& streams;
  track::HourText hour_text{};
};

PcxRun& run_of(void* context) { return *static_cast<PcxRun*>(context); }

void put_lines(track::TextOutput& out, std::span<const std::string_view> lines) {
  for (std::string_view line : lines) out.put_line(line);
}

void write_datum_header(void* context, std::string_view datum_name) {
  track::TextOutput& out = run_of(context).streams.out;
  put_lines(out, header_before_datum);
  const auto row = std::find_if(datum_table.begin(), datum_table.end(),
                                [&](const DatumRow& r) { return datum_name.starts_with(r.key); });
  if (row == datum_table.end()) track::fail(out, illegal_datum_message);
  out.put_line(row->record);
  put_lines(out, header_after_datum);
}

void write_mode_header(void* context, int mode_index) {
  track::TextOutput& out = run_of(context).streams.out;
  std::array<char, coordinate_system_capacity> line{};
  const std::string_view name = track::coordinate_modes[static_cast<std::size_t>(mode_index)].display_name;
  char* end = std::copy(coordinate_system_prefix.begin(), coordinate_system_prefix.end(), line.data());
  end = std::copy(name.begin(), name.end(), end);
  out.put_line({line.data(), static_cast<std::size_t>(end - line.data())});
  put_lines(out, header_after_mode);
}

// "%d-%b-%y %H" of a shifted time.
constexpr std::string_view stamp_to_hour = track::up_to_hour(track::pcx5_stamp_shape);

char* put_up_to_hour(char* out, const track::CivilTime& t) {
  track::put_layout_literals<stamp_to_hour>(out);
  track::put_digit_field<stamp_to_hour, 'D'>(out, t.day);
  const std::string_view month = track::month_abbreviations[t.month - 1];
  std::copy(month.begin(), month.end(), out + track::layout_field(stamp_to_hour, 'b').offset);
  track::put_digit_field<stamp_to_hour, 'Y'>(out, track::two_digit_year(t.year));
  track::put_digit_field<stamp_to_hour, 'h'>(out, t.hour);
  return out + stamp_to_hour.size();
}

// "%d-%b-%y %H:%M:%S" of the time moved to Japan Standard Time: always 18 characters.
constexpr std::size_t time_stamp_length = track::pcx5_stamp_shape.size();

char* put_time_stamp(track::HourText& hour_text, char* out, const track::TrackPoint& point) {
  const track::StampTime time{point.year + 1900, point.month, point.day, point.hour, point.minute, point.second};
  return track::put_jst_stamp(hour_text, out, time, put_up_to_hour);
}

constexpr std::string_view t_record_start = "T  N";
constexpr std::string_view longitude_start = " E";
// The altitude is unknown; the blank behind it is part of the output format.
constexpr std::string_view t_record_end = " -9999 ";
// "T  N%s E%s %s -9999 ", and what the number and stamp helpers store past their ends.
constexpr std::size_t t_record_capacity = t_record_start.size() + track::scaled_text_capacity + longitude_start.size() +
                                          track::scaled_text_capacity + 1 + time_stamp_length +
                                          track::HourText::capacity + t_record_end.size();
static_assert(t_record_capacity <= track::longest_line_reservation);

void write_t_record(void* context, const track::TrackPoint& point, int mode_index) {
  PcxRun& run = run_of(context);
  const ModeOutput& mode = mode_outputs[static_cast<std::size_t>(mode_index)];
  char* const line = run.streams.out.line_space(t_record_capacity);
  char* out = track::put_text(line, t_record_start);
  out = track::put_scaled_decimal(out, point.latitude_text, mode.power, mode.width, mode.precision, true);
  out = track::put_text(out, longitude_start);
  out = track::put_scaled_decimal(out, point.longitude_text, mode.power, mode.width, mode.precision, true);
  *out++ = ' ';
  out = put_time_stamp(run.hour_text, out, point);
  out = track::put_text(out, t_record_end);
  run.streams.out.end_line(out);
}

}  // namespace

int run(track::Streams& streams, int, char**) {
  PcxRun run{streams};
  const track::TrackSteps steps{
      .context = &run,
      .datum_step = write_datum_header,
      .mode_step = write_mode_header,
      .point_step = write_t_record,
  };
  track::read_track_text(streams, steps);
  return 0;
}

}  // namespace pcxtrack
