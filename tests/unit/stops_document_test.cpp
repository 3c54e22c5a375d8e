// gpxtrack --stops on the generator's two daily logs with stops planted:
// exactly the planted stops that count, each in time to the record's step
// and in place to 20 m of the planted fix moved to WGS 84 by the datum
// library as the programs move it, the night between the logs one stop.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "datum_roads.h"
#include "drive_log_builder.h"
#include "gpxtrack.h"
#include "program_run.h"
#include "stop_finder.h"
#include "temporary_folder.h"

namespace {

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream stream(line);
  std::string field;
  while (std::getline(stream, field, ',')) fields.push_back(field);
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

// The rows of a table as CSV lines, behind its byte-order mark and header.
std::vector<std::vector<std::string>> rows_of(const std::string& table) {
  std::vector<std::vector<std::string>> rows;
  std::stringstream stream(table);
  std::string line;
  std::getline(stream, line);
  while (std::getline(stream, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    rows.push_back(fields_of(line));
  }
  return rows;
}

std::int64_t seconds_of_utc(const std::string& text) {
  std::tm broken{};
  EXPECT_NE(strptime(text.c_str(), "%Y-%m-%dT%H:%M:%SZ", &broken), nullptr) << text;
  return timegm(&broken);
}

// The planted archive's files in a folder, and gpxtrack run on them.
struct PlantedRun {
  fixtures::PlantedArchive archive = fixtures::planted_stops();
  std::string folder = testing_support::make_temporary_folder("stops_document");
  std::vector<std::string> paths;
  PlantedRun() {
    for (const fixtures::PlantedFile& file : archive.files) {
      paths.push_back(folder + "/" + file.name);
      fixtures::write_file(paths.back(), file.bytes);
    }
  }
  ~PlantedRun() {
    for (const std::string& path : paths) std::remove(path.c_str());
    ::rmdir(folder.c_str());
  }
  track::CapturedRun run(std::vector<std::string> words) const {
    words.insert(words.begin(), "gpxtrack");
    words.insert(words.end(), paths.begin(), paths.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    return track::run_captured(gpxtrack::run, static_cast<int>(words.size()), argv.data(), {});
  }
};

TEST(StopsTable, GivesThePlantedStopsInTimeAndPlace) {
  const PlantedRun planted;
  ASSERT_FALSE(planted.folder.empty());
  const track::CapturedRun result = planted.run({"--stops"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err.find("Warning"), std::string::npos) << result.err;
  const std::vector<std::vector<std::string>> rows = rows_of(result.out);

  std::vector<fixtures::PlantedStop> counted;
  for (const fixtures::PlantedStop& stop : planted.archive.stops) {
    if (stop.counts) counted.push_back(stop);
  }
  ASSERT_EQ(rows.size(), counted.size()) << result.out;

  datum::DatumRoads roads;
  datum::DatumShift shift{};
  ASSERT_TRUE(roads.tokyo(shift));
  for (std::size_t i = 0; i < counted.size(); ++i) {
    SCOPED_TRACE(i);
    const fixtures::PlantedStop& stop = counted[i];
    const std::vector<std::string>& row = rows[i];
    ASSERT_EQ(row.size(), 11u);
    constexpr std::int64_t step_seconds = 1;
    EXPECT_LE(std::abs(seconds_of_utc(row[3]) - stop.arrival), step_seconds);
    EXPECT_LE(std::abs(seconds_of_utc(row[5]) - stop.departure), step_seconds);
    std::array<double, 1> latitude{stop.latitude};
    std::array<double, 1> longitude{stop.longitude};
    std::array<std::int64_t, 1> latitude_units{};
    std::array<std::int64_t, 1> longitude_units{};
    shift.transform(shift.backend, {latitude, longitude, latitude_units, longitude_units});
    EXPECT_LE(stops::plane_metres(std::stod(row[7]), std::stod(row[8]), latitude[0], longitude[0]), 20.0);
    EXPECT_EQ(row[9], stop.kind == fixtures::PlantedKind::parked ? "parked" : "pause");
    if (stop.kind == fixtures::PlantedKind::pause_moved) {
      EXPECT_NEAR(std::stod(row[10]), 250, 1.0);
    } else {
      EXPECT_EQ(row[10], "");
    }
  }
  // The night between the two logs is one stop, named for the first day's last track.
  EXPECT_EQ(rows.back()[0], planted.archive.files.front().name);
}

// A shorter length takes in the short parking that the default leaves out.
TEST(StopsTable, TakesTheLengthAndRadiusGiven) {
  const PlantedRun planted;
  ASSERT_FALSE(planted.folder.empty());
  const track::CapturedRun result = planted.run({"--stops", "--stop-minutes=2", "--stop-metres=100"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(rows_of(result.out).size(), planted.archive.stops.size()) << result.out;
}

// The GPX's stop waypoints are the stops table's rows of the same file:
// as many, at the same places, named by their times in JST.
TEST(StopWaypoints, AreTheStopsOfTheFile) {
  const PlantedRun planted;
  ASSERT_FALSE(planted.folder.empty());
  std::vector<std::string> words = {"gpxtrack", "--stop-waypoints", planted.paths.front()};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const track::CapturedRun gpx = track::run_captured(gpxtrack::run, 3, argv.data(), {});
  ASSERT_EQ(gpx.status, 0) << gpx.err;
  std::vector<char*> table_argv;
  std::vector<std::string> table_words = {"gpxtrack", "--stops", planted.paths.front()};
  for (std::string& word : table_words) table_argv.push_back(word.data());
  table_argv.push_back(nullptr);
  const std::vector<std::vector<std::string>> rows =
      rows_of(track::run_captured(gpxtrack::run, 3, table_argv.data(), {}).out);
  ASSERT_FALSE(rows.empty());
  std::size_t at = 0;
  for (const std::vector<std::string>& row : rows) {
    SCOPED_TRACE(row[3]);
    const std::string place = "<wpt lat=\"" + row[7] + "\" lon=\"" + row[8] + "\">";
    at = gpx.out.find(place, at);
    ASSERT_NE(at, std::string::npos) << place;
    // "2004-08-10T08:05:00+09:00": the clock's hours and minutes.
    const std::string name = "<name>Stop " + row[2].substr(11, 5) + "\u2013" + row[4].substr(11, 5) + ", ";
    EXPECT_NE(gpx.out.find(name, at), std::string::npos) << name;
  }
  EXPECT_EQ(gpx.out.find("<wpt", at + 1), std::string::npos);
  EXPECT_LT(at, gpx.out.find("<trk>"));
}

// A drive north at 15 m/s with a stay of twelve minutes parked in its
// middle, the receiver's fixes wandering up to 30 m each way, or without it.
fixtures::Bytes drive_log(bool parked) {
  constexpr double metres_per_degree = 111'000;
  constexpr double metres_per_second = 15;
  constexpr int parked_seconds = 720;
  const double two_pi = 2 * std::numbers::pi;
  fixtures::Block block{"Drive", "2004/08/10", {}, {}, {}, {}};
  std::uint32_t time = fixtures::utc(2004, 8, 10, 0, 0, 0);
  double north = 0;
  const auto put = [&](double east_offset, double north_offset) {
    const double latitude = 35 + (north + north_offset) / metres_per_degree;
    const double longitude = 135.7 + east_offset / (metres_per_degree * std::cos(35 * std::numbers::pi / 180));
    block.records.push_back(fixtures::Record{fixtures::units(longitude), fixtures::units(latitude), time++});
  };
  const auto drive = [&](int seconds) {
    for (int s = 0; s < seconds; ++s) {
      north += metres_per_second;
      put(0, 0);
    }
  };
  put(0, 0);
  drive(300);
  if (parked) {
    for (int s = 1; s <= parked_seconds; ++s) {
      put(30 * (0.6 * std::sin(two_pi * s / 240) + 0.4 * std::sin(two_pi * s / 97)),
          30 * (0.6 * std::sin(two_pi * s / 200) + 0.4 * std::sin(two_pi * s / 83)));
    }
  }
  drive(300);
  return fixtures::simple_nyp({block});
}

// The trip table's distance and driving time leave out the wander of a
// parked receiver: the drive parked in its middle measures within 1 % of
// the same drive without, and its stop is its stopped time.
TEST(TripTable, ParkedWanderAddsNothingToDistanceOrDrivingTime) {
  const std::string folder = testing_support::make_temporary_folder("trip_table");
  ASSERT_FALSE(folder.empty());
  std::vector<std::vector<std::string>> rows;
  for (const bool parked : {false, true}) {
    const std::string path = folder + (parked ? "/parked.nyp" : "/driven.nyp");
    fixtures::write_file(path, drive_log(parked));
    std::vector<std::string> words = {"gpxtrack", "--summary", path};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    const track::CapturedRun result = track::run_captured(gpxtrack::run, 3, argv.data(), {});
    std::remove(path.c_str());
    ASSERT_EQ(result.status, 0) << result.err;
    const std::vector<std::vector<std::string>> table = rows_of(result.out);
    ASSERT_EQ(table.size(), 1u);
    rows.push_back(table.front());
  }
  ::rmdir(folder.c_str());
  const std::vector<std::string>& driven = rows[0];
  const std::vector<std::string>& parked = rows[1];
  // file,name,start_jst,end_jst,start_utc,end_utc,duration,driving_time,distance_km,...,moving_time,stopped_time
  ASSERT_EQ(parked.size(), 15u);
  const double driven_km = std::stod(driven[8]);
  EXPECT_GT(driven_km, 8.9);
  EXPECT_LT(std::abs(std::stod(parked[8]) - driven_km), driven_km / 100);
  EXPECT_EQ(driven[7], "0:10:00");
  EXPECT_EQ(parked[6], "0:22:00");
  EXPECT_EQ(parked[7], "0:10:00");
  EXPECT_EQ(parked[13], "0:10:00");
  EXPECT_EQ(parked[14], "0:12:00");
  EXPECT_EQ(driven[14], "0:00:00");
}

}  // namespace
