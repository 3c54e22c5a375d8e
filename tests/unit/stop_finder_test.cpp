#include "stop_finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace stops;

constexpr double base_latitude = 35.0;
constexpr double base_longitude = 135.75;
constexpr std::int64_t start_time = 1092000000;  // 2004-08-08 21:20:00 UTC
constexpr double car_metres_per_second = 12;     // about 43 km/h

// A parked receiver's error: a wander within 30 m each way that starts at
// nought and moves under 2 m a second, as a real receiver's error drifts.
double wander(double seconds, double first_period, double second_period) {
  constexpr double amplitude = 30;
  constexpr double two_pi = 2 * std::numbers::pi;
  return amplitude *
         (0.6 * std::sin(two_pi * seconds / first_period) + 0.4 * std::sin(two_pi * seconds / second_period));
}

// A record built from what the vehicle does, a fix a second, in metres east
// and north of a base, with the true places and times it stayed.
struct Drive {
  std::vector<Fix> fixes;
  double east = 0;
  double north = 0;
  std::int64_t time = start_time;
  Break next = Break::segment;

  static Fix fix_at(double fix_east, double fix_north) {
    const LocalPlane base = plane_at(base_latitude, base_longitude);
    Fix fix;
    fix.latitude = base_latitude + fix_north / base.metres_per_degree_north;
    fix.longitude = base_longitude + fix_east / base.metres_per_degree_east;
    return fix;
  }
  void put(double fix_east, double fix_north) {
    Fix fix = fix_at(fix_east, fix_north);
    fix.time.seconds_since_1970 = time;
    fix.starts = fixes.empty() ? Break::segment : next;
    // The trip table's step: none into a segment's first fix.
    if (!fixes.empty() && fix.starts == Break::none) {
      fix.step_metres = plane_metres(fixes.back().latitude, fixes.back().longitude, fix.latitude, fix.longitude);
    }
    fixes.push_back(fix);
    next = Break::none;
  }
  // Driving east (or north) for so many seconds, a fix at the end of each.
  void drive(int seconds, double east_share = 1.0) {
    const double north_share = std::sqrt(1 - east_share * east_share);
    for (int s = 0; s < seconds; ++s) {
      ++time;
      east += car_metres_per_second * east_share;
      north += car_metres_per_second * north_share;
      put(east, north);
    }
  }
  // Parked for so many seconds with the receiver on, where the last fix is
  // (or from the first fix of the record).
  void park(int seconds, bool jitter = true) {
    for (int s = fixes.empty() ? 0 : 1; s <= seconds; ++s) {
      if (s > 0) ++time;
      const double e = jitter ? wander(s, 240, 97) : 0;
      const double n = jitter ? wander(s, 200, 83) : 0;
      put(east + e, north + n);
    }
  }
  // The record off for so many seconds (the vehicle moved meanwhile, or not);
  // the next fix starts `kind`.
  void pause(int seconds, Break kind, double moved_north = 0) {
    time += seconds;
    --time;  // the next fix comes a second after its put's own step
    north += moved_north;
    next = kind;
  }
  FixTime at(std::size_t i) const { return fixes[i].time; }
};

std::vector<Stop> stops_of(const std::vector<Fix>& fixes, StopSettings settings = {}) {
  auto finder = std::make_unique<StopFinder>();
  finder->settings = settings;
  std::vector<Stop> found;
  for (const Fix& fix : fixes) {
    if (const std::optional<Stop> stop = add_fix(*finder, fix)) found.push_back(*stop);
  }
  if (const std::optional<Stop> stop = finish(*finder)) found.push_back(*stop);
  return found;
}

double metres_between(const Stop& stop, const Fix& place) {
  return plane_metres(stop.latitude, stop.longitude, place.latitude, place.longitude);
}

struct PlantedStop {
  std::size_t arrival;  // fixes' indices
  std::size_t departure;
  Fix place;  // where it stayed
};

struct Case {
  std::string name;
  Drive drive;
  std::optional<PlantedStop> planted;
  std::uint32_t pauses = 0;
  std::uint32_t file_starts = 0;
  StopSettings settings{};
};

// Each drive ends with a drive away; `mark` keeps an index of the fix just put.
std::vector<Case> cases() {
  std::vector<Case> all;
  const auto last = [](const Drive& d) { return d.fixes.size() - 1; };
  {
    Case c{"PauseOfExactlyTheLength", {}, {}, 1};
    c.drive.drive(60);
    const std::size_t stopped = last(c.drive);
    c.drive.pause(300, Break::segment);
    c.drive.drive(60);
    c.planted = PlantedStop{stopped, stopped + 1, c.drive.fixes[stopped]};
    all.push_back(c);
  }
  {
    Case c{"PauseOneSecondUnderTheLength", {}, {}};
    c.drive.drive(60);
    c.drive.pause(299, Break::segment);
    c.drive.drive(60);
    all.push_back(c);
  }
  {
    Case c{"ParkedWithJitterForTwentyMinutes", {}, {}};
    c.drive.drive(120);
    const std::size_t arrival = last(c.drive);
    c.drive.park(1200);
    const std::size_t departure = last(c.drive);
    c.drive.drive(120);
    c.planted = PlantedStop{arrival, departure, c.drive.fixes[arrival]};
    all.push_back(c);
  }
  {
    // The stays of the drive in begin every 17 fixes (204 m), the last 180 m
    // before the place: the parked fixes' wander then overflows the box of
    // that way in, and the stay must reach back over them.
    Case c{"WanderOverflowingTheWayInLosesNoArrival", {}, {}};
    c.drive.drive(17 * 5 + 16);
    const std::size_t arrival = last(c.drive);
    c.drive.park(600);
    const std::size_t departure = last(c.drive);
    c.drive.drive(120);
    c.planted = PlantedStop{arrival, departure, c.drive.fixes[arrival]};
    all.push_back(c);
  }
  {
    Case c{"ParkedForLessThanTheLength", {}, {}};
    c.drive.drive(120);
    c.drive.park(280);
    c.drive.drive(120);
    all.push_back(c);
  }
  {
    Case c{"PauseThenParkedAtThePlaceIsOneStop", {}, {}, 1};
    c.drive.drive(90);
    const std::size_t arrival = last(c.drive);
    c.drive.pause(900, Break::segment);
    c.drive.park(240);
    const std::size_t departure = last(c.drive);
    c.drive.drive(90, 0.6);
    c.planted = PlantedStop{arrival, departure, c.drive.fixes[arrival]};
    all.push_back(c);
  }
  {
    Case c{"ParkedPausedParkedIsOneStop", {}, {}, 1};
    c.drive.drive(90);
    const std::size_t arrival = last(c.drive);
    c.drive.park(120);
    c.drive.pause(600, Break::segment);
    c.drive.park(120);
    const std::size_t departure = last(c.drive);
    c.drive.drive(90);
    c.planted = PlantedStop{arrival, departure, c.drive.fixes[arrival]};
    all.push_back(c);
  }
  {
    Case c{"NightAcrossTwoFiles", {}, {}, 1, 1};
    c.drive.drive(300);
    const std::size_t arrival = last(c.drive);
    c.drive.park(60);
    c.drive.pause(11 * 3600, Break::file);
    c.drive.park(180);
    const std::size_t departure = last(c.drive);
    c.drive.drive(300, 0.0);
    c.planted = PlantedStop{arrival, departure, c.drive.fixes[arrival]};
    all.push_back(c);
  }
  {
    Case c{"SegmentGapWhereTheCarMovedIsAPause", {}, {}, 1};
    c.drive.drive(90);
    const std::size_t stopped = last(c.drive);
    c.drive.pause(1200, Break::segment, 400);
    c.drive.drive(90);
    c.planted = PlantedStop{stopped, stopped + 1, c.drive.fixes[stopped]};
    all.push_back(c);
  }
  {
    Case c{"PauseInsideOneSegment", {}, {}, 1};
    c.drive.drive(90);
    const std::size_t stopped = last(c.drive);
    c.drive.pause(1200, Break::none, 400);
    c.drive.drive(90);
    c.planted = PlantedStop{stopped, stopped + 1, c.drive.fixes[stopped]};
    all.push_back(c);
  }
  {
    Case c{"GapUnderTheLengthInsideOneSegment", {}, {}};
    c.drive.drive(90);
    c.drive.pause(299, Break::none, 400);
    c.drive.drive(90);
    all.push_back(c);
  }
  // Fixes that alternate between two places: inside the radius of their
  // middle when the places lie under twice the radius apart, outside over it.
  for (const auto& [name, apart, radius, found] : {
           std::tuple{"JustInsideTheRadius", 199.0, 100.0, true},
           std::tuple{"JustOutsideTheRadius", 201.0, 100.0, false},
           std::tuple{"JustInsideASmallerRadius", 79.0, 40.0, true},
           std::tuple{"JustOutsideASmallerRadius", 81.0, 40.0, false},
       }) {
    Case c{name, {}, {}};
    c.settings.radius_metres = radius;
    for (int s = 0; s < 400; ++s) {
      c.drive.put(s % 2 == 0 ? 0 : apart * 0.6, s % 2 == 0 ? 0 : apart * 0.8);
      ++c.drive.time;
    }
    if (found) c.planted = PlantedStop{0, last(c.drive), Drive::fix_at(apart * 0.3, apart * 0.4)};
    all.push_back(c);
  }
  {
    Case c{"ALongerLengthLeavesOutTheStop", {}, {}};
    c.settings.length_seconds = 901;
    c.drive.drive(120);
    c.drive.park(900);
    c.drive.drive(120);
    all.push_back(c);
  }
  return all;
}

TEST(StopFinder, FindsThePlantedStops) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const std::vector<Stop> found = stops_of(c.drive.fixes, c.settings);
    ASSERT_EQ(found.size(), c.planted ? 1u : 0u);
    if (!c.planted) continue;
    const Stop& stop = found[0];
    const PlantedStop& planted = *c.planted;
    // Within the record's step of a second, and 20 m.
    EXPECT_LE(std::abs(seconds_between(c.drive.at(planted.arrival), stop.arrival)), 1.0);
    EXPECT_LE(std::abs(seconds_between(c.drive.at(planted.departure), stop.departure)), 1.0);
    EXPECT_NEAR(stop.seconds, seconds_between(stop.arrival, stop.departure), 1e-9);
    EXPECT_LE(metres_between(stop, planted.place), 20.0);
    EXPECT_EQ(stop.pauses, c.pauses);
    EXPECT_EQ(stop.file_starts, c.file_starts);
  }
}

// Where the record resumed after the pause, and how far the car had gone.
TEST(StopFinder, PauseTellsWhereTheRecordResumed) {
  for (const Break kind : {Break::segment, Break::none}) {
    Drive drive;
    drive.drive(90);
    const std::size_t stopped = drive.fixes.size() - 1;
    drive.pause(1200, kind, 400);
    drive.drive(90);
    const std::vector<Stop> found = stops_of(drive.fixes);
    ASSERT_EQ(found.size(), 1u);
    const Pause& pause = found[0].longest_pause;
    EXPECT_EQ(pause.seconds, 1200);
    EXPECT_EQ(pause.stopped_latitude, drive.fixes[stopped].latitude);
    EXPECT_EQ(pause.resumed_latitude, drive.fixes[stopped + 1].latitude);
    EXPECT_NEAR(pause.metres, std::hypot(400.0, car_metres_per_second), 0.05);
    // The trip table counted the step across the pause only within a segment.
    EXPECT_EQ(found[0].inside.metres, drive.fixes[stopped + 1].step_metres);
    EXPECT_EQ(found[0].inside.seconds, kind == Break::none ? 1200 : 0);
  }
}

// The fixes' wander inside a parking leaves the trip's distance and driving
// time once the stops' sums are taken out: under 1 % more than the driving.
TEST(StopFinder, JitterInsideAStopAddsNothingOnceTakenOut) {
  Drive drive;
  drive.drive(600);
  drive.park(1200);
  drive.drive(600);
  double metres = 0;
  double seconds = 0;
  for (std::size_t i = 1; i < drive.fixes.size(); ++i) {
    metres += drive.fixes[i].step_metres;
    seconds += seconds_between(drive.fixes[i - 1].time, drive.fixes[i].time);
  }
  const double driven_metres = 1199 * car_metres_per_second;  // 599 steps in, 600 out
  ASSERT_GT(metres, driven_metres * 1.05);                    // the wander adds over 5 % untaken
  const std::vector<Stop> found = stops_of(drive.fixes);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_LT(std::abs(metres - found[0].inside.metres - driven_metres), driven_metres * 0.01);
  EXPECT_NEAR(seconds - found[0].inside.seconds, 1199, 1.0);
  EXPECT_NEAR(found[0].inside.seconds, found[0].seconds, 1e-9);
}

// Across a night between two files the sums split at the file's start, so
// that each day's trip takes out its own part.
TEST(StopFinder, NightSplitsItsSumsAtTheFileStart) {
  Drive drive;
  drive.drive(300);
  drive.park(120);
  const std::size_t evening = drive.fixes.size() - 1;
  drive.pause(11 * 3600, Break::file);
  drive.park(180);
  drive.drive(300);
  const std::vector<Stop> found = stops_of(drive.fixes);
  ASSERT_EQ(found.size(), 1u);
  const Stop& night = found[0];
  EXPECT_EQ(night.last_before_file_start.seconds_since_1970, drive.at(evening).seconds_since_1970);
  EXPECT_NEAR(night.before_file_start.seconds, 120, 1.0);
  EXPECT_NEAR(night.inside.seconds - night.before_file_start.seconds, 180, 1.0);
  EXPECT_GT(night.before_file_start.metres, 0);
  EXPECT_LT(night.before_file_start.metres, night.inside.metres);
}

// A stay many times longer than the window is one stop with its arrival,
// departure and sums: the finder adds up, it does not keep every fix.
TEST(StopFinder, StayLongerThanTheWindowIsOneStop) {
  Drive drive;
  drive.drive(120);
  const std::size_t arrival = drive.fixes.size() - 1;
  drive.park(static_cast<int>(window_fixes) * 10);
  const std::size_t departure = drive.fixes.size() - 1;
  drive.drive(120);
  const std::vector<Stop> found = stops_of(drive.fixes);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].arrival.seconds_since_1970, drive.at(arrival).seconds_since_1970);
  EXPECT_EQ(found[0].departure.seconds_since_1970, drive.at(departure).seconds_since_1970);
  EXPECT_EQ(found[0].fixes, departure - arrival + 1);
  EXPECT_LE(metres_between(found[0], drive.fixes[arrival]), 5.0);
}

// Two stops in a row, each found once, and the record ending parked: the
// stop still open comes with finish, and the finder starts afresh after it.
TEST(StopFinder, EveryStopOnceAndTheOpenOneAtTheEnd) {
  Drive drive;
  drive.drive(120);
  drive.park(400);
  drive.drive(120);
  drive.park(400, false);
  auto finder = std::make_unique<StopFinder>();
  std::vector<Stop> found;
  for (const Fix& fix : drive.fixes) {
    if (const std::optional<Stop> stop = add_fix(*finder, fix)) found.push_back(*stop);
  }
  ASSERT_EQ(found.size(), 1u);
  const std::optional<Stop> open = finish(*finder);
  ASSERT_TRUE(open.has_value());
  EXPECT_EQ(open->departure.seconds_since_1970, drive.fixes.back().time.seconds_since_1970);
  EXPECT_FALSE(finish(*finder).has_value());
  for (const Fix& fix : drive.fixes) {
    if (const std::optional<Stop> stop = add_fix(*finder, fix)) found.push_back(*stop);
  }
  EXPECT_EQ(found.size(), 2u);
}

// A clock set back closes the open stay: the stop before it still counts,
// and no stay reaches across the step back.
TEST(StopFinder, TimeThatRunsBackClosesTheStay) {
  Drive drive;
  drive.drive(60);
  drive.park(400);
  drive.time -= 3600;
  drive.park(200);
  const std::vector<Stop> found = stops_of(drive.fixes);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].departure.seconds_since_1970, drive.at(59 + 400).seconds_since_1970);
}

TEST(StopFinder, FractionsOfASecondCount) {
  const FixTime earlier{100, 25, 2};
  const FixTime later{400, 5, 1};
  EXPECT_DOUBLE_EQ(seconds_between(earlier, later), 300.25);
  EXPECT_DOUBLE_EQ(seconds_between(later, earlier), -300.25);
}

TEST(StopFinder, SettingsMustBePositive) {
  EXPECT_TRUE(valid_settings({}));
  EXPECT_FALSE(valid_settings({0, 100}));
  EXPECT_FALSE(valid_settings({300, -1}));
  EXPECT_FALSE(valid_settings({std::nan(""), 100}));
  EXPECT_FALSE(valid_settings({300, INFINITY}));
}

// The plane against a second oracle: PROJ's geod on WGS 84 going 100 m
// north and 100 m east from 35 N 135 E (geod -f %.12f, azimuths 0 and 90).
TEST(StopFinder, PlaneMetresMatchTheGeodesic) {
  EXPECT_NEAR(plane_metres(35, 135, 35.000901383403, 135), 100, 0.01);
  EXPECT_NEAR(plane_metres(35, 135, 34.999999995058, 135.001095432194), 100, 0.01);
  // The same across the antimeridian.
  EXPECT_NEAR(plane_metres(35, 179.9995, 34.999999995058, -179.9995 + 0.001095432194 - 0.001), 100, 0.01);
}

}  // namespace
