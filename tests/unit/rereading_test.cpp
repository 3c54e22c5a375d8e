// The check of a file's order: a waypoint line behind the tracks is found
// wherever it falls against the check's reading blocks, also behind a line
// longer than a block, and a file in order is taken as one.
#include "rereading.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "gpx_document.h"
#include "temporary_folder.h"

namespace {

using gpxtrack::Section;

// Track text's parts by their lines' starts, as the reader tells them.
Section section_of(void* /*state*/, std::string_view line) {
  if (line.starts_with("WP,")) return Section::waypoints;
  if (line.starts_with("TP,")) return Section::tracks;
  return Section::none;
}

// The check's block, as in_gpx_order reads the file.
constexpr std::size_t block = std::size_t{1} << 20;

bool in_order(const std::string& text) {
  const std::string path = testing_support::make_temporary_file("rereading");
  EXPECT_FALSE(path.empty());
  std::ofstream(path, std::ios::binary) << text;
  std::string out_file;
  track::TextOutput out;
  out.attach_capture(&out_file);
  documents::GpxState gpx{};
  documents::DocumentPipeline pipeline{documents::gpx_writer(gpx), out, out, datum::unchanged_positions()};
  gpxtrack::Rereading again(path.c_str());
  const bool ordered = again.in_gpx_order(gpxtrack::OrderCheck{section_of, nullptr, "W"}, out, pipeline);
  std::remove(path.c_str());
  return ordered;
}

const std::string point_line = "TP,D,  35.6812345, 139.7671234,08/23/2005,15:25:12,0\r\n";
const std::string waypoint_line = "WP,D,LATE,35.69,139.70,08/23/2005,15:30:00,behind the points\r\n";

// Track point lines up to `length` bytes (a shorter filler line making up the rest).
std::string points_up_to(std::size_t length) {
  std::string text = "Datum,WGS84,WGS84,0,0,0,0,0\r\n";
  while (text.size() + point_line.size() <= length) text += point_line;
  if (text.size() < length) text += std::string(length - text.size() - 1, 'x') + "\n";
  return text;
}

TEST(OrderCheck, FindsAWaypointLineWhereverItMeetsABlockEnd) {
  for (std::size_t start = block - 3; start <= block + 3; ++start) {
    std::string text = points_up_to(start);
    ASSERT_EQ(text.size(), start);
    EXPECT_TRUE(in_order(text + point_line)) << "no waypoint, lines up to " << start;
    EXPECT_FALSE(in_order(text + waypoint_line + point_line)) << "waypoint line at " << start;
    // Its first letter the last byte of the file, its line never ended.
    EXPECT_FALSE(in_order(text + "WP,")) << "unended waypoint line at " << start;
  }
}

TEST(OrderCheck, LooksAtTheStartOfALineLongerThanABlock) {
  const std::string start = points_up_to(1000);
  const std::string long_line = std::string(2 * block + 17, 'y') + "\r\n";
  EXPECT_TRUE(in_order(start + long_line + point_line));
  EXPECT_FALSE(in_order(start + long_line + waypoint_line));
  EXPECT_FALSE(in_order(start + "WP," + long_line + point_line));
  // A waypoint line first and a long one before the tracks: in order.
  EXPECT_TRUE(in_order("Datum\r\n" + waypoint_line + long_line + point_line + point_line));
}

TEST(OrderCheck, KnowsOrderBeforeTheFirstTrack) {
  EXPECT_TRUE(in_order("Datum\r\n" + waypoint_line + waypoint_line + point_line));
  EXPECT_TRUE(in_order("Datum\r\n" + waypoint_line));
  EXPECT_TRUE(in_order(""));
  // A W inside a line is no waypoint line.
  EXPECT_TRUE(in_order(points_up_to(block + 100) + "TP,D,WP," + point_line));
}

}  // namespace
