// The generator's drive logs with planted stops, read back by the drive-log
// walk as the programs read them and fed through the stop finder: every
// planted stop found once, in time to the record's second and in place to
// 20 m, and the one under the length not at all.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "drive_log.h"
#include "drive_log_builder.h"
#include "drive_log_file.h"
#include "input_file.h"
#include "stop_finder.h"
#include "temporary_folder.h"
#include "text_output.h"

namespace {

// What the walk's point step feeds: the finder, and whether the next point
// opens a file. Coordinates stay on the log's Tokyo datum, as planted.
struct Reading {
  stops::StopFinder finder;
  std::vector<stops::Stop> found;
  bool opens_file = true;
  double previous_latitude = 0;
  double previous_longitude = 0;
};

void take_point(void* context, const drive_log::DriveRecord& record, const drive_log::Judgement& judgement) {
  Reading& reading = *static_cast<Reading*>(context);
  stops::Fix fix;
  fix.latitude = static_cast<double>(record.latitude) / drive_log::binary_units_per_degree;
  fix.longitude = static_cast<double>(record.longitude) / drive_log::binary_units_per_degree;
  fix.time.seconds_since_1970 = record.time;
  fix.starts = reading.opens_file        ? stops::Break::file
               : judgement.segment_start ? stops::Break::segment
                                         : stops::Break::none;
  if (fix.starts == stops::Break::none) {
    fix.step_metres =
        stops::plane_metres(reading.previous_latitude, reading.previous_longitude, fix.latitude, fix.longitude);
  }
  reading.opens_file = false;
  reading.previous_latitude = fix.latitude;
  reading.previous_longitude = fix.longitude;
  if (const std::optional<stops::Stop> stop = stops::add_fix(reading.finder, fix)) reading.found.push_back(*stop);
}

TEST(PlantedStops, EveryPlantedStopIsFoundInTimeAndPlace) {
  const std::string folder = testing_support::make_temporary_folder("planted_stops");
  ASSERT_FALSE(folder.empty());
  const fixtures::PlantedArchive archive = fixtures::planted_stops();
  auto reading = std::make_unique<Reading>();
  std::string messages_text;
  std::string report_text;
  track::TextOutput messages;
  track::TextOutput report;
  messages.attach_capture(&messages_text);
  report.attach_capture(&report_text);
  for (const fixtures::PlantedFile& file : archive.files) {
    const std::string path = folder + "/" + file.name;
    fixtures::write_file(path, file.bytes);
    drive_log::InputFile input;
    ASSERT_TRUE(input.open(path.c_str()));
    const drive_log::Sink sink{.context = reading.get(), .point = take_point};
    reading->opens_file = true;
    drive_log::convert_file(input, file.name, sink, {messages, report});
    std::remove(path.c_str());
  }
  if (const std::optional<stops::Stop> stop = stops::finish(reading->finder)) reading->found.push_back(*stop);
  messages.flush();
  report.flush();
  ::rmdir(folder.c_str());
  EXPECT_EQ(messages_text, "");
  EXPECT_EQ(report_text.find("Warning"), std::string::npos) << report_text;

  std::vector<fixtures::PlantedStop> counted;
  for (const fixtures::PlantedStop& planted : archive.stops) {
    if (planted.counts) counted.push_back(planted);
  }
  ASSERT_EQ(counted.size(), 5u);
  ASSERT_EQ(reading->found.size(), counted.size());
  for (std::size_t i = 0; i < counted.size(); ++i) {
    SCOPED_TRACE(i);
    const fixtures::PlantedStop& planted = counted[i];
    const stops::Stop& stop = reading->found[i];
    constexpr double step_seconds = 1;
    EXPECT_LE(std::abs(static_cast<double>(stop.arrival.seconds_since_1970 - planted.arrival)), step_seconds);
    EXPECT_LE(std::abs(static_cast<double>(stop.departure.seconds_since_1970 - planted.departure)), step_seconds);
    EXPECT_LE(stops::plane_metres(stop.latitude, stop.longitude, planted.latitude, planted.longitude), 20.0);
    EXPECT_EQ(stop.file_starts, planted.kind == fixtures::PlantedKind::night ? 1u : 0u);
    if (planted.kind == fixtures::PlantedKind::pause_moved) {
      EXPECT_NEAR(stop.longest_pause.metres, 250, 1.0);
    }
  }
}

}  // namespace
