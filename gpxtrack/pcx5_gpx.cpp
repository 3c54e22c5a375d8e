#include "pcx5_gpx.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>

#include "byte_scans.h"
#include "decimal_digit.h"
#include "decimal_reading.h"
#include "fixed_writing.h"
#include "jst_shift.h"
#include "layout.h"
#include "line_input.h"
#include "options.h"
#include "sexagesimal.h"
#include "stamp_shapes.h"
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
constexpr std::size_t datum_numbers = 6;  // IDX DA DF DX DY DZ
// GPS Utility's datum header and record, with one blank behind the letter,
// the record's name and numbers separated by tabs:
// "M E               WGS 84\t100\t 0.0000000E+00\t 0.0000000E+00\t0\t0\t0".
// Its fields are PCX5's: the name, an index into the writer's own list of
// datums where PCX5 has IDX (which no road needs), DA, DF, DX, DY, DZ.
constexpr std::string_view gps_utility_datum_header = "H R DATUM";
constexpr std::string_view gps_utility_datum_start = "M E";
// The fields of T and W records. PCX5 writes a T record's as latitude,
// longitude, date, time, altitude and a W record's as its name, the same
// five and a comment; GPS Utility's F record may give another order.
enum class Field : std::uint8_t { name, latitude, longitude, date, time, altitude, comment, other };
constexpr std::size_t most_fields = 16;
using Layout = std::array<Field, most_fields>;
constexpr Layout track_layout = {Field::latitude, Field::longitude, Field::date,  Field::time,
                                 Field::altitude, Field::other,     Field::other, Field::other,
                                 Field::other,    Field::other,     Field::other, Field::other,
                                 Field::other,    Field::other,     Field::other, Field::other};
constexpr Layout waypoint_layout = {Field::name,  Field::latitude, Field::longitude, Field::date,
                                    Field::time,  Field::altitude, Field::comment,   Field::other,
                                    Field::other, Field::other,    Field::other,     Field::other,
                                    Field::other, Field::other,    Field::other,     Field::other};
constexpr std::size_t t_record_fields = 5;  // latitude, longitude, date, time, altitude
// A W record's comment, in PCX5's blank-separated form, runs to its
// proximity and symbol: "0.00000e+000  00018".
constexpr std::size_t waypoint_words_before_comment = 6;
// The field names of an F record, as GPS Utility writes them (any case, dashes behind them).
struct FieldName {
  std::string_view name;
  Field field;
};
constexpr std::array<FieldName, 11> field_names{{
    {"IDNT", Field::name},
    {"ID", Field::name},
    {"NAME", Field::name},
    {"LATITUDE", Field::latitude},
    {"LONGITUDE", Field::longitude},
    {"DATE", Field::date},
    {"TIME", Field::time},
    {"ALT", Field::altitude},
    {"ALTITUDE", Field::altitude},
    {"DESCRIPTION", Field::comment},
    {"COMMENT", Field::comment},
}};
// "S Timezone=+01:00" and "S DateFormat=dd/mm/yyyy", GPS Utility's settings.
constexpr std::string_view zone_setting = "Timezone=";
constexpr std::string_view date_format_setting = "DateFormat=";
constexpr std::size_t longest_date_format = 16;
// The degree sign in Latin-1 and CP1252, and in UTF-8.
constexpr std::string_view latin1_degree = "\xB0";
constexpr std::string_view utf8_degree = "\xC2\xB0";
// An altitude of -9999 or below says there is none (-9999, -99999999, ...).
constexpr double no_altitude = -9999;
constexpr int century_turn = 80;  // two-digit years below it are 20yy
// A later track is named after the file and its number: "name #2".
constexpr std::string_view track_number_start = " #";
// Room behind the file's name for the number: its start, a track count's
// twenty digits, and two to spare, as names have always been cut.
constexpr std::size_t track_number_room =
    track_number_start.size() + std::numeric_limits<std::uint64_t>::digits10 + 1 + 2;
static_assert(track_number_room < documents::longest_track_text);

// The month name read last, as written, its number and the month's start: a
// file's records mostly share their month.
struct StampMemo {
  std::array<char, 3> text{};
  std::int64_t month_from_0 = -1;
  track::MonthMemo calendar{};
  // Why the last date and time in their shapes did not exist, or nothing.
  std::string_view problem{};
};

// Where each record stands in GPX's order: a W record behind an R record
// is a point of its route, up to the next track (or its header) or route.
struct Pcx5Order {
  bool in_route = false;
  Section section_of(std::string_view line) { return is_pcx5_record(line) ? section_of_record(line) : Section::none; }
  Section section_of_record(std::string_view line) {
    switch (line[0]) {
      case 'R':
        in_route = true;
        return Section::routes;
      case 'W':
        return in_route ? Section::routes : Section::waypoints;
      case 'T':
        in_route = false;
        return Section::tracks;
      case 'H':
        if (line.starts_with(track_header) || line.starts_with(track_name_header)) in_route = false;
        return Section::none;
      default:
        return Section::none;
    }
  }
};

// Behind the first T record only a W or R record is out of GPX's order.
constexpr std::string_view late_pcx5_letters = "WR";

// What a pass knows from the records before the line: datum, coordinate
// system, settings and layouts hold from their records on.
struct Settings {
  bool datum_set = false;
  int mode_index = track::no_mode;
  std::int64_t zone_seconds = 0;
  Layout track_fields = track_layout;
  Layout waypoint_fields = waypoint_layout;
  std::array<char, longest_date_format> date_format{};
  std::size_t date_format_length = 0;  // none: PCX5's 26-MAR-98
};

// What the pipeline's reading stage shares with the loop: the coordinate
// system, which it reads the T records' positions in (the loop changes it
// only once the pipeline is written out), the zone, and the counts, which a
// dropped point changes when its batch is written.
struct LineReading {
  track::TextOutput& messages;
  int mode_index = track::no_mode;
  // The zone of the times of the records it reads whole (the loop changes
  // it, too, only once the pipeline is written out).
  std::int64_t zone_seconds = 0;
  // The loop counts every record while the reading stage's threads read the
  // settings above: sharing their cache line, each count would take the line
  // from the readers and back.
  alignas(documents::cache_line_size) std::uint64_t points = 0;
  std::uint64_t skipped = 0;
};

struct Reading {
  const TextConversion& conversion;
  documents::DocumentPipeline& pipeline;
  LineReading& lines;
  Pass pass = Pass::all;
  std::uint64_t line_number = 0;
  Settings settings{};
  Pcx5Order order{};
  Section reached = Section::none;  // in a single pass, the furthest part written
  StampMemo months{};
  bool route_open = false;
  // The file's tracks so far, which number the unnamed ones' names.
  std::uint64_t tracks = 0;
  bool track_named = false;
  bool segment_pending = false;
  // The name an "H  TN" record gave the next track, if any.
  std::array<char, documents::longest_track_text> next_name{};
  std::size_t next_name_length = 0;
  std::uint64_t waypoints = 0;
  std::uint64_t routes = 0;
};

[[noreturn]] void fail_closed(const Reading& reading, const TextMessage& message) {
  fail_closed(reading.pipeline, reading.conversion.streams.err, message);
}

void warn_skipped(Reading& reading, std::string_view why) {
  warn_skipped_line(reading.pipeline, reading.line_number, why);
  ++reading.lines.skipped;
}

// The blank-separated words of a text, as many as fit. Sixteen bytes at a
// time, by where blanks start and end: the reading stage splits every T
// record, and byte by byte that took a third of its time. The tail of the
// text, short of sixteen bytes, is scanned byte by byte: nothing behind the
// text is read.
template <std::size_t count>
std::size_t split_words(std::string_view text, std::array<std::string_view, count>& words) {
  constexpr unsigned all_bits = (1U << track::scan_width) - 1;
  std::size_t found = 0;
  bool in_word = false;
  std::size_t start = 0;
  for (std::size_t at = 0; at < text.size(); at += track::scan_width) {
    const std::size_t left = text.size() - at;
    unsigned blanks = 0;
    if (left >= track::scan_width) {
      blanks = track::equal_bits(text.data() + at, ' ');
    } else {
      // Past the text's end counts as blank, which ends its last word.
      for (std::size_t i = 0; i < left; ++i) blanks |= (text[at + i] == ' ' ? 1U : 0U) << i;
      blanks |= all_bits & ~((1U << left) - 1);
    }
    // Where a byte differs from the one before it (before the first, a blank).
    unsigned edges = (blanks ^ ((blanks << 1) | (in_word ? 0U : 1U))) & all_bits;
    for (; edges != 0; edges &= edges - 1) {
      const std::size_t edge = at + static_cast<std::size_t>(std::countr_zero(edges));
      if (!in_word) {
        start = edge;
      } else {
        words[found++] = text.substr(start, edge - start);
        if (found == count) return found;
      }
      in_word = !in_word;
    }
  }
  // A text of whole scans may end inside its last word.
  if (in_word) words[found++] = text.substr(start);
  return found;
}

// The tab-separated fields of a text, without the blanks around them, as many as fit.
template <std::size_t count>
std::size_t split_tabbed(std::string_view text, std::array<std::string_view, count>& fields) {
  std::size_t found = 0;
  while (found < count) {
    const std::size_t tab = text.find('\t');
    fields[found++] = track::without_blanks(text.substr(0, tab));
    if (tab == std::string_view::npos) break;
    text.remove_prefix(tab + 1);
  }
  return found;
}

bool is_gps_utility_datum(std::string_view line) {
  return line.starts_with(gps_utility_datum_start) && line.size() > gps_utility_datum_start.size() &&
         (line[gps_utility_datum_start.size()] == ' ' || line[gps_utility_datum_start.size()] == '\t');
}

void read_datum_record(Reading& reading, std::string_view line) {
  if (may_have_been_cut(line)) fail_closed(reading, too_long_message("datum record", reading.line_number));
  std::string_view name;
  std::array<std::string_view, datum_numbers> words{};
  std::size_t count = 0;
  if (is_gps_utility_datum(line)) {
    const std::string_view rest = line.substr(gps_utility_datum_start.size());
    const std::size_t tab = rest.find('\t');
    name = track::without_blanks(rest.substr(0, tab));
    if (tab != std::string_view::npos) count = split_tabbed(rest.substr(tab + 1), words);
  } else {
    name = track::without_blanks(
        line.substr(std::min(line.size(), datum_name_start),
                    datum_name_end - std::min(datum_name_end, std::min(line.size(), datum_name_start))));
    count = split_words(line.substr(std::min(line.size(), datum_name_end)), words);
  }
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
  reading.settings.datum_set = true;
}

void read_coordinate_system(Reading& reading, std::string_view line) {
  constexpr std::size_t system_words = 3;  // "LAT LON DMS"
  std::array<std::string_view, system_words> words{};
  const std::size_t count = split_words(line.substr(record_prefix_length), words);
  const std::string_view system =
      count == system_words && words[0] == "LAT" && words[1] == "LON" ? words[2] : std::string_view{};
  for (int mode_index = track::mode_d; mode_index <= track::mode_dms; ++mode_index) {
    if (system == track::coordinate_modes[static_cast<std::size_t>(mode_index)].display_name) {
      reading.settings.mode_index = mode_index;
      // The T records before it are read in the system they were written in.
      if (reading.lines.mode_index != mode_index) {
        reading.pipeline.write_waiting();
        reading.lines.mode_index = mode_index;
      }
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

// The text before a mark, and the rest behind it; false where the mark is not in it.
bool take_until(std::string_view& text, std::string_view mark, std::string_view& before) {
  const std::size_t at = text.find(mark);
  if (at == std::string_view::npos) return false;
  before = text.substr(0, at);
  text.remove_prefix(at + mark.size());
  return true;
}

// GPS Utility's "N35°40.8741'" or "E139°45'52.44\"": degrees, minutes and
// seconds by their signs, whatever the coordinate system says. False where
// the word has no degree sign, or its parts are no numbers.
bool read_signed_degrees(std::string_view word, char positive, char negative, double& degrees) {
  if (word.empty() || (word[0] != positive && word[0] != negative)) return false;
  std::string_view rest = word.substr(1);
  std::string_view whole;
  if (!take_until(rest, utf8_degree, whole) && !take_until(rest, latin1_degree, whole)) return false;
  double parts[3] = {0, 0, 0};
  if (!datum::read_whole_number(whole, parts[0]) || parts[0] < 0) return false;
  std::string_view piece;
  if (take_until(rest, "'", piece)) {
    if (!datum::read_whole_number(piece, parts[1]) || parts[1] < 0) return false;
    if (take_until(rest, "\"", piece) && (!datum::read_whole_number(piece, parts[2]) || parts[2] < 0)) return false;
  }
  if (!track::without_blanks(rest).empty()) return false;
  degrees = track::sexagesimal_degrees(parts[0], parts[1], parts[2]);
  if (word[0] == negative) degrees = -degrees;
  return true;
}

// A coordinate in degrees: in the coordinate system's notation, or by its
// signs where it has them (which no number reads).
bool read_coordinate(std::string_view word, char positive, char negative, int mode_index, double& degrees) {
  if (read_hemisphere_value(word, positive, negative, degrees)) {
    degrees = degrees_from_pcx5(degrees, mode_index);
    return true;
  }
  return read_signed_degrees(word, positive, negative, degrees);
}

// Month names, field names and date formats are read in any case.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// A month's name in any case ("MAR", "Mar", "mar") from 0, or -1.
std::int64_t month_from_name(std::string_view month) {
  if (month.size() != 3) return -1;
  for (std::size_t m = 0; m < track::month_abbreviations.size(); ++m) {
    const std::string_view name = track::month_abbreviations[m];
    if (ascii_lower(month[0]) == ascii_lower(name[0]) && ascii_lower(month[1]) == ascii_lower(name[1]) &&
        ascii_lower(month[2]) == ascii_lower(name[2])) {
      return static_cast<std::int64_t>(m);
    }
  }
  return -1;
}

// Whether a date and time read from their shapes exist; where not, the memo keeps why.
bool stamp_exists(int year, std::int64_t month_from_0, int day, int hour, int minute, int second, StampMemo& months) {
  months.problem = !track::date_exists(year, month_from_0 + 1, day)  ? "its date does not exist"
                   : !track::clock_time_exists(hour, minute, second) ? "its time does not exist"
                                                                     : std::string_view{};
  return months.problem.empty();
}

// "26-Mar-98" and "18:12:06".
bool read_stamp(std::string_view date, std::string_view time, std::int64_t& seconds_as_written, StampMemo& months) {
  using track::pcx5_date_shape;
  using track::pcx5_time_shape;
  if (!track::matches_layout<pcx5_date_shape>(date) || !track::matches_layout<pcx5_time_shape>(time)) return false;
  constexpr track::LayoutField month_field = track::layout_field(pcx5_date_shape, 'b');
  static_assert(month_field.length == std::tuple_size_v<decltype(StampMemo::text)>);
  const std::string_view month = date.substr(month_field.offset, month_field.length);
  if (month[0] != months.text[0] || month[1] != months.text[1] || month[2] != months.text[2]) {
    std::copy(month.begin(), month.end(), months.text.begin());
    months.month_from_0 = month_from_name(month);
  }
  const std::int64_t month_from_0 = months.month_from_0;
  const int day = track::digit_field<pcx5_date_shape, 'D'>(date.data());
  const int hour = track::digit_field<pcx5_time_shape, 'h'>(time.data());
  const int minute = track::digit_field<pcx5_time_shape, 'm'>(time.data());
  const int second = track::digit_field<pcx5_time_shape, 's'>(time.data());
  const int year = full_year(track::digit_field<pcx5_date_shape, 'Y'>(date.data()));
  if (month_from_0 < 0 || !stamp_exists(year, month_from_0, day, hour, minute, second, months)) return false;
  seconds_as_written = months.calendar.seconds_from_fields(year, month_from_0, day, hour, minute, second);
  return true;
}

// A date in the order an "S DateFormat=" setting gives: runs of d, m and y
// (mmm a month's name, yy a two-digit year as PCX5 reads it), the other
// characters as they stand. "dd/mm/yyyy" reads 23/08/2005.
bool read_date_by_format(std::string_view format, std::string_view date, int& year, std::int64_t& month_from_0,
                         int& day) {
  year = -1;
  month_from_0 = -1;
  day = -1;
  std::size_t at = 0;
  for (std::size_t f = 0; f < format.size();) {
    const char letter = ascii_lower(format[f]);
    std::size_t run = 1;
    while (f + run < format.size() && ascii_lower(format[f + run]) == letter) ++run;
    f += run;
    if (letter != 'd' && letter != 'm' && letter != 'y') {
      if (date.substr(at, run) != format.substr(f - run, run)) return false;
      at += run;
      continue;
    }
    if (letter == 'm' && run == 3) {
      month_from_0 = month_from_name(date.substr(at, 3));
      if (month_from_0 < 0) return false;
      at += 3;
      continue;
    }
    // As many digits as the run has, and at least one: "5/3/2005" for d/m/yyyy.
    const std::size_t most = std::max<std::size_t>(run, 2);
    std::size_t digits = 0;
    int value = 0;
    while (digits < most && at < date.size() && track::is_decimal_digit(date[at])) {
      value = value * 10 + (date[at++] - '0');
      ++digits;
    }
    if (digits == 0) return false;
    if (letter == 'd') day = value;
    if (letter == 'm') month_from_0 = value - 1;
    if (letter == 'y') year = digits <= 2 ? full_year(value) : value;
  }
  return at == date.size() && year >= 0 && month_from_0 >= 0 && day >= 0;
}

// A record's date and time as seconds, as written: PCX5's "26-MAR-98" or
// the setting's order, and "18:12:06".
bool read_record_stamp(const Settings& settings, std::string_view date, std::string_view time,
                       std::int64_t& seconds_as_written, StampMemo& months) {
  if (settings.date_format_length == 0) return read_stamp(date, time, seconds_as_written, months);
  using track::pcx5_time_shape;
  int year = 0;
  std::int64_t month_from_0 = 0;
  int day = 0;
  if (!read_date_by_format({settings.date_format.data(), settings.date_format_length}, date, year, month_from_0, day) ||
      !track::matches_layout<pcx5_time_shape>(time)) {
    return false;
  }
  const int hour = track::digit_field<pcx5_time_shape, 'h'>(time.data());
  const int minute = track::digit_field<pcx5_time_shape, 'm'>(time.data());
  const int second = track::digit_field<pcx5_time_shape, 's'>(time.data());
  if (year > 9999 || !stamp_exists(year, month_from_0, day, hour, minute, second, months)) return false;
  seconds_as_written = months.calendar.seconds_from_fields(year, month_from_0, day, hour, minute, second);
  return true;
}

// The altitude word as a height and its decimals, or documents::no_elevation for
// -9999 and below, whatever its digits.
bool read_altitude(std::string_view word, double& metres, int& decimals) {
  const bool negative = !word.empty() && word[0] == '-';
  std::size_t i = word.empty() || (word[0] != '-' && word[0] != '+') ? 0 : 1;
  std::size_t whole = 0;
  // A whole number of metres ("-9999", "00042") of up to 15 digits is exact as a double.
  constexpr std::size_t exact_whole_digits = 15;
  std::int64_t value = 0;
  for (; i < word.size() && track::is_decimal_digit(word[i]); ++i) {
    if (++whole <= exact_whole_digits) value = value * 10 + (word[i] - '0');
  }
  const bool point = i < word.size() && word[i] == '.';
  int fraction = 0;
  if (point) {
    for (++i; i < word.size() && track::is_decimal_digit(word[i]); ++i) ++fraction;
  }
  if (i != word.size() || whole == 0) return false;
  if (!point && whole <= exact_whole_digits) {
    metres = negative ? -static_cast<double>(value) : static_cast<double>(value);
  } else {
    metres = track::read_decimal(word);
  }
  if (negative && metres <= no_altitude) {
    decimals = documents::no_elevation;
    return true;
  }
  if (whole > documents::max_elevation_digits || fraction > documents::max_elevation_decimals) return false;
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
    std::array<char, documents::longest_track_text> name{};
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
  // Right behind a header, before the header's points, it names the
  // header's track, which its first point then starts: one track, counted once.
  if (reading.track_named && reading.segment_pending) --reading.tracks;
  // Points behind it belong to the track it names, header or no header.
  reading.track_named = false;
}

// The values of a record's fields by what they are; absent fields empty.
struct RecordValues {
  std::array<std::string_view, static_cast<std::size_t>(Field::other) + 1> of{};
  std::string_view operator[](Field field) const { return of[static_cast<std::size_t>(field)]; }
};

bool is_tabbed(std::string_view line) { return line.size() > 1 && line[1] == '\t'; }

// GPS Utility's records: tab-separated fields in the layout's order.
RecordValues tabbed_values(std::string_view line, const Layout& layout) {
  std::array<std::string_view, most_fields> fields{};
  const std::size_t count = split_tabbed(line.substr(2), fields);
  RecordValues values;
  for (std::size_t i = 0; i < count; ++i) values.of[static_cast<std::size_t>(layout[i])] = fields[i];
  values.of[static_cast<std::size_t>(Field::other)] = {};
  return values;
}

// Whether a word is a number with an exponent, as PCX5 writes a waypoint's proximity.
bool is_exponent_number(std::string_view word) {
  return word.find_first_of("eE") != std::string_view::npos &&
         word.find_first_not_of("0123456789.eE+-") == std::string_view::npos;
}

// PCX5's W record: its name, position, date, time and altitude as words,
// then the comment up to the proximity and symbol that end the record.
RecordValues blank_waypoint_values(std::string_view line) {
  RecordValues values;
  std::string_view rest = line.substr(record_prefix_length);
  for (std::size_t i = 0; i < waypoint_words_before_comment; ++i) {
    const std::size_t start = rest.find_first_not_of(' ');
    if (start == std::string_view::npos) return values;
    rest.remove_prefix(start);
    const std::size_t end = std::min(rest.find(' '), rest.size());
    values.of[static_cast<std::size_t>(waypoint_layout[i])] = rest.substr(0, end);
    rest.remove_prefix(end);
  }
  rest = track::without_blanks(rest);
  const std::size_t symbol_start = rest.rfind(' ');
  if (symbol_start != std::string_view::npos &&
      rest.substr(symbol_start + 1).find_first_not_of("0123456789") == std::string_view::npos) {
    const std::string_view before = track::without_blanks(rest.substr(0, symbol_start));
    const std::size_t proximity_start = before.rfind(' ');
    const std::string_view proximity =
        proximity_start == std::string_view::npos ? before : before.substr(proximity_start + 1);
    if (is_exponent_number(proximity)) {
      rest = track::without_blanks(before.substr(0, before.size() - proximity.size()));
    }
  }
  values.of[static_cast<std::size_t>(Field::comment)] = rest;
  return values;
}

void require_position_records(Reading& reading, std::string_view record) {
  if (reading.settings.mode_index == track::no_mode) {
    TextMessage message;
    message << "*Error - line " << reading.line_number << ": a " << record
            << " record before the coordinate system record.\n";
    fail_closed(reading, message);
  }
  if (!reading.settings.datum_set) {
    TextMessage message;
    message << "*Error - line " << reading.line_number << ": a " << record << " record before the datum record.\n";
    fail_closed(reading, message);
  }
}

// A point's position, time and height from its record's values; the time
// may be absent only where `timeless` allows it (a waypoint's), and then is documents::no_time.
struct RecordPoint {
  double latitude = 0;
  double longitude = 0;
  std::int64_t seconds = 0;
  double metres = 0;
  int decimals = documents::no_elevation;
};

// The fields of a point's record: its position, date, time and altitude texts.
struct RecordTexts {
  std::string_view latitude;
  std::string_view longitude;
  std::string_view date;
  std::string_view time;
  std::string_view altitude;
};

RecordTexts record_texts(const RecordValues& values) {
  return {values[Field::latitude], values[Field::longitude], values[Field::date], values[Field::time],
          values[Field::altitude]};
}

bool read_record_point(Reading& reading, const RecordTexts& texts, bool timeless, RecordPoint& point) {
  const int mode_index = reading.settings.mode_index;
  reading.months.problem = {};
  // Both numbers first, then both notations: the two conversions overlap.
  if (read_hemisphere_value(texts.latitude, 'N', 'S', point.latitude) &&
      read_hemisphere_value(texts.longitude, 'E', 'W', point.longitude)) {
    point.latitude = degrees_from_pcx5(point.latitude, mode_index);
    point.longitude = degrees_from_pcx5(point.longitude, mode_index);
  } else if (!read_coordinate(texts.latitude, 'N', 'S', mode_index, point.latitude) ||
             !read_coordinate(texts.longitude, 'E', 'W', mode_index, point.longitude)) {
    return false;
  }
  if (timeless && texts.date.empty() && texts.time.empty()) {
    point.seconds = documents::no_time;
  } else if (!read_record_stamp(reading.settings, texts.date, texts.time, point.seconds, reading.months)) {
    return false;
  } else {
    point.seconds -= reading.settings.zone_seconds;
  }
  // A tab-separated record may leave the altitude empty: none.
  return texts.altitude.empty() || read_altitude(texts.altitude, point.metres, point.decimals);
}

// Why a point read from its record cannot be written, or nothing.
std::string_view why_not_written(const RecordPoint& point) {
  if (!(std::fabs(point.latitude) <= 90 && std::fabs(point.longitude) <= 180)) return "its position lies off the globe";
  if (point.seconds != documents::no_time && (point.seconds < earliest_second || point.seconds > latest_second)) {
    return "its time lies outside the years 1 to 9999";
  }
  return {};
}

// Why the reading stage drops a T record's point, and what the warning says: as the loop would have.
enum DropReason : std::uint8_t { kept, record_unreadable, off_the_globe, no_such_date, no_such_time, beyond_the_years };
constexpr std::array<std::string_view, 6> drop_reasons = {"",
                                                          "not a T record of position, date, time and altitude",
                                                          "its position lies off the globe",
                                                          "its date does not exist",
                                                          "its time does not exist",
                                                          "its time lies outside the years 1 to 9999"};

// Why a date and time in their shapes did not exist, as a reason to drop the point.
DropReason stamp_reason(std::string_view problem) {
  return problem == drop_reasons[no_such_date]   ? no_such_date
         : problem == drop_reasons[no_such_time] ? no_such_time
                                                 : record_unreadable;
}

// The word of a record's line at an offset, up to the blank behind it.
std::string_view word_at(std::string_view line, std::size_t offset) {
  const std::string_view rest = line.substr(std::min(offset, line.size()));
  return rest.substr(0, rest.find(' '));
}

// A position from its two words in the coordinate system's notation, or by their signs.
bool read_position(std::string_view latitude_text, std::string_view longitude_text, int mode_index, double& latitude,
                   double& longitude) {
  // Both numbers first, then both notations: the two conversions overlap.
  if (read_hemisphere_value(latitude_text, 'N', 'S', latitude) &&
      read_hemisphere_value(longitude_text, 'E', 'W', longitude)) {
    latitude = degrees_from_pcx5(latitude, mode_index);
    longitude = degrees_from_pcx5(longitude, mode_index);
    return true;
  }
  return read_coordinate(latitude_text, 'N', 'S', mode_index, latitude) &&
         read_coordinate(longitude_text, 'E', 'W', mode_index, longitude);
}

// A blank-separated T record in PCX5's own order and dates, read whole in
// the reading stage: its point into the batch, or why it is dropped, with
// the reasons in the order the loop checks them (the fields, the position,
// the date and time, the altitude, then where and when the point lies).
DropReason read_whole_t_record(const LineReading& lines, StampMemo& months, documents::Batch& batch, std::size_t i,
                               std::string_view line) {
  std::array<std::string_view, t_record_fields> words{};
  double latitude = 0;
  double longitude = 0;
  if (split_words(line.substr(record_prefix_length), words) != t_record_fields ||
      !read_position(words[0], words[1], lines.mode_index, latitude, longitude)) {
    return record_unreadable;
  }
  months.problem = {};
  std::int64_t seconds = 0;
  if (!read_stamp(words[2], words[3], seconds, months)) return stamp_reason(months.problem);
  double metres = 0;
  int decimals = documents::no_elevation;
  if (!read_altitude(words[4], metres, decimals)) return record_unreadable;
  if (!(std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180)) return off_the_globe;
  seconds -= lines.zone_seconds;
  if (seconds < earliest_second || seconds > latest_second) return beyond_the_years;
  batch.latitudes[i] = latitude;
  batch.longitudes[i] = longitude;
  batch.seconds_since_1970[i] = seconds;
  batch.second_fractions[i] = {};
  batch.elevations[i] = metres;
  batch.elevation_decimals[i] = decimals;
  return kept;
}

// The positions of a batch's T records, off the loop's thread, and the
// records the loop handed on whole; a record that cannot be read, or a
// position that is no coordinate or lies off the globe, drops its point.
void read_positions(void* context, documents::Batch& batch, std::size_t begin, std::size_t end) {
  const LineReading& lines = *static_cast<const LineReading*>(context);
  // The memo lives for the call: the reading threads read their parts of a batch at once.
  StampMemo months;
  for (std::size_t i = begin; i < end; ++i) {
    if (batch.line_lengths[i] == 0) {
      batch.dropped[i] = kept;  // a point read in the loop
      continue;
    }
    const std::string_view line(batch.lines[i].data(), batch.line_lengths[i]);
    if (batch.latitude_offsets[i] == documents::fields_unread) {
      batch.dropped[i] = read_whole_t_record(lines, months, batch, i, line);
      continue;
    }
    double latitude = 0;
    double longitude = 0;
    const bool readable =
        read_position(word_at(line, batch.latitude_offsets[i]), word_at(line, batch.longitude_offsets[i]),
                      lines.mode_index, latitude, longitude);
    place_position(batch, i, readable, latitude, longitude, record_unreadable, off_the_globe, kept);
  }
}

void drop_point(void* context, std::uint64_t line_number, std::uint8_t reason) {
  LineReading& lines = *static_cast<LineReading*>(context);
  report_dropped(lines.messages, line_number, drop_reasons[reason], lines.points, lines.skipped);
}

void time_back(void* context, std::uint64_t line_number) {
  warn_time_back(static_cast<LineReading*>(context)->messages, line_number);
}

void read_t_record(Reading& reading, std::string_view line) {
  require_position_records(reading, "T");
  RecordPoint point;
  bool readable = false;
  if (is_tabbed(line)) {
    readable =
        read_record_point(reading, record_texts(tabbed_values(line, reading.settings.track_fields)), false, point);
  } else {
    // PCX5's own order, as every writer but GPS Utility gives it.
    static_assert(track_layout[0] == Field::latitude && track_layout[1] == Field::longitude &&
                  track_layout[2] == Field::date && track_layout[3] == Field::time &&
                  track_layout[4] == Field::altitude);
    if (reading.track_named && reading.settings.date_format_length == 0 && line.size() <= documents::point_line_slot) {
      // The usual record of a track under way goes on whole: the reading
      // stage reads it beside this loop. A track's first point is read here,
      // for a track is counted and named only once a point of it is written.
      reading.pipeline.add_whole_line(line, reading.line_number, reading.segment_pending);
      reading.segment_pending = false;
      ++reading.lines.points;
      return;
    }
    std::array<std::string_view, t_record_fields> words{};
    if (split_words(line.substr(record_prefix_length), words) == t_record_fields &&
        line.size() <= documents::point_line_slot &&
        read_record_stamp(reading.settings, words[2], words[3], point.seconds, reading.months) &&
        read_altitude(words[4], point.metres, point.decimals)) {
      point.seconds -= reading.settings.zone_seconds;
      if (point.seconds >= earliest_second && point.seconds <= latest_second) {
        // The usual record: its position is read in the pipeline's reading stage, beside this loop.
        if (!reading.track_named) start_track(reading);
        const auto offset = [&](std::string_view word) { return static_cast<std::uint8_t>(word.data() - line.data()); };
        reading.pipeline.add_point_line(
            documents::PointLine{line, offset(words[0]), offset(words[1]), reading.line_number}, point.seconds, {},
            reading.segment_pending, point.metres, point.decimals);
        reading.segment_pending = false;
        ++reading.lines.points;
        return;
      }
    }
    readable = split_words(line.substr(record_prefix_length), words) == t_record_fields &&
               read_record_point(reading, RecordTexts{words[0], words[1], words[2], words[3], words[4]}, false, point);
  }
  if (!readable) {
    // A date or time in its shape that does not exist says so; any other field, that it cannot be read.
    const std::string_view problem = reading.months.problem;
    warn_skipped(reading, problem.empty() ? "not a T record of position, date, time and altitude" : problem);
    return;
  }
  const std::string_view why = why_not_written(point);
  if (!why.empty()) {
    warn_skipped(reading, why);
    return;
  }
  if (!reading.track_named) start_track(reading);
  reading.pipeline.add_point(point.latitude, point.longitude, point.seconds, reading.segment_pending, point.metres,
                             point.decimals, {}, reading.line_number);
  reading.segment_pending = false;
  ++reading.lines.points;
}

// A waypoint of the document, or a point of the route that an R record opened.
void read_w_record(Reading& reading, std::string_view line, documents::PointRole role) {
  require_position_records(reading, "W");
  const RecordValues values =
      is_tabbed(line) ? tabbed_values(line, reading.settings.waypoint_fields) : blank_waypoint_values(line);
  RecordPoint point;
  if (!read_record_point(reading, record_texts(values), true, point)) {
    const std::string_view problem = reading.months.problem;
    warn_skipped(reading, problem.empty() ? "not a W record of name, position, date, time and altitude" : problem);
    return;
  }
  const std::string_view why = why_not_written(point);
  if (!why.empty()) {
    warn_skipped(reading, why);
    return;
  }
  reading.pipeline.name_next_point(role, values[Field::name], values[Field::comment]);
  reading.pipeline.add_point(point.latitude, point.longitude, point.seconds, false, point.metres, point.decimals);
  if (role == documents::PointRole::waypoint) ++reading.waypoints;
}

void end_route(Reading& reading) {
  if (reading.route_open) reading.pipeline.end_route();
  reading.route_open = false;
}

// "R  01 HOME TO WORK": a route named by its number and comment, its points the W records behind it.
void read_r_record(Reading& reading, std::string_view line) {
  end_route(reading);
  std::array<char, track::LineInput::longest_cut> name{};
  std::size_t length = 0;
  // Tabs between its fields become blanks: a name holds no control character.
  for (const char c : track::without_blanks(line.substr(is_tabbed(line) ? 2 : 1))) {
    name[length++] = c == '\t' ? ' ' : c;
  }
  reading.pipeline.start_route({name.data(), length}, {});
  reading.route_open = true;
  ++reading.routes;
}

// "F  IDNT LATITUDE LONGITUDE ...": the order of the fields of the
// tab-separated records behind it; a layout with a name is the waypoints', one without the track points'.
void read_field_layout(Reading& reading, std::string_view line) {
  Layout layout{};
  layout.fill(Field::other);
  bool named = false;
  std::string_view rest = line.substr(is_tabbed(line) ? 2 : 1);
  const char separator = is_tabbed(line) ? '\t' : ' ';
  std::size_t count = 0;
  while (count < layout.size()) {
    if (separator == ' ') {
      const std::size_t start = rest.find_first_not_of(' ');
      if (start == std::string_view::npos) break;
      rest.remove_prefix(start);
    }
    const std::size_t end = rest.find(separator);
    std::string_view word = track::without_blanks(rest.substr(0, end));
    while (!word.empty() && word.back() == '-') word.remove_suffix(1);
    Field field = Field::other;
    for (const FieldName& known : field_names) {
      if (word.size() == known.name.size() &&
          std::equal(word.begin(), word.end(), known.name.begin(),
                     [](char a, char b) { return ascii_lower(a) == ascii_lower(b); })) {
        field = known.field;
      }
    }
    named = named || field == Field::name;
    layout[count++] = field;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  (named ? reading.settings.waypoint_fields : reading.settings.track_fields) = layout;
}

// The zone of the times from here on; the records read whole before it keep theirs.
void set_zone(Reading& reading, std::int64_t zone_seconds) {
  reading.settings.zone_seconds = zone_seconds;
  if (reading.lines.zone_seconds != zone_seconds) {
    reading.pipeline.write_waiting();
    reading.lines.zone_seconds = zone_seconds;
  }
}

// "S Timezone=+01:00" (the zone of the file's times, unless --time-zone
// gives one) and "S DateFormat=dd/mm/yyyy"; other settings say nothing of positions and times.
void read_setting(Reading& reading, std::string_view line, bool warns) {
  const std::string_view setting = track::without_blanks(line.substr(is_tabbed(line) ? 2 : 1));
  if (setting.starts_with(zone_setting)) {
    std::int64_t seconds = 0;
    if (!read_zone(track::without_blanks(setting.substr(zone_setting.size())), seconds)) {
      if (warns) warn_skipped(reading, "its time zone is not +HH:MM or -HH:MM");
      return;
    }
    if (!reading.conversion.zone_given) set_zone(reading, seconds);
  } else if (setting.starts_with(date_format_setting)) {
    const std::string_view format = track::without_blanks(setting.substr(date_format_setting.size()));
    if (format.empty() || format.size() > reading.settings.date_format.size() ||
        format.find_first_of("dDmMyY") == std::string_view::npos) {
      if (warns) warn_skipped(reading, "its date format is not read");
      return;
    }
    std::copy(format.begin(), format.end(), reading.settings.date_format.begin());
    reading.settings.date_format_length = format.size();
  }
}

// Whether a single pass has already written a later part of GPX's order:
// then what comes now has no place, and is skipped.
bool too_late(Reading& reading, Section section) {
  if (reading.pass != Pass::all) return false;
  if (section < reading.reached) {
    warn_skipped(reading, section == Section::waypoints
                              ? "a waypoint behind routes or tracks, where GPX has none (name the file to keep it)"
                              : "a route behind tracks, where GPX has none (name the file to keep it)");
    return true;
  }
  reading.reached = section;
  return false;
}

void read_line(Reading& reading, std::string_view line) {
  if (line.empty()) return;  // the blank lines between the header's parts
  const bool writes_tracks = takes_tracks(reading.pass);
  if (!is_pcx5_record(line)) {
    if (writes_tracks) warn_skipped(reading, "not a PCX5 record");
    return;
  }
  const Section section = reading.order.section_of_record(line);
  switch (line[0]) {
    case 'M':
      read_datum_record(reading, line);
      return;
    case 'U':
      read_coordinate_system(reading, line);
      return;
    case 'S':
      read_setting(reading, line, writes_tracks);
      return;
    case 'F':
      read_field_layout(reading, line);
      return;
    case 'T':
      if (!writes_tracks || too_late(reading, section)) return;
      end_route(reading);
      read_t_record(reading, line);
      return;
    case 'W':
      if (section == Section::waypoints ? !takes_waypoints(reading.pass) : !takes_routes(reading.pass)) return;
      if (too_late(reading, section)) return;
      // A route skipped as too late takes its points with it.
      if (section == Section::routes && !reading.route_open) return;
      read_w_record(reading, line,
                    section == Section::waypoints ? documents::PointRole::waypoint : documents::PointRole::route_point);
      return;
    case 'R':
      if (!takes_routes(reading.pass)) return;
      if (too_late(reading, section)) {
        end_route(reading);
        return;
      }
      read_r_record(reading, line);
      return;
    case 'H':
      if (!writes_tracks) return;
      if (line.starts_with(track_header)) {
        end_route(reading);
        start_track(reading);
      } else if (line.starts_with(track_name_header)) {
        read_track_name(reading, line);
      }
      return;
    default:
      return;  // I and the other headers name the software
  }
}

// One reading of the file from its first line, which the run read already
// (and a rereading reads again).
void read_pass(Reading& reading, Pass pass, std::string_view first_line, bool reread) {
  reading.pass = pass;
  reading.settings = Settings{};
  reading.pipeline.write_waiting();
  reading.lines.mode_index = track::no_mode;
  set_zone(reading, reading.conversion.zone_seconds);
  reading.order = Pcx5Order{};
  reading.reached = Section::none;
  // Points are on WGS 84 until a datum record says otherwise.
  reading.pipeline.shift_after_waiting() = datum::unchanged_positions();
  track::LineInput& input = reading.conversion.streams.in;
  std::string_view line;
  if (reread) {
    reading.conversion.rereading.restart(input, reading.conversion.streams.err, reading.pipeline);
    if (!input.next_line(line)) line = {};
    first_line = line;
  }
  reading.line_number = 1;
  read_line(reading, first_line);
  while (input.next_line(line)) {
    ++reading.line_number;
    read_line(reading, line);
  }
  end_route(reading);
}

}  // namespace

bool is_pcx5_record(std::string_view line) {
  if (line.size() < 2) return false;
  if (line.starts_with(gps_utility_datum_header) || is_gps_utility_datum(line)) return true;
  // GPS Utility writes "S Timezone=..." with one blank, and tab-separated records.
  const bool separated = line[1] == '\t' || (line[1] == ' ' && line.size() > 2 && line[2] == ' ');
  switch (line[0]) {
    case 'H':
    case 'I':
    case 'M':
    case 'U':
    case 'T':
    case 'W':
    case 'R':
      return separated;
    case 'F':
    case 'S':
      return separated || line[1] == ' ';
    default:
      return false;
  }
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
  // The line reading outlives the pipeline, whose reading stage reads its coordinate system.
  LineReading lines{conversion.streams.err};
  documents::DocumentPipeline pipeline{conversion.writer,
                                       conversion.streams.out,
                                       conversion.streams.err,
                                       datum::unchanged_positions(),
                                       documents::PointLines{read_positions, drop_point, &lines, time_back},
                                       documents::Workers::wanted};
  const ClosedOnReadFailure closing{conversion.streams.in, pipeline};
  Reading reading{conversion, pipeline, lines};
  pipeline.measure_with(conversion.roads.geodesic());
  pipeline.start_document(conversion.track_name);
  Rereading& again = conversion.rereading;
  Pcx5Order order;
  const OrderCheck check{
      [](void* state, std::string_view line) { return static_cast<Pcx5Order*>(state)->section_of(line); }, &order,
      late_pcx5_letters};
  if (!again.possible()) {
    read_pass(reading, Pass::all, first_line, false);
  } else if (again.in_gpx_order(check, conversion.streams.err, pipeline)) {
    read_pass(reading, Pass::all, first_line, true);
  } else {
    for (const Pass pass : {Pass::waypoints, Pass::routes, Pass::tracks}) read_pass(reading, pass, first_line, true);
  }
  pipeline.end_document();
  TextMessage summary;
  summary << InputText{conversion.track_name} << ": " << reading.lines.points << " track points in "
          << pipeline.tracks_written() << " tracks";
  if (reading.waypoints > 0) summary << ", " << reading.waypoints << " waypoints";
  if (reading.routes > 0) summary << ", " << reading.routes << " routes";
  if (reading.lines.skipped > 0) summary << ", " << reading.lines.skipped << " lines skipped";
  conversion.streams.err.put_text((summary << "\n").view());
}

}  // namespace gpxtrack
