// The pieces with which gpxtrack reads track text and PCX5.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "datum_choice.h"
#include "options.h"
#include "pcx5_gpx.h"
#include "track_text.h"
#include "track_text_gpx.h"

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
    EXPECT_NEAR(gpx::degrees_from_notation(c.value, c.mode_index), c.track_text_degrees, 1e-12) << c.value;
    EXPECT_NEAR(gpx::degrees_from_pcx5(c.pcx5_value, c.mode_index), c.track_text_degrees, 1e-12) << c.pcx5_value;
  }
}

TEST(TextFormats, TwoDigitYearsTurnAt80) {
  EXPECT_EQ(gpx::full_year(80), 1980);
  EXPECT_EQ(gpx::full_year(99), 1999);
  EXPECT_EQ(gpx::full_year(0), 2000);
  EXPECT_EQ(gpx::full_year(5), 2005);
  EXPECT_EQ(gpx::full_year(79), 2079);
}

TEST(TextFormats, ZonesUpTo24Hours) {
  struct Case {
    const char* text;
    bool valid;
    std::int64_t seconds;
  };
  const Case cases[] = {{"+09:00", true, 32400},  {"-05:30", true, -19800}, {"+24:00", true, 86400},
                        {"-24:00", true, -86400}, {"+00:00", true, 0},      {"+24:01", false, 0},
                        {"+09:60", false, 0},     {"09:00", false, 0},      {"+9:00", false, 0},
                        {"+09:00 ", false, 0},    {"", false, 0},           {"+0a:00", false, 0}};
  for (const Case& c : cases) {
    std::int64_t seconds = 0;
    EXPECT_EQ(gpxtrack::read_zone(c.text, seconds), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(seconds, c.seconds) << c.text;
    }
  }
}

TEST(TextFormats, Pcx5RecordsByLetterAndTwoBlanks) {
  for (std::string_view line : {"H  LATITUDE", "I  PCX5 2.08", "M  G Tokyo", "U  LAT LON DMS", "T  N35.1"}) {
    EXPECT_TRUE(gpx::is_pcx5_record(line)) << line;
  }
  for (std::string_view line : {"", "T ", "T N35", "X  other", "Datum,WGS 84", "h  lower case"}) {
    EXPECT_FALSE(gpx::is_pcx5_record(line)) << line;
  }
}

TEST(TextFormats, DatumsTakeTheirRoads) {
  const std::string_view numbers[] = {"-251", "-0.14192702", "-87", "-98", "-121"};
  const std::string_view absurd[] = {"-251", "-0.14192702", "-87", "-98", "-12100"};
  const std::string_view broken[] = {"-251", "-0.14192702", "x", "-98", "-121"};
  gpx::DatumChoice choice;
  ASSERT_TRUE(gpx::choose_datum("Tokyo mean", {}, 1e4, choice));
  EXPECT_EQ(choice.road, gpx::DatumRoad::tokyo);
  ASSERT_TRUE(gpx::choose_datum("WGS84", {}, 1e4, choice));
  EXPECT_EQ(choice.road, gpx::DatumRoad::wgs84);
  ASSERT_TRUE(gpx::choose_datum("European 1950", numbers, 1e4, choice));
  EXPECT_EQ(choice.road, gpx::DatumRoad::own_parameters);
  EXPECT_DOUBLE_EQ(choice.df, -0.14192702e-4);
  EXPECT_DOUBLE_EQ(choice.dz, -121);
  EXPECT_FALSE(gpx::choose_datum("European 1950", absurd, 1e4, choice));
  EXPECT_FALSE(gpx::choose_datum("European 1950", broken, 1e4, choice));
  EXPECT_FALSE(gpx::choose_datum("European 1950", std::span(numbers).first(4), 1e4, choice));
}

}  // namespace
