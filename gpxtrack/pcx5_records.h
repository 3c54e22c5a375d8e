// PCX5 records as their values: what kind of record a line is, the fields of
// its points in the layout that holds, and the datum, coordinate system,
// settings and field layouts that the records before a point set. Pure: a
// line in, its values out; the reader decides what they change and what is
// skipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "line_input.h"
#include "pcx5_dates.h"

namespace gpxtrack {

// The record letter and two blanks of a PCX5 line, as its first characters.
bool is_pcx5_record(std::string_view line);

inline constexpr std::size_t record_prefix_length = 3;  // the letter and two blanks
inline constexpr std::string_view track_header = "H  LATITUDE";
// "H  TN ACTIVE LOG": the name of the track that follows, as other writers give it.
inline constexpr std::string_view track_name_header = "H  TN ";

// GPS Utility's records: a tab behind the letter, tab-separated fields.
inline bool is_tabbed(std::string_view line) { return line.size() > 1 && line[1] == '\t'; }

// The fields of T and W records. PCX5 writes a T record's as latitude,
// longitude, date, time, altitude and a W record's as its name, the same
// five and a comment; GPS Utility's F record may give another order.
enum class Field : std::uint8_t { name, latitude, longitude, date, time, altitude, comment, other };
inline constexpr std::size_t most_fields = 16;
using Layout = std::array<Field, most_fields>;
inline constexpr Layout track_layout = {Field::latitude, Field::longitude, Field::date,  Field::time,
                                        Field::altitude, Field::other,     Field::other, Field::other,
                                        Field::other,    Field::other,     Field::other, Field::other,
                                        Field::other,    Field::other,     Field::other, Field::other};
inline constexpr Layout waypoint_layout = {Field::name,  Field::latitude, Field::longitude, Field::date,
                                           Field::time,  Field::altitude, Field::comment,   Field::other,
                                           Field::other, Field::other,    Field::other,     Field::other,
                                           Field::other, Field::other,    Field::other,     Field::other};

// The values of a record's fields by what they are; absent fields empty.
struct RecordValues {
  std::array<std::string_view, static_cast<std::size_t>(Field::other) + 1> of{};
  std::string_view operator[](Field field) const { return of[static_cast<std::size_t>(field)]; }
};

// GPS Utility's records: tab-separated fields in the layout's order.
RecordValues tabbed_values(std::string_view line, const Layout& layout);

// PCX5's W record: its name, position, date, time and altitude as words,
// then the comment up to the proximity and symbol that end the record.
RecordValues blank_waypoint_values(std::string_view line);

// The fields of a point's record: its position, date, time and altitude texts.
struct RecordTexts {
  std::string_view latitude;
  std::string_view longitude;
  std::string_view date;
  std::string_view time;
  std::string_view altitude;
};

RecordTexts record_texts(const RecordValues& values);

// "M  G WGS 84 121 +0.0e+00 ..." or GPS Utility's tab-separated form: the
// datum's name and its numbers (IDX DA DF DX DY DZ), as many as it gives.
struct DatumRecord {
  static constexpr std::size_t most_numbers = 6;
  std::string_view name;
  std::array<std::string_view, most_numbers> numbers{};
  std::size_t count = 0;
  // DA DF DX DY DZ: the numbers behind the index, which no road needs.
  std::span<const std::string_view> parameters() const { return {numbers.data() + 1, count > 1 ? count - 1 : 0}; }
};
DatumRecord read_datum_record(std::string_view line);

// "U  LAT LON DMS": the coordinate mode of the points behind it, or
// track::no_mode for any other system.
int coordinate_system_of(std::string_view line);

// "F  IDNT LATITUDE LONGITUDE ...": the order of the fields of the
// tab-separated records behind it; a layout with a name is the waypoints',
// one without the track points'.
struct FieldLayout {
  Layout layout;
  bool named;
};
FieldLayout read_field_layout(std::string_view line);

// "S Timezone=+01:00" and "S DateFormat=dd/mm/yyyy", GPS Utility's
// settings; other settings say nothing of positions and times.
struct Setting {
  enum class Kind : std::uint8_t { other, zone, unread_zone, date_format, unread_date_format };
  Kind kind = Kind::other;
  std::int64_t zone_seconds = 0;
  DateFormat date_format{};
};
Setting read_setting(std::string_view line);

// "R  01 HOME TO WORK": the route's name, its number and comment, with
// the tabs between its fields as blanks (a name holds no control character).
struct RouteName {
  // As long as the longest line the reader takes.
  static constexpr std::size_t longest = track::LineInput::longest_cut;
  std::array<char, longest> text{};
  std::size_t length = 0;
  std::string_view view() const { return {text.data(), length}; }
};
RouteName read_route_name(std::string_view line);

// "H  TN ACTIVE LOG": the name it gives the next track.
std::string_view track_name_of(std::string_view line);

}  // namespace gpxtrack
