// The pieces with which gpxtrack reads track text and PCX5.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

#include "datum_choice.h"
#include "decimal_reading.h"
#include "pcx5_dates.h"
#include "pcx5_points.h"
#include "pcx5_records.h"
#include "track_text.h"
#include "track_text_lines.h"
#include "zone_reading.h"

namespace {

struct NotationCase {
  double value;
  int mode_index;
  double track_text_degrees;
  double pcx5_value;  // the same position in PCX5's notation
};

const NotationCase notation_cases[] = {
    {35.6812345, track::mode_d, 35.6812345, 35.6812345},
    {35.4087407, track::mode_dm, 35 + 40.87407 / 60, 3540.87407},
    {35.4052440, track::mode_dms, 35 + 40.0 / 60 + 52.44 / 3600, 354052.440},
    {-33.5200000, track::mode_dm, -(33 + 52.0 / 60), -3352.0},
    {-0.0030000, track::mode_dms, -(30.0 / 3600), -30.0},
    {35.3000000, track::mode_dms, 35.5, 353000.0},  // a whole minute the double puts just below itself
};

TEST(TextFormats, NotationsBecomeDegrees) {
  for (const NotationCase& c : notation_cases) {
    EXPECT_NEAR(gpxtrack::degrees_from_notation(c.value, c.mode_index), c.track_text_degrees, 1e-12) << c.value;
    EXPECT_NEAR(gpxtrack::degrees_from_pcx5(c.pcx5_value, c.mode_index), c.track_text_degrees, 1e-12) << c.pcx5_value;
  }
}

// A coordinate's text as the reader sees it, with the rest of a line behind.
std::string with_line_behind(const std::string& text) { return text + ",07/01/2004,00:00:00,1"; }

// The exact value of a DM or DMS text of whole degrees and decimal digits,
// rounded once to a double: long double holds every such sum exactly enough.
double exact_degrees(long long whole, const std::string& decimals, int mode_index, bool negative) {
  long double fraction = 0;
  long double scale = 1;
  for (char c : decimals) {
    fraction = fraction * 10 + (c - '0');
    scale *= 10;
  }
  long double degrees = 0;
  if (mode_index == track::mode_dm) {
    degrees = whole + fraction * 100 / scale / 60;
  } else {
    const long double minutes = std::floor(fraction * 100 / scale);
    degrees = whole + minutes / 60 + (fraction * 100 / scale - minutes) * 100 / 3600;
  }
  return static_cast<double>(negative ? -degrees : degrees);
}

// From the digits, the minutes and seconds are one exact fraction: within a
// unit in the last place of the exact value, whatever the digits; texts of
// another shape are read as a number first, and agree with that reading.
TEST(TextFormats, NotationTextsBecomeDegreesFromTheirDigits) {
  std::mt19937_64 random(15);
  for (int mode_index : {track::mode_dm, track::mode_dms}) {
    for (int i = 0; i < 100000; ++i) {
      const long long whole = static_cast<long long>(random() % 181);
      const int decimal_count = 4 + static_cast<int>(random() % 9);
      std::string decimals;
      for (int d = 0; d < decimal_count; ++d) decimals += static_cast<char>('0' + random() % 10);
      const bool negative = random() % 2 == 0;
      const std::string text = (negative ? " -" : " ") + std::to_string(whole) + "." + decimals;
      const double exact = exact_degrees(whole, decimals, mode_index, negative);
      const double got = gpxtrack::degrees_from_text(random() % 2 == 0 ? text : with_line_behind(text), mode_index);
      ASSERT_LE(std::fabs(got - exact), std::fabs(std::nextafter(exact, 0.0) - exact))
          << text << " mode " << mode_index;
    }
  }
  for (const NotationCase& c : notation_cases) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), " %.7f", c.value);
    EXPECT_NEAR(gpxtrack::degrees_from_text(with_line_behind(text.data()), c.mode_index), c.track_text_degrees, 1e-12)
        << text.data();
  }
  // Too few decimals for the minutes and whole seconds, an exponent, too many digits.
  for (const char* text : {" 35.4", " 35.405", " 3.54052e1", " 35.40524401234567"}) {
    EXPECT_EQ(gpxtrack::degrees_from_text(text, track::mode_dms),
              gpxtrack::degrees_from_notation(track::read_decimal(text), track::mode_dms))
        << text;
  }
}

TEST(TextFormats, TwoDigitYearsTurnAt80) {
  EXPECT_EQ(gpxtrack::full_year(80), 1980);
  EXPECT_EQ(gpxtrack::full_year(99), 1999);
  EXPECT_EQ(gpxtrack::full_year(0), 2000);
  EXPECT_EQ(gpxtrack::full_year(5), 2005);
  EXPECT_EQ(gpxtrack::full_year(79), 2079);
}

// The zone's grammar as the page's zone.js has it too: both read the one table of cases (tests/zones.json).
TEST(TextFormats, ZonesUpTo24Hours) {
  std::ifstream table(ZONE_CASES);
  ASSERT_TRUE(table) << ZONE_CASES;
  // One case a line: { "text": "+09:00", "seconds": 32400 }, null where the text is refused.
  // Sliced by hand: libstdc++'s regex trips g++'s maybe-uninitialized warning under the sanitizers.
  constexpr std::string_view text_key = R"("text": ")";
  constexpr std::string_view seconds_key = R"(", "seconds": )";
  std::size_t cases = 0;
  for (std::string line; std::getline(table, line);) {
    const std::size_t text_at = line.find(text_key);
    if (text_at == std::string::npos) continue;
    const std::size_t text_start = text_at + text_key.size();
    const std::size_t seconds_at = line.find(seconds_key, text_start);
    const std::size_t seconds_end = line.find(" }", seconds_at);
    ASSERT_NE(seconds_at, std::string::npos) << line;
    ASSERT_NE(seconds_end, std::string::npos) << line;
    ++cases;
    const std::string text = line.substr(text_start, seconds_at - text_start);
    const std::string expected =
        line.substr(seconds_at + seconds_key.size(), seconds_end - seconds_at - seconds_key.size());
    const bool valid = expected != "null";
    std::int64_t seconds = 0;
    EXPECT_EQ(track::read_zone(text, seconds), valid) << text;
    if (valid) {
      EXPECT_EQ(seconds, std::stoll(expected)) << text;
    }
  }
  EXPECT_GE(cases, 20U);
}

TEST(TextFormats, Pcx5RecordsByLetterAndTwoBlanks) {
  for (std::string_view line : {"H  LATITUDE", "I  PCX5 2.08", "M  G Tokyo", "U  LAT LON DMS", "T  N35.1"}) {
    EXPECT_TRUE(gpxtrack::is_pcx5_record(line)) << line;
  }
  for (std::string_view line : {"", "T ", "T N35", "X  other", "Datum,WGS 84", "h  lower case"}) {
    EXPECT_FALSE(gpxtrack::is_pcx5_record(line)) << line;
  }
}

// The one check of a T record, which the reading loop and the reading stage
// both make: each field fails in its turn, so a record with two faults
// says the earlier one wherever it is read.
TEST(TextFormats, TRecordFaultsInOneOrder) {
  struct RecordCase {
    std::string_view line;
    gpxtrack::PointCheck expected;
  };
  const RecordCase cases[] = {
      {"T  N35.0112345 E135.7512345 25-MAY-02 15:25:12 -9999", gpxtrack::kept},
      {"T  N35.0112345 E135.7512345 25-MAY-02 15:25:12", gpxtrack::record_unreadable},
      {"T  X35.0112345 E135.7512345 31-APR-02 25:00:00 -9999", gpxtrack::record_unreadable},
      {"T  N35.0112345 E135.7512345 31-APR-02 25:00:00 -9999", gpxtrack::no_such_date},
      {"T  N35.0112345 E135.7512345 25-MAY-02 25:00:00 -9999", gpxtrack::no_such_time},
      {"T  N95.0112345 E135.7512345 25-MAY-02 25:00:00 -9999", gpxtrack::no_such_time},
      {"T  N95.0112345 E135.7512345 25-MAY-02 15:25:12 high", gpxtrack::record_unreadable},
      {"T  N95.0112345 E135.7512345 25-MAY-02 15:25:12 -9999", gpxtrack::off_the_globe},
  };
  const gpxtrack::PointSettings settings{track::mode_d, 0, {}};
  for (const RecordCase& c : cases) {
    gpxtrack::StampMemo months;
    gpxtrack::RecordPoint point;
    EXPECT_EQ(gpxtrack::check_t_record(c.line, settings, months, point), c.expected) << c.line;
  }
}

TEST(TextFormats, DatumsTakeTheirRoads) {
  const std::string_view numbers[] = {"-251", "-0.14192702", "-87", "-98", "-121"};
  const std::string_view absurd[] = {"-251", "-0.14192702", "-87", "-98", "-12100"};
  const std::string_view broken[] = {"-251", "-0.14192702", "x", "-98", "-121"};
  datum::DatumChoice choice;
  ASSERT_TRUE(datum::choose_datum("Tokyo mean", {}, 1e4, choice));
  EXPECT_EQ(choice.road, datum::DatumRoad::tokyo);
  ASSERT_TRUE(datum::choose_datum("WGS84", {}, 1e4, choice));
  EXPECT_EQ(choice.road, datum::DatumRoad::wgs84);
  ASSERT_TRUE(datum::choose_datum("European 1950", numbers, 1e4, choice));
  EXPECT_EQ(choice.road, datum::DatumRoad::own_parameters);
  EXPECT_DOUBLE_EQ(choice.df, -0.14192702e-4);
  EXPECT_DOUBLE_EQ(choice.dz, -121);
  EXPECT_FALSE(datum::choose_datum("European 1950", absurd, 1e4, choice));
  EXPECT_FALSE(datum::choose_datum("European 1950", broken, 1e4, choice));
  EXPECT_FALSE(datum::choose_datum("European 1950", std::span(numbers).first(4), 1e4, choice));
}

}  // namespace
