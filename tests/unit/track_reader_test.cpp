#include "track_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "text_output.h"

namespace {

struct PointCase {
  const char* line;
  int mode_index;
  const char* latitude;  // the start of the latitude text
  const char* longitude;
  std::int64_t month, day, year, hour, minute, second;
};

// Each mode's columns, the usual clock fields and the field-by-field reading
// beside them, short lines whose columns lie beyond their end.
const PointCase point_cases[] = {
    {"TP,D,   35.0112345,    135.7512345,03/26/1998,09:12:06,1", 0, "35.0112345", "135.7512345", 2, 26, 98, 9, 12, 6},
    {"TP,DM,   3500.67407,    13545.07407,12/31/1999,23:59:59,0", 1, "3500.67407", "13545.07407", 11, 31, 99, 23, 59,
     59},
    {"TP,DMS, 35.405244000, 139.4512345600,03/26/1998,12:34:56,1", 2, "35.405244000", "139.4512345600", 2, 26, 98, 12,
     34, 56},
    {"TP,D,   35.0112345,    135.7512345, 3/ 6/2004, 9: 2: 6,1", 0, "35.0112345", "135.7512345", 2, 6, 104, 9, 2, 6},
    {"TP,D,   35.0112345,    135.7512345,13/00/1998,24:60:60", 0, "35.0112345", "135.7512345", 12, 0, 98, 24, 60, 60},
    {"TP,D, 35.5", 0, "35.5", "", -1, 0, -1900, 0, 0, 0},
};

// A stream for the calls that must not fail; nothing in it is looked at.
track::TextOutput& unused_messages() {
  static track::TextOutput stream;
  return stream;
}

// A coordinate's column holds its printf width: blanks, then the number.
std::string_view without_leading_blanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

TEST(TrackReader, ReadsEveryModesColumns) {
  for (const PointCase& c : point_cases) {
    SCOPED_TRACE(c.line);
    const track::TrackPoint point = track::read_track_point(c.line, c.mode_index, unused_messages());
    EXPECT_TRUE(without_leading_blanks(point.latitude_text).starts_with(c.latitude)) << point.latitude_text;
    EXPECT_TRUE(without_leading_blanks(point.longitude_text).starts_with(c.longitude)) << point.longitude_text;
    EXPECT_EQ(point.month, c.month);
    EXPECT_EQ(point.day, c.day);
    EXPECT_EQ(point.year, c.year);
    EXPECT_EQ(point.hour, c.hour);
    EXPECT_EQ(point.minute, c.minute);
    EXPECT_EQ(point.second, c.second);
  }
}

// The ends of a run, caught as the in-process driver catches them, with the
// message the step wrote to the stream it was given.
std::string failure_of(void (*step)(track::TextOutput& messages)) {
  std::string out;
  const std::unique_ptr<track::TextOutput> messages(new track::TextOutput);
  messages->attach_capture(&out);
  try {
    step(*messages);
  } catch (const track::RunEnd& end) {
    EXPECT_EQ(end.status, 1);
    messages->flush();
    return out;
  }
  return "no failure";
}

TEST(TrackReader, ModesAreDetectedAndHeldTo) {
  EXPECT_EQ(track::detect_coordinate_mode("TP,DMS, 35.4", unused_messages()), track::mode_dms);
  EXPECT_EQ(track::detect_coordinate_mode("TP,DM, 35.4", unused_messages()), track::mode_dm);
  EXPECT_EQ(track::detect_coordinate_mode("TP,DEG, 35.4", unused_messages()), track::mode_d);
  EXPECT_EQ(failure_of([](track::TextOutput& messages) { track::detect_coordinate_mode("TP,X, 35.4", messages); }),
            "*Error - illegal format(D or DM or DMS expected).\r\n");
  EXPECT_EQ(failure_of([](track::TextOutput& messages) {
              track::read_track_point("TP,D, 35.0112345", track::mode_dms, messages);
            }),
            "*Error - illegal format(DMS expected).\r\n");
  EXPECT_EQ(failure_of([](track::TextOutput& messages) {
              track::read_track_point("TP,D, 35.0112345", track::mode_dm, messages);
            }),
            "*Error - illegal format(DM expected).\r\n");
  // Only the mode's own letters are compared: a DMS line passes in mode DM.
  EXPECT_EQ(failure_of([](track::TextOutput& messages) {
              track::read_track_point("TP,DMS, 35.0112345", track::mode_dm, messages);
            }),
            "no failure");
}

}  // namespace
