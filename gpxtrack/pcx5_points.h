// The points of PCX5's T and W records: positions in the coordinate
// system's notation or by their signs, altitudes, and the one check of a
// point's record that the reading loop and the pipeline's reading stage
// both make, so that a record is kept or skipped for the same reason
// wherever it is read. Pure: texts in, a point or the reason out.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "document_writer.h"
#include "pcx5_dates.h"
#include "pcx5_records.h"

namespace gpxtrack {

// A PCX5 coordinate in the system's notation as degrees: DEG as it is, DM as
// degrees x 100 plus minutes, DMS as degrees x 10000 plus minutes x 100
// plus seconds; the sign applies to all.
double degrees_from_pcx5(double value, int mode_index);

// A position from its two words in the coordinate system's notation
// ("N3540.87407"), or by their signs (GPS Utility's "N35°40.8741'").
bool read_position(std::string_view latitude_text, std::string_view longitude_text, int mode_index, double& latitude,
                   double& longitude);

// The altitude word as a height and its decimals, or documents::no_elevation
// for -9999 and below, whatever its digits.
bool read_altitude(std::string_view word, double& metres, int& decimals);

// What the records before a point say of its texts: the coordinate system,
// the zone of its time and the order of its date.
struct PointSettings {
  int mode_index;
  std::int64_t zone_seconds;
  DateFormat date_format;
};

// A point's position, time (UTC) and height from its record.
struct RecordPoint {
  double latitude = 0;
  double longitude = 0;
  std::int64_t seconds = 0;
  double metres = 0;
  int decimals = documents::no_elevation;
};

// Why a record's point is not written, in the order the checks are made:
// its fields, its position, its date and time, its altitude, then where and
// when the point lies. The reading stage carries it as a byte.
enum PointCheck : std::uint8_t { kept, record_unreadable, off_the_globe, no_such_date, no_such_time, beyond_the_years };

// The warning's words for each reason; one that cannot be read says what
// its kind of record holds.
inline constexpr std::string_view unreadable_t_record = "not a T record of position, date, time and altitude";
inline constexpr std::string_view unreadable_w_record = "not a W record of name, position, date, time and altitude";
std::string_view point_check_reason(PointCheck check, std::string_view unreadable);

// The whole check of a point's record. A waypoint's record may leave its
// date and time empty (`timeless`): then its time is documents::no_time.
PointCheck check_point(const RecordTexts& texts, const PointSettings& settings, StampMemo& months, bool timeless,
                       RecordPoint& point);

// The five words of a blank-separated T record, in PCX5's own order; false
// where it has another count of words.
bool t_record_words(std::string_view line, RecordTexts& texts);

// The whole check of a blank-separated T record, its words first: the
// reading stage's, for the records the loop hands on whole.
PointCheck check_t_record(std::string_view line, const PointSettings& settings, StampMemo& months, RecordPoint& point);

// The same check without the position, which is read later (in the reading
// stage): its time, its altitude and the years. A record it keeps may
// still be dropped for its position; one it does not keep takes the whole
// check for its reason.
PointCheck check_point_but_position(const RecordTexts& texts, const PointSettings& settings, StampMemo& months,
                                    RecordPoint& point);

}  // namespace gpxtrack
