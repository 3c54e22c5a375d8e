// Track text's lines as their values: the Datum line's fields, a track
// point line's fields by their fixed columns or by their commas, a waypoint
// line's, and coordinates in the line's notation. Pure: a line in, its
// values out; the reader decides what is written and what is skipped.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "document_writer.h"
#include "gpx_years.h"
#include "jst_shift.h"

namespace gpxtrack {

// "WP,D,NAME,...": a waypoint line of track text.
inline constexpr std::string_view waypoint_prefix = "WP,";
bool is_waypoint_line(std::string_view line);

// The comma-separated fields of the Datum line: Datum, name, ellipsoid, DA,
// DF x 10^4, DX, DY, DZ, as many as it has.
inline constexpr double track_text_df_scale = 1e4;  // the Datum line gives DF times 10^4
struct DatumLine {
  std::array<std::string_view, 8> fields{};
  std::size_t count = 0;
  std::string_view name() const { return count > 1 ? fields[1] : std::string_view{}; }
  std::span<const std::string_view> parameters() const;  // DA DF DX DY DZ, as many as there are
};
DatumLine read_datum_line(std::string_view line);

// A coordinate in the mode's notation as degrees: D as it is, DM as degrees
// and minutes (35.4087407 is 35 deg 40.87407 min), DMS as degrees, minutes
// and seconds (35.4052440 is 35 deg 40 min 52.440 s); a sign applies to all.
double degrees_from_notation(double value, int mode_index);

// The same from the coordinate's text: for DM and DMS in their usual shape the exact fraction of the digits,
// rounded once, plus the whole degrees; otherwise the text read as a number
// and then as the notation.
double degrees_from_text(std::string_view text, int mode_index);

// The same, false where no number begins the text.
bool read_degrees(std::string_view text, int mode_index, double& degrees);

// A track point line's fields as the loop reads them: where its position
// texts start, its date and time, and its segment flag.
struct PointFields {
  // Left unset: every reading sets every field, once per line of the hot loop.
  std::size_t latitude_start;
  std::size_t longitude_start;
  std::size_t position_end;  // behind the longitude's text
  std::int64_t month;        // from 1
  std::int64_t day;
  std::int64_t year;
  std::int64_t hour;
  std::int64_t minute;
  std::int64_t second;
  documents::SecondFraction fraction;
  bool flagged;
};

// A track point line's fields: the suite's own lines at their fixed
// columns, exactly as they always were read, and any other line by its
// commas (TP, the mode, latitude, longitude, MM/DD/YYYY, hh:mm:ss with or
// without a fraction, and the segment flag, empty or absent for 0).
bool read_fixed_columns(std::string_view line, int mode_index, PointFields& fields);
bool read_by_commas(std::string_view line, PointFields& fields);
// The one, else the other.
bool read_point_fields(std::string_view line, int mode_index, PointFields& fields);

// A waypoint line's fields: WP, the mode, its name, latitude, longitude,
// MM/DD/YYYY, hh:mm:ss (both empty where it has no time) and a comment,
// which runs to the line's end, commas and all.
struct WaypointFields {
  std::string_view name;
  std::string_view latitude;
  std::string_view longitude;
  std::string_view date;
  std::string_view time;
  std::string_view comment;
};

bool split_waypoint_line(std::string_view line, WaypointFields& fields);

// The time of a waypoint line as written, or no time where both fields are empty.
bool read_waypoint_time(const WaypointFields& fields, PointFields& clock, bool& timed);

// The time of the fields as seconds since 1970 in UTC, or why it is none.
inline std::string_view time_or_why_not(const PointFields& fields, std::int64_t zone_seconds, track::MonthMemo& months,
                                        std::int64_t& seconds) {
  seconds =
      months.seconds_from_fields(fields.year, fields.month - 1, fields.day, fields.hour, fields.minute, fields.second) -
      zone_seconds;
  return !track::date_exists(fields.year, fields.month, fields.day)             ? "its date does not exist"
         : !track::clock_time_exists(fields.hour, fields.minute, fields.second) ? "its time does not exist"
         : !within_gpx_years(seconds) ? "its time lies outside the years 1 to 9999"
                                      : std::string_view{};
}

}  // namespace gpxtrack
