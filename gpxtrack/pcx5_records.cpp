#include "pcx5_records.h"

#include <algorithm>

#include "pcx5_words.h"
#include "track_reader.h"
#include "track_text.h"
#include "zone_reading.h"

namespace gpxtrack {

namespace {

constexpr std::size_t datum_name_start = 5;  // "M  G " and the name, blank-filled to column 26
constexpr std::size_t datum_name_end = 26;
// GPS Utility's datum header and record, with one blank behind the letter,
// the record's name and numbers separated by tabs:
// "M E               WGS 84\t100\t 0.0000000E+00\t 0.0000000E+00\t0\t0\t0".
// Its fields are PCX5's: the name, an index into the writer's own list of
// datums where PCX5 has IDX (which no road needs), DA, DF, DX, DY, DZ.
constexpr std::string_view gps_utility_datum_header = "H R DATUM";
constexpr std::string_view gps_utility_datum_start = "M E";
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
constexpr std::string_view zone_setting = "Timezone=";
constexpr std::string_view date_format_setting = "DateFormat=";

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

// Whether a word is a number with an exponent, as PCX5 writes a waypoint's proximity.
bool is_exponent_number(std::string_view word) {
  return word.find_first_of("eE") != std::string_view::npos &&
         word.find_first_not_of("0123456789.eE+-") == std::string_view::npos;
}

// The text behind a record's letter and its blank or tab.
std::string_view behind_letter(std::string_view line) { return line.substr(is_tabbed(line) ? 2 : 1); }

// A field name in any case, dashes behind it allowed; Field::other for none known.
Field field_named(std::string_view word) {
  while (!word.empty() && word.back() == '-') word.remove_suffix(1);
  Field field = Field::other;
  for (const FieldName& known : field_names) {
    if (word.size() == known.name.size() &&
        std::equal(word.begin(), word.end(), known.name.begin(),
                   [](char a, char b) { return ascii_lower(a) == ascii_lower(b); })) {
      field = known.field;
    }
  }
  return field;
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

RecordValues tabbed_values(std::string_view line, const Layout& layout) {
  std::array<std::string_view, most_fields> fields{};
  const std::size_t count = split_tabbed(line.substr(2), fields);
  RecordValues values;
  for (std::size_t i = 0; i < count; ++i) values.of[static_cast<std::size_t>(layout[i])] = fields[i];
  values.of[static_cast<std::size_t>(Field::other)] = {};
  return values;
}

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

RecordTexts record_texts(const RecordValues& values) {
  return {values[Field::latitude], values[Field::longitude], values[Field::date], values[Field::time],
          values[Field::altitude]};
}

DatumRecord read_datum_record(std::string_view line) {
  DatumRecord datum;
  if (is_gps_utility_datum(line)) {
    const std::string_view rest = line.substr(gps_utility_datum_start.size());
    const std::size_t tab = rest.find('\t');
    datum.name = track::without_blanks(rest.substr(0, tab));
    if (tab != std::string_view::npos) datum.count = split_tabbed(rest.substr(tab + 1), datum.numbers);
  } else {
    const std::size_t name_start = std::min(line.size(), datum_name_start);
    datum.name = track::without_blanks(line.substr(name_start, datum_name_end - std::min(datum_name_end, name_start)));
    datum.count = split_words(line.substr(std::min(line.size(), datum_name_end)), datum.numbers);
  }
  return datum;
}

int coordinate_system_of(std::string_view line) {
  constexpr std::size_t system_words = 3;  // "LAT LON DMS"
  std::array<std::string_view, system_words> words{};
  const std::size_t count = split_words(line.substr(record_prefix_length), words);
  const std::string_view system =
      count == system_words && words[0] == "LAT" && words[1] == "LON" ? words[2] : std::string_view{};
  for (int mode_index = track::mode_d; mode_index <= track::mode_dms; ++mode_index) {
    if (system == track::coordinate_modes[static_cast<std::size_t>(mode_index)].display_name) return mode_index;
  }
  return track::no_mode;
}

FieldLayout read_field_layout(std::string_view line) {
  FieldLayout result{};
  result.layout.fill(Field::other);
  result.named = false;
  std::string_view rest = behind_letter(line);
  const char separator = is_tabbed(line) ? '\t' : ' ';
  std::size_t count = 0;
  while (count < result.layout.size()) {
    if (separator == ' ') {
      const std::size_t start = rest.find_first_not_of(' ');
      if (start == std::string_view::npos) break;
      rest.remove_prefix(start);
    }
    const std::size_t end = rest.find(separator);
    const Field field = field_named(track::without_blanks(rest.substr(0, end)));
    result.named = result.named || field == Field::name;
    result.layout[count++] = field;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return result;
}

Setting read_setting(std::string_view line) {
  const std::string_view setting = track::without_blanks(behind_letter(line));
  Setting read;
  if (setting.starts_with(zone_setting)) {
    const bool zoned = track::read_zone(track::without_blanks(setting.substr(zone_setting.size())), read.zone_seconds);
    read.kind = zoned ? Setting::Kind::zone : Setting::Kind::unread_zone;
  } else if (setting.starts_with(date_format_setting)) {
    const std::string_view format = track::without_blanks(setting.substr(date_format_setting.size()));
    if (format.empty() || format.size() > read.date_format.text.size() ||
        format.find_first_of("dDmMyY") == std::string_view::npos) {
      read.kind = Setting::Kind::unread_date_format;
      return read;
    }
    std::copy(format.begin(), format.end(), read.date_format.text.begin());
    read.date_format.length = format.size();
    read.kind = Setting::Kind::date_format;
  }
  return read;
}

RouteName read_route_name(std::string_view line) {
  RouteName name;
  // The reader's lines fit the name; a longer text is cut rather than written past its end.
  const std::string_view text = track::without_blanks(behind_letter(line)).substr(0, name.text.size());
  for (const char c : text) name.text[name.length++] = c == '\t' ? ' ' : c;
  return name;
}

std::string_view track_name_of(std::string_view line) {
  return track::without_blanks(line.substr(track_name_header.size()));
}

}  // namespace gpxtrack
