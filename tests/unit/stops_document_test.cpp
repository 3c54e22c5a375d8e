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

}  // namespace
