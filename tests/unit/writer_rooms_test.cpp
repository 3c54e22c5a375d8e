// Each step of every document writer (GPX, KML, GeoJSON, CSV, the trip
// summary, the stops, the page's map and points) writes no more than its room, on the batch's text and on both held
// roads, with the longest texts, numbers and times there are: names of the
// longest escape, counters of twenty digits, coordinates as wide as a double
// prints, the longest heights, times with nine decimals of the second.
// In a checked build every write is held to the room it asked for as well.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "csv_document.h"
#include "datum_shift.h"
#include "document_writer.h"
#include "geojson_document.h"
#include "gpx_document.h"
#include "kml_document.h"
#include "map_document.h"
#include "stops_document.h"
#include "summary_document.h"

namespace {

using documents::DocumentWriter;
using documents::WriterRooms;

struct Sizes {
  std::size_t text;
  std::size_t held;
  std::size_t second_held;
};

// A batch's text with room for everything the test writes, and what each step adds to it.
class Measured {
 public:
  Measured() : text_(1 << 20), held_(1 << 20), second_held_(1 << 20), outlets_(1024) {}
  documents::BatchText& text() { return batch_; }
  Sizes since_last() {
    const Sizes now{batch_.text.length, batch_.held.length, batch_.second_held.length};
    const Sizes grown{now.text - last_.text, now.held - last_.held, now.second_held - last_.second_held};
    last_ = now;
    return grown;
  }

 private:
  std::vector<char> text_;
  std::vector<char> held_;
  std::vector<char> second_held_;
  std::vector<documents::Outlet> outlets_;
  documents::BatchText batch_{
      .text = {.data = text_.data(), .capacity = text_.size()},
      .held = {.data = held_.data(), .capacity = held_.size()},
      .second_held = {.data = second_held_.data(), .capacity = second_held_.size()},
      .outlets = outlets_.data(),
      .outlet_capacity = outlets_.size(),
  };
  Sizes last_{};
};

// 127 quotes, each its longest escape: the longest name, description and comment.
std::string longest_text() {
  std::string text;
  for (std::size_t i = 0; i < track::longest_track_text; ++i) text += "&quot;";
  return text;
}

// The largest counter of twenty digits.
constexpr std::uint64_t largest_counter = std::numeric_limits<std::uint64_t>::max();

constexpr std::int64_t first_second = -62135596800;  // 0001-01-01T00:00:00Z
constexpr std::int64_t last_second = 253402300799;   // 9999-12-31T23:59:59Z

// The points the test hands over: a waypoint and route points, then a
// track's: a segment of one point, a line whose second point crosses the
// antimeridian, a line, a segment of one point at the track's end.
struct Points {
  static constexpr std::size_t count = 10;
  std::array<bool, count> starts = {false, false, false, false, true, true, false, false, true, true};
  std::array<double, count> latitudes{};
  std::array<double, count> longitudes{};
  std::array<std::int64_t, count> units{};
  std::array<std::int64_t, count> seconds{};
  std::array<documents::SecondFraction, count> fractions{};
  std::array<double, count> elevations{};
  std::array<int, count> decimals{};
  Points() {
    for (std::size_t i = 0; i < count; ++i) {
      // "%.8f" of the largest double is as wide as a coordinate's text gets.
      latitudes[i] = -std::numeric_limits<double>::max();
      longitudes[i] = -std::numeric_limits<double>::max();
      units[i] = datum::no_eight_decimal_units;
      seconds[i] = i == 4 ? first_second : last_second;
      fractions[i] = documents::SecondFraction{999999999, 9};
      elevations[i] = -999999999.999;
      decimals[i] = documents::max_elevation_decimals;
    }
    // A line across the antimeridian, whose cut holds the most.
    latitudes[5] = latitudes[6] = -89.99999999;
    longitudes[5] = 179.99999999;
    longitudes[6] = -179.99999999;
  }
  documents::PointRun run(std::size_t i, bool opens_track) const {
    return {.latitudes = latitudes.data(),
            .longitudes = longitudes.data(),
            .latitude_units = units.data(),
            .longitude_units = units.data(),
            .seconds_since_1970 = seconds.data(),
            .second_fractions = fractions.data(),
            .segment_starts = starts.data(),
            .elevations = elevations.data(),
            .elevation_decimals = decimals.data(),
            .begin = i,
            .end = i + 1,
            .opens_track = opens_track};
  }
};

// A step's writes against its room on each road.
void expect_within(Measured& measured, std::size_t text_room, std::size_t held_room = 0,
                   std::size_t second_held_room = 0) {
  const Sizes wrote = measured.since_last();
  EXPECT_LE(wrote.text, text_room);
  EXPECT_LE(wrote.held, held_room);
  EXPECT_LE(wrote.second_held, second_held_room);
}

// A writer, and what makes its counters as long as they get once a track's first point is written.
struct WriterCase {
  const char* name;
  DocumentWriter writer;
  std::function<void()> longest_counters;
};

// Every step of the writer, each with the longest texts, numbers and times.
void write_every_step(const WriterCase& c) {
  SCOPED_TRACE(c.name);
  const DocumentWriter& w = c.writer;
  const WriterRooms& rooms = w.rooms;
  const std::string text = longest_text();
  const documents::PointTexts point_texts{text, text};
  const Points points;
  Measured measured;
  w.start_document(w.context, measured.text(), documents::DocumentTexts{text});
  expect_within(measured, rooms.document_start);
  w.put_named_point(w.context, measured.text(), points.run(0, false), documents::PointRole::waypoint, point_texts);
  expect_within(measured, rooms.named_point, rooms.held_named_point);
  // A route of two points, one of one point, one of none.
  for (const std::size_t route_points : std::array<std::size_t, 3>{2, 1, 0}) {
    w.start_route(w.context, measured.text(), point_texts);
    expect_within(measured, rooms.route_start);
    for (std::size_t p = 0; p < route_points; ++p) {
      w.put_named_point(w.context, measured.text(), points.run(1 + p, false), documents::PointRole::route_point,
                        point_texts);
      expect_within(measured, rooms.named_point, rooms.held_named_point);
    }
    w.end_route(w.context, measured.text());
    expect_within(measured, rooms.route_end);
  }
  // Two tracks: the first ends on a line, the second on a segment of one point.
  for (const auto& [first, end] : {std::pair<std::size_t, std::size_t>{4, 8}, {8, Points::count}}) {
    w.start_track(w.context, measured.text(), documents::TrackTexts{text, text, true});
    expect_within(measured, rooms.track_start);
    for (std::size_t i = first; i < end; ++i) {
      SCOPED_TRACE(i);
      w.put_points(w.context, measured.text(), points.run(i, i == first));
      expect_within(measured, rooms.segment_break + rooms.point, rooms.held_point, rooms.second_held_point);
      if (i == first) c.longest_counters();
    }
    w.end_track(w.context, measured.text());
    expect_within(measured, rooms.track_end);
  }
  w.end_document(w.context, measured.text());
  expect_within(measured, rooms.document_end);
}

// The trip summary's geodesic: every step as long as a double holds.
double longest_metres(void* /*backend*/, double /*latitude1*/, double /*longitude1*/, double /*latitude2*/,
                      double /*longitude2*/) {
  return std::numeric_limits<double>::max() / 4;
}

TEST(WriterRooms, NoStepWritesMoreThanItsRoom) {
  documents::GpxState gpx{};
  documents::KmlState kml{};
  documents::GeoJsonState geojson{};
  documents::CsvState csv{};
  documents::SummaryState summary{};
  auto stops = std::make_unique<documents::StopsState>();
  page_map::MapState map{};
  page_map::PointsState points{};
  const WriterCase cases[] = {
      {"GPX", documents::gpx_writer(gpx), [] {}},
      {"KML", documents::kml_writer(kml), [&] { kml.segments = largest_counter - Points::count; }},
      {"GeoJSON", documents::geojson_writer(geojson), [] {}},
      {"CSV", documents::csv_writer(csv),
       [&] {
         csv.tracks = largest_counter;
         csv.segments = largest_counter - Points::count;
       }},
      {"trip summary", documents::summary_writer(summary),
       [&] {
         summary.points = largest_counter - Points::count;
         summary.segments = largest_counter - Points::count;
       }},
      {"page's map", page_map::map_writer(map),
       [&] {
         map.points = largest_counter - Points::count;
         // Every point kept, and the stride doubled at the next.
         map.stride = 1;
         map.kept = page_map::points_at_most;
       }},
      {"page's points", page_map::points_writer(points), [] {}},
      {"stops", documents::stops_writer(*stops), [] {}},
  };
  cases[4].writer.measure_with(cases[4].writer.context, datum::Geodesic{nullptr, longest_metres});
  cases[7].writer.measure_with(cases[7].writer.context, datum::Geodesic{nullptr, longest_metres});
  for (const WriterCase& c : cases) write_every_step(c);
}

// A stop's row at its longest: the longest names of its file and track,
// coordinates as wide as a double prints, times with nine decimals of the
// second from the first year to the last, and the farthest move.
TEST(WriterRooms, StopRowFitsItsRoom) {
  auto state = std::make_unique<documents::StopsState>();
  state->starts[0].time = documents::PointTime{first_second, {}};
  state->starts[0].file.keep(documents::put_csv_field, longest_text());
  state->starts[0].track.keep(documents::put_csv_field, longest_text());
  state->tracks = 1;
  stops::Stop stop{};
  stop.arrival = stops::FixTime{first_second, 999999999, 9};
  stop.departure = stops::FixTime{last_second, 999999998, 9};
  stop.latitude = -std::numeric_limits<double>::max();
  stop.longitude = -std::numeric_limits<double>::max();
  stop.pauses = 1;
  stop.longest_pause.metres = std::numeric_limits<double>::max();
  std::vector<char> row(documents::stop_row_room * 2);
  const char* const end = documents::put_stop_row(row.data(), *state, stop, 2);
  EXPECT_LE(static_cast<std::size_t>(end - row.data()) + documents::line_end.size(), documents::stop_row_room);
}

// A checked build stops a write that asks for more than the batch has left,
// or takes more than it asked for, and an outlet the batch has no place for.
TEST(WriterRoomsDeathTest, CheckedBuildStopsAtTheFirstOverrun) {
  if (!documents::checked_rooms) GTEST_SKIP() << "a release build checks nothing";
  std::array<char, 16> bytes{};
  std::array<documents::Outlet, 1> outlets{};
  const auto batch = [&] {
    return documents::BatchText{.text = {.data = bytes.data(), .capacity = bytes.size()},
                                .held = {},
                                .second_held = {},
                                .outlets = outlets.data(),
                                .outlet_capacity = outlets.size()};
  };
  EXPECT_DEATH(batch().line_space(bytes.size() + 1), "asks for more room than its batch has left");
  EXPECT_DEATH(
      {
        documents::BatchText text = batch();
        text.end_line(track::put_text(text.line_space(4), "four"));
      },
      "took more than the room it asked for");
  EXPECT_DEATH(
      {
        documents::BatchText text = batch();
        text.add_outlet(documents::OutletKind::message, 0);
        text.add_outlet(documents::OutletKind::message, 1);
      },
      "an outlet more than its batch holds");
}

}  // namespace
