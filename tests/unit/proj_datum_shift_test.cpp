#include "proj_datum_shift.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "fixed_writing.h"
#include "number_oracles.h"

namespace {

std::string eight_decimals(double value) { return oracles::printf_fixed(value, 0, 8, false); }

// The text gpxtrack writes: from the units where transform() gave them.
std::string written(double value, std::int64_t units) {
  if (units == datum::no_eight_decimal_units) return eight_decimals(value);
  char text[track::fixed_text_capacity];
  return {text, track::put_scaled(text, false, static_cast<std::uint64_t>(units), 8)};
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
  void transform(datum::ProjDatumShift& shift, std::size_t start, std::size_t count) {
    shift.transform(datum::ShiftBatch{
        std::span(latitudes).subspan(start, count), std::span(longitudes).subspan(start, count),
        std::span(latitude_units).subspan(start, count), std::span(longitude_units).subspan(start, count)});
  }
};

// Random drive-log positions (1/11930464 degree steps) over all the area the
// drive log accepts, random positions up to the fast path's edge, and points
// on and beside the cell edges.
Points test_points() {
  Points points;
  std::mt19937_64 random(15484);
  std::uniform_int_distribution<std::int64_t> latitude_units(20LL * 11930464, 48LL * 11930464);
  std::uniform_int_distribution<std::int64_t> longitude_units(120LL * 11930464, 150LL * 11930464);
  for (int i = 0; i < 400000; ++i) {
    points.add(static_cast<double>(latitude_units(random)) / 11930464,
               static_cast<double>(longitude_units(random)) / 11930464);
  }
  // Text inputs may hold any position: the whole band the fast path takes.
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

TEST(DatumShift, WritesTheSameEightDecimalsAsProjOnEveryPoint) {
  datum::ProjDatumShift shift;
  ASSERT_TRUE(shift.set_up());
  Points fast = test_points();
  Points direct = fast;
  // In batches, as the program calls it, so the cell cache is exercised.
  for (std::size_t start = 0; start < fast.latitudes.size(); start += 4096) {
    const std::size_t count = std::min<std::size_t>(4096, fast.latitudes.size() - start);
    fast.transform(shift, start, count);
    shift.transform_directly(std::span(direct.latitudes).subspan(start, count),
                             std::span(direct.longitudes).subspan(start, count));
  }
  double largest_difference = 0;
  std::size_t units_given = 0;
  std::size_t non_negative = 0;
  for (std::size_t i = 0; i < fast.latitudes.size(); ++i) {
    largest_difference = std::max({largest_difference, std::fabs(fast.latitudes[i] - direct.latitudes[i]),
                                   std::fabs(fast.longitudes[i] - direct.longitudes[i])});
    ASSERT_EQ(written(fast.latitudes[i], fast.latitude_units[i]), eight_decimals(direct.latitudes[i])) << i;
    ASSERT_EQ(written(fast.longitudes[i], fast.longitude_units[i]), eight_decimals(direct.longitudes[i])) << i;
    // Units are given for non-negative values only.
    if (direct.latitudes[i] < 0 || direct.longitudes[i] < 0) continue;
    ++non_negative;
    units_given += fast.latitude_units[i] != datum::no_eight_decimal_units ? 1 : 0;
  }
  std::printf("largest difference from PROJ: %.3g degrees\n", largest_difference);
  // Far inside the margin by which the fast path keeps away from ties.
  EXPECT_LT(largest_difference, 1e-12);
  // Nearly every point takes the quick way.
  EXPECT_GT(units_given, non_negative * 99 / 100);
}

TEST(DatumShift, PointsAtTiesAndOutsideTheSmoothAreaArePrecisePROJResults) {
  datum::ProjDatumShift shift;
  ASSERT_TRUE(shift.set_up());
  Points points;
  points.add(35.0, 135.0);
  points.add(85.0, 135.0);
  points.add(35.0, 179.5);
  points.add(-89.9, -179.9);
  // Beyond the fast path's edge, where the biquadratic would miss PROJ's eighth decimal.
  points.add(79.789591086750249, 157.50030782828753);
  points.add(60.0001, 10.0);
  points.add(-60.0001, 10.0);
  Points direct = points;
  shift.transform_directly(direct.latitudes, direct.longitudes);
  // Inputs whose result lies on or right beside a tie of the eight-decimal
  // text; the shift is constant to far better than 1e-12 over 1e-8 degrees.
  Points ties;
  const double tie = std::floor(direct.latitudes[0] * 1e8) / 1e8 + 0.5e-8;
  for (double offset : {0.0, 0.25e-11, -0.25e-11}) ties.add(35.0 + (tie - direct.latitudes[0]) + offset, 135.0);
  Points all = points;
  for (std::size_t i = 0; i < ties.latitudes.size(); ++i) all.add(ties.latitudes[i], ties.longitudes[i]);
  Points all_direct = all;
  all.transform(shift, 0, all.latitudes.size());
  shift.transform_directly(all_direct.latitudes, all_direct.longitudes);
  for (std::size_t i = 0; i < all.latitudes.size(); ++i) {
    if (i == 0) continue;  // an ordinary point, interpolated
    EXPECT_EQ(all.latitudes[i], all_direct.latitudes[i]) << i;
    EXPECT_EQ(all.longitudes[i], all_direct.longitudes[i]) << i;
    EXPECT_EQ(all.latitude_units[i], datum::no_eight_decimal_units) << i;
  }
}

}  // namespace
