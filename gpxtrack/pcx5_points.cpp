#include "pcx5_points.h"

#include <cmath>

#include "datum_choice.h"
#include "decimal_reading.h"
#include "gpx_years.h"
#include "pcx5_words.h"
#include "sexagesimal.h"
#include "track_text.h"

namespace gpxtrack {

namespace {

// The degree sign in Latin-1 and CP1252, and in UTF-8.
constexpr std::string_view latin1_degree = "\xB0";
constexpr std::string_view utf8_degree = "\xC2\xB0";
// An altitude of -9999 or below says there is none (-9999, -99999999, ...).
constexpr double no_altitude = -9999;
constexpr std::size_t t_record_fields = 5;  // latitude, longitude, date, time, altitude
// A whole number of metres ("-9999", "00042") of up to 15 digits is exact as a double.
constexpr std::size_t exact_whole_digits = 15;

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

// The point's time from its record, in UTC; a timeless one's is documents::no_time.
PointCheck check_time(const RecordTexts& texts, const PointSettings& settings, StampMemo& months, bool timeless,
                      std::int64_t& seconds) {
  if (timeless && texts.date.empty() && texts.time.empty()) {
    seconds = documents::no_time;
    return kept;
  }
  switch (read_record_stamp(settings.date_format, texts.date, texts.time, seconds, months)) {
    case StampReading::read:
      seconds -= settings.zone_seconds;
      return kept;
    case StampReading::no_such_date:
      return no_such_date;
    case StampReading::no_such_time:
      return no_such_time;
    case StampReading::unreadable:
      break;
  }
  return record_unreadable;
}

// The time and the height; a tab-separated record may leave the altitude empty: none.
PointCheck check_time_and_height(const RecordTexts& texts, const PointSettings& settings, StampMemo& months,
                                 bool timeless, RecordPoint& point) {
  const PointCheck time = check_time(texts, settings, months, timeless, point.seconds);
  if (time != kept) return time;
  return texts.altitude.empty() || read_altitude(texts.altitude, point.metres, point.decimals) ? kept
                                                                                               : record_unreadable;
}

PointCheck check_years(std::int64_t seconds) {
  return seconds == documents::no_time || within_gpx_years(seconds) ? kept : beyond_the_years;
}

}  // namespace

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

bool read_altitude(std::string_view word, double& metres, int& decimals) {
  const bool negative = !word.empty() && word[0] == '-';
  std::size_t i = word.empty() || (word[0] != '-' && word[0] != '+') ? 0 : 1;
  std::size_t whole = 0;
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

std::string_view point_check_reason(PointCheck check, std::string_view unreadable) {
  constexpr std::array<std::string_view, 6> reasons = {"",
                                                       "",
                                                       "its position lies off the globe",
                                                       "its date does not exist",
                                                       "its time does not exist",
                                                       "its time lies outside the years 1 to 9999"};
  return check == record_unreadable ? unreadable : reasons[check];
}

PointCheck check_point(const RecordTexts& texts, const PointSettings& settings, StampMemo& months, bool timeless,
                       RecordPoint& point) {
  if (!read_position(texts.latitude, texts.longitude, settings.mode_index, point.latitude, point.longitude)) {
    return record_unreadable;
  }
  const PointCheck time_and_height = check_time_and_height(texts, settings, months, timeless, point);
  if (time_and_height != kept) return time_and_height;
  if (!(std::fabs(point.latitude) <= 90 && std::fabs(point.longitude) <= 180)) return off_the_globe;
  return check_years(point.seconds);
}

bool t_record_words(std::string_view line, RecordTexts& texts) {
  // PCX5's own order, as every writer but GPS Utility gives it.
  static_assert(track_layout[0] == Field::latitude && track_layout[1] == Field::longitude &&
                track_layout[2] == Field::date && track_layout[3] == Field::time && track_layout[4] == Field::altitude);
  std::array<std::string_view, t_record_fields> words{};
  if (split_words(line.substr(record_prefix_length), words) != t_record_fields) return false;
  texts = RecordTexts{words[0], words[1], words[2], words[3], words[4]};
  return true;
}

PointCheck check_t_record(std::string_view line, const PointSettings& settings, StampMemo& months, RecordPoint& point) {
  RecordTexts texts;
  if (!t_record_words(line, texts)) return record_unreadable;
  return check_point(texts, settings, months, false, point);
}

PointCheck check_point_but_position(const RecordTexts& texts, const PointSettings& settings, StampMemo& months,
                                    RecordPoint& point) {
  const PointCheck time_and_height = check_time_and_height(texts, settings, months, false, point);
  return time_and_height != kept ? time_and_height : check_years(point.seconds);
}

}  // namespace gpxtrack
