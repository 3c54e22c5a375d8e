// The GPX writer with its second thread against the same writer in place.
#include "gpx_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "text_io.h"

namespace {

// Three tracks of points in segments, heights on the last one, and a
// message now and then as a reader writes its warnings: behind the points
// added before it.
std::string written_document(bool in_background) {
  std::string file;
  track::TextOutput out;
  track::TextOutput messages;
  out.attach_capture(&file);
  messages.attach_capture(&file);
  out.write_first(messages);
  gpx::GpxWriter writer{&out, gpx::unchanged_positions()};
  if (in_background) gpx::format_in_background(writer);
  EXPECT_EQ(writer.worker != nullptr, in_background);
  constexpr int points_per_track = 3 * static_cast<int>(gpx::batch_size) + 123;
  gpx::start_document(writer);
  for (int track = 0; track < 3; ++track) {
    gpx::name_track(writer, "track " + std::to_string(track) + ".txt");
    for (int i = 0; i < points_per_track; ++i) {
      const double elevation = track == 2 ? i * 0.5 : 0;
      const int decimals = track == 2 ? 1 : gpx::no_elevation;
      gpx::add_point(writer, 35 + i * 1.23e-6, 139 - i * 4.56e-6, 1'000'000'000 + 7 * i, i % 1000 == 999, elevation,
                     decimals);
      if (i % 2777 == 0 || i == points_per_track - 1) {
        gpx::write_waiting_points(writer);
        messages.put_text("Warning - after point " + std::to_string(i) + ".\n");
      }
    }
    gpx::end_track(writer);
  }
  gpx::end_document(writer);
  EXPECT_TRUE(out.flush());
  EXPECT_TRUE(messages.flush());
  return file;
}

TEST(GpxWriter, SecondThreadWritesWhatTheWriterInPlaceWrites) {
  const std::string in_place = written_document(false);
  EXPECT_EQ(written_document(true), in_place);
  EXPECT_NE(in_place.find("<trkseg>\r\n      <trkpt lat=\"35.00122877\""), std::string::npos);
  EXPECT_NE(in_place.find("Warning - after point 11108.\r\n"), std::string::npos);
}

}  // namespace
