// A track text or PCX5 file cut at its lines into parts of about equal
// bytes: each cut at a line's start, numbered as the readers number it,
// and knowing the latest line of each kind that sets how its lines are read.
#include "text_parts.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "line_input.h"
#include "temporary_folder.h"

namespace {

using gpxtrack::Format;
using gpxtrack::StateLine;
using gpxtrack::TextCut;

// A line of a fixture, with what it sets by hand: the kind of state it is
// the latest of, or that it closes an open route.
struct Line {
  std::string text;
  std::optional<StateLine> sets = std::nullopt;
  bool ends_route = false;
  bool is_point = false;
};

struct Fixture {
  const char* name;
  Format format;
  std::string eol;
  std::vector<Line> lines;
};

std::string joined(const Fixture& fixture) {
  std::string text;
  for (const Line& line : fixture.lines) text += line.text + fixture.eol;
  return text;
}

std::vector<Line> track_text_lines() {
  return {
      {"Datum,WGS 84,WGS 84,0,0,0,0,0", StateLine::datum},
      {"TP,X,garbage", std::nullopt, false, true},  // damaged: in no mode, it sets none, but it is a track line
      {"WP,D,FIRST,35.0,135.0,08/23/2005,15:25:12,before the points", StateLine::mode},
      {"TP,D,   35.0112345,    135.7512345,03/26/1998,09:12:06,1", std::nullopt, false, true},
      {"TP,DM,  35 00.6740,   135 45.0740,03/26/1998,09:12:07,0", std::nullopt, false, true},
      {"not a line of track text"},
      {"TP,D,   35.0113345,    135.7513345,13/26/1998,09:12:07,0", std::nullopt, false, true},
      {"WP,D,LATE,35.69,139.70,08/23/2005,15:30:00,after the points"},
      {"TP,D,   35.0114345,    135.7514345,03/26/1998,09:12:08,1", std::nullopt, false, true},
      {"TP,D,   35.0115345,    135.7515345,03/26/1998,09:12:09,0", std::nullopt, false, true},
  };
}

std::vector<Line> pcx5_lines() {
  return {
      {"H  SOFTWARE NAME & VERSION"},
      {"I  PCX5 2.08"},
      {""},
      {"H  R DATUM                IDX DA            DF            DX            DY            DZ"},
      {"M  G WGS 84               121 +0.000000e+00 +0.000000e+00 +0.000000e+00 +0.000000e+00 +0.000000e+00",
       StateLine::datum},
      {"H  COORDINATE SYSTEM"},
      {"U  LAT LON DEG", StateLine::coordinate_system},
      {"S Timezone=+01:00", StateLine::zone},
      {"S DateFormat=dd/mm/yyyy", StateLine::date_format},
      // Settings that cannot be read leave the ones before them in force: they set nothing.
      {"S Timezone=nine hours"},
      {"S DateFormat=?"},
      {"R  01 HOME TO TEMPLE", StateLine::route},
      {"W  HOME       N35.0000000 E135.0000000 25-MAY-02 15:25:12 -9999 HOME"},
      {"H  TN MORNING", StateLine::track_name, true},
      {"H  LATITUDE    LONGITUDE    DATE      TIME     ALT    ;track", std::nullopt, true},
      {"T  N35.0000000 E135.0000000 25-MAY-02 15:25:12 -12", std::nullopt, true, true},
      {"garbage"},
      {"T  N35.0001000 E135.0001000 25-MAY-02 15:25:13 -12", std::nullopt, true, true},
      {"M  G Tokyo                 98 +7.398000e+02 +1.003748e-05 +1.280000e+02 -4.810000e+02 -6.640000e+02",
       StateLine::datum},
      {"U  LAT LON DMS", StateLine::coordinate_system},
      {"F\tLatitude\tLongitude\tDate\tTime\tAlt", StateLine::track_fields},
      {"F\tID--------\tLatitude----\tLongitude----\tAlt---\tDate------\tTime----\tDescription--------",
       StateLine::waypoint_fields},
      {"R  02 LATE ROUTE", StateLine::route},
      {"W  TEMPLE     N35.0100000 E135.0100000 25-MAY-02 15:25:12 -9999 TEMPLE"},
      {"T  N35.0002000 E135.0002000 25-MAY-02 15:25:14 -12", std::nullopt, true, true},
      {"W  LATE       N35.0200000 E135.0200000 25-MAY-02 15:25:12 -9999 LATE"},
      {"S Timezone=+09:00", StateLine::zone},
      {"T  N35.0003000 E135.0003000 25-MAY-02 15:25:15 -12", std::nullopt, true, true},
  };
}

// What a cut before line `first` knows, from the fixture's marks.
TextCut expected_cut(const Fixture& fixture, std::size_t first) {
  TextCut cut;
  std::uint64_t offset = 0;
  for (std::size_t i = 0; i < first; ++i) {
    const Line& line = fixture.lines[i];
    // Track text's mode is set once, by the first line in a known mode.
    const bool mode_already = line.sets == StateLine::mode && cut.state_line(StateLine::mode) != gpxtrack::no_line;
    if (line.sets && !mode_already) cut.state_lines[static_cast<std::size_t>(*line.sets)] = offset;
    if (line.ends_route) cut.state_lines[static_cast<std::size_t>(StateLine::route)] = gpxtrack::no_line;
    cut.points_before = cut.points_before || line.is_point;
    offset += line.text.size() + fixture.eol.size();
  }
  cut.offset = offset;
  cut.line_number = first + 1;
  return cut;
}

std::vector<Fixture> fixtures() {
  std::vector<Fixture> all;
  for (const char* eol : {"\r\n", "\n"}) {
    all.push_back({"track text", Format::track_text, eol, track_text_lines()});
    all.push_back({"PCX5", Format::pcx5, eol, pcx5_lines()});
  }
  return all;
}

TEST(TextParts, EveryCutIsALineStartThatKnowsTheLinesBeforeIt) {
  for (const Fixture& fixture : fixtures()) {
    const std::string text = joined(fixture);
    std::size_t longest = 0;
    std::vector<std::uint64_t> starts;
    std::uint64_t offset = 0;
    for (const Line& line : fixture.lines) {
      starts.push_back(offset);
      offset += line.text.size() + fixture.eol.size();
      longest = std::max(longest, line.text.size() + fixture.eol.size());
    }
    // Every number of parts up to 8, and as many as the lines and more: then every line starts a part.
    std::vector<std::uint64_t> counts = {1, 2, 3, 4, 5, 6, 7, 8, fixture.lines.size(), 4 * fixture.lines.size()};
    for (const std::uint64_t most : counts) {
      const std::string what =
          std::string(fixture.name) + (fixture.eol == "\n" ? " LF" : " CR LF") + ", " + std::to_string(most) + " parts";
      const std::vector<TextCut> cuts = gpxtrack::plan_text_parts(text, fixture.format, most);
      ASSERT_FALSE(cuts.empty()) << what;
      EXPECT_LE(cuts.size(), most) << what;
      for (std::size_t i = 0; i < cuts.size(); ++i) {
        const auto line = std::find(starts.begin(), starts.end(), cuts[i].offset);
        ASSERT_NE(line, starts.end()) << what << ": cut " << i << " at byte " << cuts[i].offset;
        const TextCut expected = expected_cut(fixture, static_cast<std::size_t>(line - starts.begin()));
        EXPECT_EQ(cuts[i].line_number, expected.line_number) << what << ": cut " << i;
        EXPECT_EQ(cuts[i].state_lines, expected.state_lines) << what << ": cut " << i;
        EXPECT_EQ(cuts[i].points_before, expected.points_before) << what << ": cut " << i;
        const std::uint64_t end = i + 1 < cuts.size() ? cuts[i + 1].offset : text.size();
        EXPECT_LT(cuts[i].offset, end) << what << ": part " << i << " holds no line";
        // A part holds its share, and at most one line more.
        EXPECT_LE(end - cuts[i].offset, text.size() / most + 1 + longest) << what << ": part " << i;
      }
      EXPECT_EQ(cuts[0].offset, 0U) << what;
      if (most >= fixture.lines.size() && fixture.eol == "\r\n") {
        // Lines of much the same length: when there are parts enough, most lines start one.
        EXPECT_GE(cuts.size() * 2, fixture.lines.size()) << what;
      }
    }
  }
}

TEST(TextParts, ACutBetweenCrAndLfMovesToTheLineStart) {
  // The share's end falls on the first line's LF: the second part starts behind it.
  const std::string text = "Datum,abc\r\nTP,D,12\r\n";
  ASSERT_EQ(text.size() / 2, text.find('\n'));
  const std::vector<TextCut> cuts = gpxtrack::plan_text_parts(text, Format::track_text, 2);
  ASSERT_EQ(cuts.size(), 2U);
  EXPECT_EQ(cuts[1].offset, text.find('\n') + 1);
  EXPECT_EQ(cuts[1].line_number, 2U);
  // A share's end at a line's start is that line's start.
  const std::string even = "Datum,ab\nTP,D,123\n";
  ASSERT_EQ(even.size() / 2, even.find('\n') + 1);
  const std::vector<TextCut> at_start = gpxtrack::plan_text_parts(even, Format::track_text, 2);
  ASSERT_EQ(at_start.size(), 2U);
  EXPECT_EQ(at_start[1].offset, even.find('\n') + 1);
}

TEST(TextParts, NoPartStartsBehindTheEndOfText) {
  struct Case {
    const char* what;
    std::string text;
    std::uint64_t most;
    std::vector<std::uint64_t> offsets;
  };
  const std::vector<Case> cases = {
      // The shares are of every byte: those behind the Ctrl-Z would be the last parts', which have no line.
      {"Ctrl-Z ends the text",
       "Datum,a\r\nTP,1\r\nTP,1\r\nTP,1\r\nTP,1\r\n\x1ATP,2\r\nTP,2\r\nTP,2\r\nTP,2\r\n",
       4,
       {0, 15}},
      {"one long line", "Datum," + std::string(300, 'x') + "\r\nTP,1\r\n", 4, {0, 308}},
      {"no line end at the end", "Datum,a\nTP,1\nTP,2", 3, {0, 8, 13}},
      {"nothing", "", 8, {0}},
      {"one part asked for", "Datum,a\nTP,1\nTP,2\n", 1, {0}},
      {"none asked for is one", "Datum,a\nTP,1\nTP,2\n", 0, {0}},
  };
  for (const Case& c : cases) {
    std::vector<std::uint64_t> offsets;
    for (const TextCut& cut : gpxtrack::plan_text_parts(c.text, Format::track_text, c.most))
      offsets.push_back(cut.offset);
    EXPECT_EQ(offsets, c.offsets) << c.what;
  }
}

// A file read in blocks is planned as its bytes are: lines across the
// blocks' ends, a long line among them, and a file that is not there.
TEST(TextParts, AFileIsPlannedAsItsBytes) {
  const std::string folder = testing_support::make_temporary_folder("text_parts");
  ASSERT_FALSE(folder.empty());
  for (const Fixture& fixture : fixtures()) {
    std::string text = joined(fixture);
    const std::string once = text.substr(text.find(fixture.eol) + fixture.eol.size());
    const std::string long_line = "TP," + std::string(1000, '9') + fixture.eol;
    while (text.size() < 3 * track::LineInput::block_size) text += once + long_line;
    const std::string path = folder + "/plan.txt";
    {
      std::ofstream file(path, std::ios::binary);
      file << text;
    }
    for (const std::uint64_t most : {1U, 2U, 3U, 5U, 8U, 64U}) {
      const std::vector<TextCut> from_bytes = gpxtrack::plan_text_parts(text, fixture.format, most);
      const std::vector<TextCut> from_file = gpxtrack::plan_text_parts(path.c_str(), fixture.format, most);
      ASSERT_EQ(from_file.size(), from_bytes.size()) << fixture.name << " " << most;
      EXPECT_EQ(from_bytes.size(), most) << fixture.name << " " << most;
      for (std::size_t i = 0; i < from_file.size(); ++i) {
        EXPECT_EQ(from_file[i].offset, from_bytes[i].offset) << fixture.name << " " << most << ": cut " << i;
        EXPECT_EQ(from_file[i].line_number, from_bytes[i].line_number) << fixture.name << " " << most << ": " << i;
        EXPECT_EQ(from_file[i].state_lines, from_bytes[i].state_lines) << fixture.name << " " << most << ": " << i;
        EXPECT_EQ(from_file[i].points_before, from_bytes[i].points_before) << fixture.name << " " << most;
      }
    }
    std::remove(path.c_str());
  }
  const std::vector<TextCut> missing = gpxtrack::plan_text_parts((folder + "/none.txt").c_str(), Format::pcx5, 8);
  ASSERT_EQ(missing.size(), 1U);
  EXPECT_EQ(missing[0].offset, 0U);
  ::rmdir(folder.c_str());
}

}  // namespace
