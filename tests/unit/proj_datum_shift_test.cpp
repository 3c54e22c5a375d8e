// The datum shifts that the programs and the page share, held to PROJ run
// through the library: within 1e-11 degree everywhere, and to PROJ's eight
// decimals wherever PROJ's result is not within 1e-11 degree of a tie.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "fixed_writing.h"
#include "geocentric_shift.h"
#include "number_oracles.h"
#include "portable_trig.h"
#include "proj_datum_oracle.h"

namespace {

constexpr double held_within = 1e-11;  // degrees, the margin by which the writer keeps away from ties
constexpr double eight_decimals_scale = 1e8;

std::string eight_decimals(double value) { return oracles::printf_fixed(value, 0, 8, false); }

// The text gpxtrack writes: from the units where the shift gave them.
std::string written(double value, std::int64_t units) {
  if (units == datum::no_eight_decimal_units) return eight_decimals(value);
  char text[track::fixed_text_capacity];
  return {text, track::put_scaled(text, false, static_cast<std::uint64_t>(units), 8)};
}

bool near_a_tie(double value) {
  const double scaled = value * eight_decimals_scale;
  return std::fabs(scaled - std::floor(scaled) - 0.5) < held_within * eight_decimals_scale;
}

struct Points {
  std::vector<double> latitudes;
  std::vector<double> longitudes;
  std::vector<std::int64_t> latitude_units;
  std::vector<std::int64_t> longitude_units;
  void add(double latitude, double longitude) {
    latitudes.push_back(latitude);
    longitudes.push_back(longitude);
    latitude_units.push_back(0);
    longitude_units.push_back(0);
  }
  void shift(const datum::DatumShift& shift, std::size_t start, std::size_t count) {
    shift.transform(shift.backend, datum::ShiftBatch{std::span(latitudes).subspan(start, count),
                                                     std::span(longitudes).subspan(start, count),
                                                     std::span(latitude_units).subspan(start, count),
                                                     std::span(longitude_units).subspan(start, count)});
  }
  void shift_in_batches(const datum::DatumShift& datum_shift) {
    // In batches, as the program calls it, so the cell cache is exercised.
    constexpr std::size_t batch = 4096;
    for (std::size_t start = 0; start < latitudes.size(); start += batch) {
      shift(datum_shift, start, std::min(batch, latitudes.size() - start));
    }
  }
};

// Random drive-log positions (1/11930464 degree steps) over all the area the
// drive log accepts, random positions up to the interpolation's edge, and
// points on and beside the cell edges.
Points test_points() {
  Points points;
  std::mt19937_64 random(15484);
  std::uniform_int_distribution<std::int64_t> latitude_units(20LL * 11930464, 48LL * 11930464);
  std::uniform_int_distribution<std::int64_t> longitude_units(120LL * 11930464, 150LL * 11930464);
  for (int i = 0; i < 400000; ++i) {
    points.add(static_cast<double>(latitude_units(random)) / 11930464,
               static_cast<double>(longitude_units(random)) / 11930464);
  }
  // Text inputs may hold any position: the whole band the interpolation takes.
  std::uniform_real_distribution<double> any_latitude(-60, 60);
  std::uniform_real_distribution<double> any_longitude(-179, 179);
  for (int i = 0; i < 200000; ++i) points.add(any_latitude(random), any_longitude(random));
  for (double edge = 20; edge <= 48; edge += 1.0 / 32) {
    for (double beside : {0.0, 1e-9, -1e-9, 1e-3}) {
      points.add(edge + beside, 135.123456789 + edge);
      points.add(35.1 + edge / 100, edge + 100 + beside);
    }
  }
  return points;
}

// A grid over Japan and its seas, and the edges of what a point can be.
Points grid_and_edges() {
  Points points;
  for (double latitude = 20; latitude <= 46; latitude += 0.25) {
    for (double longitude = 122; longitude <= 154; longitude += 0.25) points.add(latitude, longitude);
  }
  for (const auto& [latitude, longitude] : std::vector<std::pair<double, double>>{
           {0, 0},           {0, 180},      {0, -180},         {-0.0, -0.0},
           {90, 0},          {-90, 135},    {89.99999, 135},   {-89.9, -179.9},
           {85, 135},        {35, 179.5},   {35, -179.999999}, {35, 359},
           {-35, -200},      {60.0001, 10}, {-60.0001, 10},    {79.789591086750249, 157.50030782828753},
           {1e-300, 1e-300}, {45, 90},      {45, -90},         {33.3, 270}}) {
    points.add(latitude, longitude);
  }
  return points;
}

struct Helmert {
  const char* name;
  double da, df, dx, dy, dz;
};

// Datum records as a PCX5 or GPS Utility file gives them (DF already scaled).
constexpr Helmert records[] = {
    {"Tokyo by its record", 739.845, 0.10037483e-4, -128, 481, 664},
    {"European 1950", -251, -0.14192702e-4, -87, -98, -121},
    {"North American 1927", -69.4, -0.37264639e-4, -8, 160, 176},
    {"an absurd but accepted one", 1999, 0.9e-3, 4999, -4999, 4999},
};

datum::GeocentricTranslation translation_of(const Helmert& record) {
  return datum::GeocentricTranslation(
      datum::Ellipsoid{datum::wgs84_semi_major_axis - record.da, datum::wgs84_flattening - record.df},
      datum::Translation{record.dx, record.dy, record.dz}, datum::wgs84_ellipsoid);
}

// Our translation against PROJ's on every point: within the margin, and
// PROJ's eight decimals where PROJ's value is not near a tie. Returns the
// largest difference.
double expect_as_proj(const datum::GeocentricTranslation& ours, oracles::ProjDatumShift& proj, const Points& points) {
  Points moved = points;
  Points theirs = points;
  ours.move(moved.latitudes.data(), moved.longitudes.data(), moved.latitudes.size());
  proj.transform(theirs.latitudes, theirs.longitudes);
  double largest = 0;
  for (std::size_t i = 0; i < points.latitudes.size(); ++i) {
    const std::string where = std::to_string(points.latitudes[i]) + " " + std::to_string(points.longitudes[i]);
    const double their_latitude = theirs.latitudes[i];
    const double their_longitude = theirs.longitudes[i];
    if (!std::isfinite(their_latitude) || !std::isfinite(their_longitude)) {
      EXPECT_FALSE(std::isfinite(moved.latitudes[i]) && std::isfinite(moved.longitudes[i])) << where;
      continue;
    }
    const double latitude_difference = std::fabs(moved.latitudes[i] - their_latitude);
    // A longitude at the antimeridian may come out as +180 or -180.
    const double longitude_difference = std::fabs(std::remainder(moved.longitudes[i] - their_longitude, 360.0));
    largest = std::max({largest, latitude_difference, longitude_difference});
    EXPECT_LE(latitude_difference, held_within) << where;
    EXPECT_LE(longitude_difference, held_within) << where;
    if (!near_a_tie(their_latitude)) {
      EXPECT_EQ(eight_decimals(moved.latitudes[i]), eight_decimals(their_latitude)) << where;
    }
    if (!near_a_tie(their_longitude) && std::fabs(their_longitude) < 180) {
      EXPECT_EQ(eight_decimals(moved.longitudes[i]), eight_decimals(their_longitude)) << where;
    }
  }
  return largest;
}

TEST(GeocentricShift, TokyoIsProjsEpsg15484WithinTheMargin) {
  oracles::ProjDatumShift proj;
  ASSERT_TRUE(proj.set_up());
  const datum::GeocentricTranslation tokyo(datum::bessel_1841, datum::tokyo_to_wgs84, datum::wgs84_ellipsoid);
  const double grid = expect_as_proj(tokyo, proj, grid_and_edges());
  const double spread = expect_as_proj(tokyo, proj, test_points());
  std::printf("Tokyo: largest difference from PROJ %.3g degrees on the grid, %.3g on random points\n", grid, spread);
  // Rounding alone: far inside the margin.
  EXPECT_LT(std::max(grid, spread), 1e-13);
}

TEST(GeocentricShift, OwnHelmertRecordsAreProjsPipelineWithinTheMargin) {
  for (const Helmert& record : records) {
    oracles::ProjDatumShift proj;
    ASSERT_TRUE(proj.set_up_helmert(record.da, record.df, record.dx, record.dy, record.dz)) << record.name;
    const double largest = expect_as_proj(translation_of(record), proj, grid_and_edges());
    std::printf("%s: largest difference from PROJ %.3g degrees\n", record.name, largest);
    EXPECT_LT(largest, 1e-13) << record.name;
  }
}

// Through the writer's interface: the Tokyo datum's interpolated shift and a
// record's point-by-point one write the exact translation's digits on every
// point, and PROJ's wherever PROJ's value is not near a tie.
TEST(GeocentricShift, WritesTheExactTranslationsEightDecimalsOnEveryPoint) {
  auto shifts = std::make_unique<datum::GeocentricShifts>();
  struct Road {
    const char* name;
    const Helmert* record;
  };
  for (const Road& road : {Road{"Tokyo", nullptr}, Road{records[1].name, &records[1]}}) {
    oracles::ProjDatumShift proj;
    datum::GeocentricTranslation exact(datum::bessel_1841, datum::tokyo_to_wgs84, datum::wgs84_ellipsoid);
    datum::DatumShift shift = shifts->tokyo();
    if (road.record != nullptr) {
      const Helmert& r = *road.record;
      ASSERT_TRUE(proj.set_up_helmert(r.da, r.df, r.dx, r.dy, r.dz));
      exact = translation_of(r);
      shift = shifts->own_parameters(r.da, r.df, r.dx, r.dy, r.dz);
    } else {
      ASSERT_TRUE(proj.set_up());
    }
    Points written_points = test_points();
    Points exact_points = written_points;
    Points proj_points = written_points;
    written_points.shift_in_batches(shift);
    exact.move(exact_points.latitudes.data(), exact_points.longitudes.data(), exact_points.latitudes.size());
    proj.transform(proj_points.latitudes, proj_points.longitudes);
    std::size_t units_given = 0;
    std::size_t non_negative = 0;
    double largest_difference = 0;
    for (std::size_t i = 0; i < written_points.latitudes.size(); ++i) {
      largest_difference =
          std::max({largest_difference, std::fabs(written_points.latitudes[i] - exact_points.latitudes[i]),
                    std::fabs(written_points.longitudes[i] - exact_points.longitudes[i])});
      const std::string latitude = written(written_points.latitudes[i], written_points.latitude_units[i]);
      const std::string longitude = written(written_points.longitudes[i], written_points.longitude_units[i]);
      ASSERT_EQ(latitude, eight_decimals(exact_points.latitudes[i])) << road.name << " " << i;
      ASSERT_EQ(longitude, eight_decimals(exact_points.longitudes[i])) << road.name << " " << i;
      if (!near_a_tie(proj_points.latitudes[i])) {
        ASSERT_EQ(latitude, eight_decimals(proj_points.latitudes[i])) << road.name << " " << i;
      }
      if (!near_a_tie(proj_points.longitudes[i])) {
        ASSERT_EQ(longitude, eight_decimals(proj_points.longitudes[i])) << road.name << " " << i;
      }
      // Units are given for non-negative values only.
      if (exact_points.latitudes[i] < 0 || exact_points.longitudes[i] < 0) continue;
      ++non_negative;
      units_given += written_points.latitude_units[i] != datum::no_eight_decimal_units ? 1 : 0;
    }
    std::printf("%s: largest difference from the exact translation %.3g degrees\n", road.name, largest_difference);
    // Far inside the margin by which the interpolation keeps away from ties.
    EXPECT_LT(largest_difference, 1e-12) << road.name;
    // Nearly every point takes the quick way.
    EXPECT_GT(units_given, non_negative * 99 / 100) << road.name;
  }
}

TEST(GeocentricShift, PointsAtTiesAndOutsideTheSmoothAreaAreTheExactTranslation) {
  auto shifts = std::make_unique<datum::GeocentricShifts>();
  const datum::GeocentricTranslation exact(datum::bessel_1841, datum::tokyo_to_wgs84, datum::wgs84_ellipsoid);
  oracles::ProjDatumShift proj;
  ASSERT_TRUE(proj.set_up());
  Points points;
  points.add(35.0, 135.0);
  points.add(85.0, 135.0);
  points.add(35.0, 179.5);
  points.add(-89.9, -179.9);
  // Beyond the interpolation's edge, where the biquadratic would miss the eighth decimal.
  points.add(79.789591086750249, 157.50030782828753);
  points.add(60.0001, 10.0);
  points.add(-60.0001, 10.0);
  Points direct = points;
  proj.transform(direct.latitudes, direct.longitudes);
  // Inputs whose result lies on or right beside a tie of the eight-decimal
  // text by PROJ; the shift is constant to far better than 1e-12 over 1e-8 degrees.
  const double tie = std::floor(direct.latitudes[0] * 1e8) / 1e8 + 0.5e-8;
  const std::size_t first_tie = points.latitudes.size();
  for (double offset : {0.0, 0.25e-11, -0.25e-11, 0.5e-11})
    points.add(35.0 + (tie - direct.latitudes[0]) + offset, 135.0);
  Points all_exact = points;
  Points all_proj = points;
  points.shift(shifts->tokyo(), 0, points.latitudes.size());
  exact.move(all_exact.latitudes.data(), all_exact.longitudes.data(), all_exact.latitudes.size());
  proj.transform(all_proj.latitudes, all_proj.longitudes);
  for (std::size_t i = 1; i < points.latitudes.size(); ++i) {  // the first is an ordinary point, interpolated
    EXPECT_EQ(points.latitudes[i], all_exact.latitudes[i]) << i;
    EXPECT_EQ(points.longitudes[i], all_exact.longitudes[i]) << i;
    EXPECT_EQ(points.latitude_units[i], datum::no_eight_decimal_units) << i;
    EXPECT_LE(std::fabs(all_exact.latitudes[i] - all_proj.latitudes[i]), held_within) << i;
  }
  for (std::size_t i = first_tie; i < points.latitudes.size(); ++i) EXPECT_TRUE(near_a_tie(all_proj.latitudes[i])) << i;
}

// The trigonometry of our own is the C library's to within two ulps
// (both are within an ulp of the truth) over every angle a point can take.
TEST(PortableTrig, AgreesWithTheCLibrary) {
  std::mt19937_64 random(4301);
  std::uniform_real_distribution<double> degrees(-600, 600);
  std::uniform_real_distribution<double> exponent(-30, 30);
  constexpr double ulp = std::numeric_limits<double>::epsilon();
  constexpr double pi = 3.14159265358979311600e+00;
  auto close = [&](double ours, double theirs) {
    return std::fabs(ours - theirs) <= 2 * ulp * std::max(std::fabs(theirs), 0x1p-1022);
  };
  for (int i = 0; i < 200000; ++i) {
    const double angle = degrees(random);
    const double radians = angle * (pi / 180);
    const datum::SineCosine ours = datum::sine_cosine(radians);
    ASSERT_TRUE(close(ours.sine, std::sin(radians))) << angle;
    ASSERT_TRUE(close(ours.cosine, std::cos(radians))) << angle;
    const double ratio = std::copysign(std::pow(2.0, exponent(random)), degrees(random));
    ASSERT_TRUE(close(datum::arctangent(ratio), std::atan(ratio))) << ratio;
    const double x = degrees(random);
    const double y = degrees(random);
    ASSERT_TRUE(close(datum::arctangent2(y, x), std::atan2(y, x))) << y << " " << x;
  }
  for (double angle : {0.0, 90.0, 180.0, 270.0, -90.0, 45.0, -45.0, 135.0, 360.0}) {
    // At the quarter turns the values near 0 are pi's rounding, to two ulps of themselves.
    const datum::SineCosine ours = datum::sine_cosine(angle * (pi / 180));
    EXPECT_TRUE(close(ours.sine, std::sin(angle * (pi / 180)))) << angle;
    EXPECT_TRUE(close(ours.cosine, std::cos(angle * (pi / 180)))) << angle;
  }
  for (const auto& [y, x] : std::vector<std::pair<double, double>>{{0.0, 1.0},
                                                                   {0.0, -1.0},
                                                                   {-0.0, -1.0},
                                                                   {1.0, 0.0},
                                                                   {-1.0, 0.0},
                                                                   {0.0, 0.0},
                                                                   {1e-300, -1.0},
                                                                   {1e300, 1e-300}}) {
    EXPECT_EQ(datum::arctangent2(y, x), std::atan2(y, x)) << y << " " << x;
  }
}

}  // namespace
