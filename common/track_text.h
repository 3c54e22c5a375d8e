// The track text format that all four programs share: line prefixes, the
// fixed columns of a track point line, the coordinate mode table and the
// pieces of the lines that logtrack writes.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace track {

// A line buffer holds this many characters; longer lines keep their start.
inline constexpr std::size_t max_line_length = 95;

// Ctrl-Z ends a text stream, as in MS-DOS text files.
inline constexpr char end_of_text = '\x1a';

inline constexpr std::string_view unexpected_eof_message = "*Error - Unexpected EOF.\n";

inline constexpr std::string_view datum_prefix = "Datum";  // compared over 5 characters
inline constexpr std::string_view point_prefix = "TP";     // compared over 2 characters
inline constexpr std::size_t datum_name_column = 6;

struct CoordinateMode {
  std::string_view line_name;     // as written in a track point line
  std::string_view display_name;  // PCX5 coordinate system and messages
};

// Indexed by the mode index; a line name is the first index + 1 characters
// of the display name, so "D" is the start of "DEG".
inline constexpr std::array<CoordinateMode, 3> coordinate_modes{{
    {"D", "DEG"},
    {"DM", "DM"},
    {"DMS", "DMS"},
}};
inline constexpr int mode_d = 0;
inline constexpr int mode_dm = 1;
inline constexpr int mode_dms = 2;

// Columns of a track point line in mode D; every one moves right by the mode index.
inline constexpr std::size_t mode_name_column = 3;
inline constexpr std::size_t latitude_column = 6;
inline constexpr std::size_t longitude_column = 20;
inline constexpr std::size_t month_column = 35;
inline constexpr std::size_t day_column = 38;
inline constexpr std::size_t year_column = 41;
inline constexpr std::size_t hour_column = 46;
inline constexpr std::size_t minute_column = 49;
inline constexpr std::size_t second_column = 52;
inline constexpr std::size_t flag_column = 55;  // "1" on the first point of a new segment

constexpr std::size_t column_for_mode(std::size_t mode_d_column, int mode_index) {
  return mode_d_column + static_cast<std::size_t>(mode_index);
}

// The line from a column on; a column beyond the end of the line reads as an empty field.
constexpr std::string_view from_column(std::string_view line, std::size_t column) {
  return column < line.size() ? line.substr(column) : std::string_view{};
}

// A field without the blanks that pad it at its ends.
constexpr std::string_view without_blanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// The one Datum line that logtrack writes: Tokyo mean on the Bessel 1841
// ellipsoid with the shifts that pcxtrack's Tokyo datum record carries.
inline constexpr std::string_view logtrack_datum_line = "Datum,Tokyo mean,Bessel 1841,739.845,0.10037483,-128,481,664";

// Pieces of the DMS track point line that logtrack writes (58 characters):
//   "TP,DMS, " "%2d.%02d%02d%05ld, " "%2d.%02d%02d%06ld," "%02d/%02d/%04d,%02d:%02d:%02d," "%d"
inline constexpr std::string_view dms_line_prefix = "TP,DMS, ";
inline constexpr std::string_view dms_latitude_separator = ", ";
inline constexpr std::string_view dms_longitude_separator = ",";
inline constexpr int dms_latitude_fraction_digits = 5;
inline constexpr int dms_longitude_fraction_digits = 6;
inline constexpr std::size_t dms_line_length = 58;

}  // namespace track
