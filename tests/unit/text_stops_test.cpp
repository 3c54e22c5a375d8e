// A text file's stops on the sample drive, as logtrack and pcxtrack write
// it: the trip table of its PCX5, one track without segment marks, measures
// about the distance of its track text, for the pauses between the drives
// are stops that it leaves out; and --stop-waypoints gives each file the
// stops that --stops finds in it, at the same places.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "drive_log_builder.h"
#include "gpxtrack.h"
#include "logtrack.h"
#include "pcxtrack.h"
#include "program_run.h"
#include "temporary_folder.h"

namespace {

track::CapturedRun run_core(track::ProgramCore core, std::vector<std::string> words, const std::string& input = {}) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return track::run_captured(core, static_cast<int>(words.size()), argv.data(), input);
}

std::vector<std::vector<std::string>> rows_of(const std::string& table) {
  std::vector<std::vector<std::string>> rows;
  std::stringstream stream(table);
  std::string line;
  std::getline(stream, line);
  while (std::getline(stream, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    std::stringstream fields_stream(line);
    std::string field;
    while (std::getline(fields_stream, field, ',')) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

struct SampleFiles {
  std::string folder = testing_support::make_temporary_folder("text_stops");
  std::string log = folder + "/kyoto_drive.nyp";
  std::string text = folder + "/kyoto_drive.txt";
  std::string pcx5 = folder + "/kyoto_drive.pcx";
  SampleFiles() {
    fixtures::write_file(log, fixtures::simple_nyp(fixtures::sample_drive()));
    const track::CapturedRun logged = run_core(logtrack::run, {"logtrack", log});
    EXPECT_EQ(logged.status, 0) << logged.err;
    write(text, logged.out);
    const track::CapturedRun converted = run_core(pcxtrack::run, {"pcxtrack"}, logged.out);
    EXPECT_EQ(converted.status, 0) << converted.err;
    write(pcx5, converted.out);
  }
  ~SampleFiles() {
    for (const std::string& path : {log, text, pcx5}) std::remove(path.c_str());
    ::rmdir(folder.c_str());
  }
  static void write(const std::string& path, const std::string& bytes) {
    fixtures::write_file(path, fixtures::Bytes(bytes.begin(), bytes.end()));
  }
};

TEST(TextStops, PcxWithoutSegmentMarksMeasuresAboutTheTrackTextsDistance) {
  const SampleFiles sample;
  const track::CapturedRun summary =
      run_core(gpxtrack::run, {"gpxtrack", "--summary", "--time-zone=+09:00", sample.log, sample.text, sample.pcx5});
  ASSERT_EQ(summary.status, 0) << summary.err;
  const auto rows = rows_of(summary.out);
  ASSERT_EQ(rows.size(), 5U);  // the log's three blocks, the text's track, the PCX5's
  constexpr std::size_t distance = 8;
  constexpr std::size_t segments = 12;
  const double log_km = std::stod(rows[0][distance]) + std::stod(rows[1][distance]) + std::stod(rows[2][distance]);
  const double text_km = std::stod(rows[3][distance]);
  const double pcx5_km = std::stod(rows[4][distance]);
  EXPECT_EQ(rows[4][segments], "1");
  EXPECT_NEAR(text_km, log_km, 0.01 * log_km);
  // Its steps over the pauses between the drives, kilometres each, are left out with the stops.
  EXPECT_NEAR(pcx5_km, text_km, 0.01 * text_km);
  EXPECT_GT(pcx5_km, 25);
  EXPECT_LT(pcx5_km, 33);
}

TEST(TextStops, WaypointsAreTheStopsOfTheFile) {
  const SampleFiles sample;
  for (const std::string& path : {sample.text, sample.pcx5}) {
    SCOPED_TRACE(path);
    const track::CapturedRun stops = run_core(gpxtrack::run, {"gpxtrack", "--stops", path});
    ASSERT_EQ(stops.status, 0) << stops.err;
    const auto rows = rows_of(stops.out);
    ASSERT_EQ(rows.size(), 2U);  // the pauses between the three drives
    const track::CapturedRun document = run_core(gpxtrack::run, {"gpxtrack", "--stop-waypoints", path});
    ASSERT_EQ(document.status, 0) << document.err;
    std::size_t at = 0;
    for (const auto& row : rows) {
      // <wpt lat="LAT" lon="LON"> with the stop's place, its arrival as its time.
      const std::string wpt = "<wpt lat=\"" + row[7] + "\" lon=\"" + row[8] + "\">";
      at = document.out.find(wpt, at);
      ASSERT_NE(at, std::string::npos) << wpt;
      EXPECT_EQ(document.out.find("<time>" + row[3] + "</time>", at), document.out.find("<time>", at));
    }
    EXPECT_LT(at, document.out.find("<trk>"));
  }
}

}  // namespace
