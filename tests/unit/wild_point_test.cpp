/*
 * Checks, on hand-made fixes, the two rules that tell a stray record from real movement. One table
 * gives a pair of fixes and whether the step between them could be driven; the other gives a fix
 * with its neighbours and whether it alone is wild. The verdicts in the second table follow from
 * the steps judged as in the first: both steps at the fix fail while its neighbours agree with
 * each other.
 */
#include "wild_point.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

using track::lone_wild_point;
using track::plausible_step;
using track::TimedPlace;

// 2004-02-20 00:00:00 UTC, and 2048-10-03 as the damaged record has it.
constexpr std::int64_t t = 1077235200;
// Some 44 years after t, so a step to it fails on time alone, whatever the place.
constexpr std::int64_t year_2048 = 2485296000;
// Metres along a meridian in a degree of the sphere the rule measures on.
constexpr double metres_per_degree = 111195.08;
// A place near Kyoto so many metres north and east, at a time.
TimedPlace kyoto(std::int64_t seconds, double metres_north = 0.0, double metres_east = 0.0) {
  // All places share one base, so the distance between two of them is the difference of their
  // metres north: from 600 to 30 is 570 m.
  return TimedPlace{35.0 + metres_north / metres_per_degree, 135.75 + metres_east / metres_per_degree, seconds};
}

TEST(WildPoint, LoneWildPointsAndWhatIsNoSpike) {
  struct Case {
    const char* what;
    std::optional<TimedPlace> before;
    TimedPlace point;
    std::optional<TimedPlace> after;
    bool wild;
  };
  // An empty neighbour marks an end of the record. The points beside it are far off in both place
  // and time, so only the missing neighbour can make the answer false.
  const std::optional<TimedPlace> none;
  // With a spike of 600 m, the steps of 600 m and 570 m in a second both exceed about 278 m, while
  // the neighbours lie 30 m apart in two seconds: wild. After a real jump the second step is only
  // 15 m, so the point is kept.
  const Case cases[] = {
      {"a spike in place: 55 km north for one second", kyoto(t), kyoto(t + 1, 55000), kyoto(t + 2, 30), true},
      {"a spike of 600 m, which the record tests let through", kyoto(t), kyoto(t + 1, 600), kyoto(t + 2, 30), true},
      {"the damaged record: 2048, south of Okinawa", kyoto(t), TimedPlace{22.7, 127.1, year_2048}, kyoto(t + 2, 30),
       true},
      {"a spike forward in time alone, in place", kyoto(t), kyoto(year_2048, 15), kyoto(t + 2, 30), true},
      {"a spike back in time: ten years early, in place", kyoto(t), kyoto(t - 315360000, 15), kyoto(t + 2, 30), true},
      {"a spike an hour and a second ahead", kyoto(t), kyoto(t + 3601, 15), kyoto(t + 2, 30), true},
      {"a step an hour ahead and back is a stop's length: kept", kyoto(t), kyoto(t + 3600, 15), kyoto(t + 2, 30),
       false},
      {"a real jump in place that goes on from there", kyoto(t), kyoto(t + 1, 55000), kyoto(t + 2, 55015), false},
      {"a real jump in time that goes on from there", kyoto(t), kyoto(t + 86400), kyoto(t + 86401, 15), false},
      {"a jump to 2048 that goes on in 2048", kyoto(t), kyoto(year_2048), kyoto(year_2048 + 1, 15), false},
      {"a slow drift, a fix a second", kyoto(t), kyoto(t + 1, 15), kyoto(t + 2, 30), false},
      {"a drift at 250 km/h, a fix every 3 s", kyoto(t), kyoto(t + 3, 208), kyoto(t + 6, 416), false},
      {"neighbours that disagree with each other tell nothing", kyoto(t), kyoto(t + 1, 55000), kyoto(t + 2, -55000),
       false},
      {"the first record: no neighbour before", none, kyoto(year_2048, 55000), kyoto(t + 2, 30), false},
      {"the last record: no neighbour after", kyoto(t), kyoto(year_2048, 55000), none, false},
      {"equal times at one place: a repeated record", kyoto(t), kyoto(t), kyoto(t + 1, 15), false},
      {"equal times 600 m apart: wild", kyoto(t), kyoto(t, 600), kyoto(t + 1, 15), true},
      {"a repeated neighbour: all three at one time and place", kyoto(t), kyoto(t), kyoto(t), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(lone_wild_point(c.before, c.point, c.after), c.wild);
  }
}

TEST(WildPoint, StepsOnBothSidesOfTheLimits) {
  struct Case {
    const char* what;
    TimedPlace from;
    TimedPlace to;
    bool plausible;
  };
  // 1000 km/h is about 277.8 m in one second and 833.3 m in three, so each pair of distances
  // straddles its limit. At the 180th meridian the short way is 0.0002 degrees, about 22 m.
  const Case cases[] = {
      {"277 m north in a second: under 1000 km/h", kyoto(t), kyoto(t + 1, 277), true},
      {"279 m north in a second: over", kyoto(t), kyoto(t + 1, 279), false},
      {"831 m in three seconds: under", kyoto(t), kyoto(t + 3, 831), true},
      {"836 m in three seconds: over", kyoto(t), kyoto(t + 3, 836), false},
      {"277 m in the same second: taken as one second", kyoto(t), kyoto(t, 277), true},
      {"an hour ahead at one place", kyoto(t), kyoto(t + 3600), true},
      {"an hour and a second ahead", kyoto(t), kyoto(t + 3601), false},
      {"a second back", kyoto(t), kyoto(t - 1), false},
      // 250 m east at 60 degrees north spans the degrees of 500 m at the equator: the cosine counts.
      {"250 m east at 60 degrees north", TimedPlace{60.0, 10.0, t},
       TimedPlace{60.0, 10.0 + 500 / metres_per_degree, t + 1}, true},
      {"500 m east at the equator", TimedPlace{0.0, 10.0, t}, TimedPlace{0.0, 10.0 + 500 / metres_per_degree, t + 1},
       false},
      {"across the 180th meridian the short way", TimedPlace{0.0, 179.9999, t}, TimedPlace{0.0, -179.9999, t + 1},
       true},
  };
  // A failed expectation does not end the loop, so the trace names each row that fails.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(plausible_step(c.from, c.to), c.plausible);
  }
}

}  // namespace
