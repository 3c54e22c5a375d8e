// Each step of the KML and GeoJSON writers writes no more than its room,
// on the batch's text and on both held roads, with the longest texts,
// numbers and times there are: a segment of one point, a line's second
// point across the antimeridian, a line's end, a track's end.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "datum_shift.h"
#include "document_writer.h"
#include "geojson_document.h"
#include "kml_document.h"

namespace {

struct Sizes {
  std::size_t text;
  std::size_t held;
  std::size_t second_held;
};

class Measured {
 public:
  Measured()
      : text_(1 << 20), held_(1 << 20), second_held_(1 << 20), outlets_(1024), batch_{text_.data(),        0,
                                                                                      held_.data(),        0,
                                                                                      outlets_.data(),     0,
                                                                                      second_held_.data(), 0} {}
  documents::BatchText& text() { return batch_; }
  // What the step wrote since the last look.
  Sizes since_last() {
    const Sizes grown{batch_.length - last_.text, batch_.held_length - last_.held,
                      batch_.second_held_length - last_.second_held};
    last_ = {batch_.length, batch_.held_length, batch_.second_held_length};
    return grown;
  }

 private:
  std::vector<char> text_;
  std::vector<char> held_;
  std::vector<char> second_held_;
  std::vector<documents::Outlet> outlets_;
  documents::BatchText batch_;
  Sizes last_{};
};

// 127 quotes, each its longest escape: the longest name and description.
std::string longest_text() {
  std::string text;
  for (std::size_t i = 0; i < track::longest_track_text; ++i) text += "&quot;";
  return text;
}

TEST(WriterRooms, NoStepWritesMoreThanItsRoom) {
  documents::KmlState kml{};
  documents::GeoJsonState geojson{};
  const documents::DocumentWriter writers[] = {documents::kml_writer(kml), documents::geojson_writer(geojson)};
  const std::string text = longest_text();
  // Points: a segment of one point, a line whose second point crosses the antimeridian, a line, a last point.
  constexpr std::size_t count = 7;
  const std::array<bool, count> starts = {true, true, false, false, true, false, true};
  std::array<double, count> latitudes{};
  std::array<double, count> longitudes{};
  std::array<std::int64_t, count> units{};
  std::array<std::int64_t, count> seconds{};
  std::array<documents::SecondFraction, count> fractions{};
  std::array<double, count> elevations{};
  std::array<int, count> decimals{};
  for (std::size_t i = 0; i < count; ++i) {
    latitudes[i] = -89.99999999;
    longitudes[i] = i == 2 ? -179.99999999 : 179.99999999;
    units[i] = datum::no_eight_decimal_units;
    seconds[i] = 253402300799;  // 9999-12-31T23:59:59Z, the last second there is
    fractions[i] = documents::SecondFraction{999999999, 9};
    elevations[i] = -999999999.999;
    decimals[i] = documents::max_elevation_decimals;
  }
  for (const documents::DocumentWriter& writer : writers) {
    SCOPED_TRACE(writer.context == &kml ? "KML" : "GeoJSON");
    const documents::WriterRooms& rooms = writer.rooms;
    Measured measured;
    writer.start_document(writer.context, measured.text(), documents::DocumentTexts{text});
    EXPECT_LE(measured.since_last().text, rooms.document_start);
    writer.start_track(writer.context, measured.text(), documents::TrackTexts{text, text, true});
    EXPECT_LE(measured.since_last().text, rooms.track_start);
    for (std::size_t i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      const documents::PointRun run{.latitudes = latitudes.data(),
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
                                    .opens_track = i == 0};
      writer.put_points(writer.context, measured.text(), run);
      const Sizes point = measured.since_last();
      EXPECT_LE(point.text, rooms.segment_break + rooms.point);
      EXPECT_LE(point.held, rooms.held_point);
      EXPECT_LE(point.second_held, rooms.second_held_point);
    }
    writer.end_track(writer.context, measured.text());
    EXPECT_LE(measured.since_last().text, rooms.track_end);
    writer.end_document(writer.context, measured.text());
    EXPECT_LE(measured.since_last().text, rooms.document_end);
  }
}

}  // namespace
