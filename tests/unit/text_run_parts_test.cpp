// A track text or PCX5 file's run cut at its lines into parts, each taking
// the carry of the part before it, or run side by side on guessed carries
// checked afterwards: the parts' outputs joined in order, up to the first
// part that fails, are the whole run's bytes, stdout and stderr, for every
// number of parts and for every line start as a cut, in every document
// (GPX in parts, the others whole in the first part).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "gpxtrack.h"
#include "map_document.h"
#include "map_parts.h"
#include "program_run.h"
#include "temporary_folder.h"
#include "text_parts.h"

namespace {

struct Fixture {
  const char* name;
  std::string eol;
  std::vector<std::string> lines;
  int status = 0;  // the whole run's
  // One long track, no damaged line: side by side, every part's guessed carry holds.
  bool common = false;
};

std::string text_of(const Fixture& fixture) {
  std::string text;
  for (const std::string& line : fixture.lines) text += line + fixture.eol;
  return text;
}

// The fixture's text as a file in `folder`, its name telling its line ends; its path.
std::string written(const std::string& folder, const Fixture& fixture) {
  std::string path = folder;
  path.append("/").append(fixture.name).append(fixture.eol == "\n" ? "_lf.txt" : "_crlf.txt");
  std::ofstream(path, std::ios::binary) << text_of(fixture);
  return path;
}

// A track point line of the suite's own columns, `second` seconds into the drive.
std::string point_line(int second, int flag) {
  char line[96];
  std::snprintf(line, sizeof line, "TP,D,   35.%07d,    135.%07d,03/26/1998,09:%02d:%02d,%d", 112345 + second * 100,
                7512345 + second * 100, 12 + second / 60, second % 60, flag);
  return line;
}

// A PCX5 T record in degrees.
std::string t_record(int second) {
  char line[96];
  std::snprintf(line, sizeof line, "T  N35.%07d E135.%07d 25-MAY-02 15:%02d:%02d -9999", 112345 + second * 100,
                7512345 + second * 100, 25 + second / 60, second % 60);
  return line;
}

const std::string tokyo_line = "Datum,Tokyo mean,Bessel 1841,739.845,0.10037483,-128,481,664";
const std::string wgs84_record =
    "M  G WGS 84               121 +0.000000e+00 +0.000000e+00 +0.000000e+00 +0.000000e+00 +0.000000e+00";
const std::string tokyo_record =
    "M  G Tokyo                116 +7.398450e+02 +1.003748e-05 -1.280000e+02 +4.810000e+02 +6.640000e+02";
const std::string track_header = "H  LATITUDE    LONGITUDE    DATE      TIME     ALT    ;track";

// Track text in GPX's order: waypoints (one damaged, one in no mode), then
// points with damaged lines all through: in another mode, unreadable in the
// loop (too long for the reading stage) and in the reading stage, some of
// them starting segments, so that a segment start waits across a cut.
std::vector<std::string> track_text_in_order() {
  std::vector<std::string> lines = {tokyo_line,
                                    "WP,X,NOMODE,35.0,135.0,03/26/1998,09:00:00,in no mode",
                                    "WP,D,HOME,35.0100000,135.7500000,03/26/1998,09:00:00,home",
                                    "WP,D,BROKEN,abc,135.0,03/26/1998,09:00:00,unreadable",
                                    "WP,D,GATE,35.0200000,135.7600000,,,no time",
                                    "TP,X,garbage"};
  for (int i = 0; i < 40; ++i) {
    lines.push_back(point_line(i, i % 9 == 0 ? 1 : 0));
    if (i % 7 == 3) lines.push_back("TP,DM,  35 00.6740,   135 45.0740,03/26/1998,09:12:07,0");
    if (i % 11 == 5) lines.push_back("not a line of track text");
    if (i % 8 == 6) lines.push_back("TP,D,   abcdefghij,    135.7518345,03/26/1998,09:12:12,1");
    if (i % 10 == 8) {
      std::string line = "TP,D,";
      line.append(40, ' ').append("35.0112345,").append(40, ' ').append("135.7512345,03/26/1998,25:00:00,1");
      lines.push_back(line);
    }
  }
  return lines;
}

// A waypoint behind the track points, and another in the middle of them:
// the file is out of GPX's order, and the first part writes the waypoints.
std::vector<std::string> track_text_waypoints_behind() {
  std::vector<std::string> lines = {"Datum,WGS 84,WGS 84,0,0,0,0,0",
                                    "WP,D,FIRST,35.0100000,135.7500000,03/26/1998,09:00:00,first"};
  for (int i = 0; i < 30; ++i) {
    lines.push_back(point_line(i, i % 10 == 0 ? 1 : 0));
    if (i == 12) lines.push_back("WP,D,MIDDLE,35.0200000,135.7600000,03/26/1998,09:20:00,among the points");
    if (i == 17) lines.push_back("WP,D,BAD,abc,135.0,03/26/1998,09:00:00,unreadable");
    if (i % 6 == 4) lines.push_back("TP,X,garbage");
  }
  lines.push_back("WP,DM,LAST,35 01.0000,135 45.0000,03/26/1998,10:00:00,in another mode");
  lines.push_back("WP,D,LAST,35.0300000,135.7700000,03/26/1998,10:00:00,behind the points");
  return lines;
}

// Only damaged lines for a while, the mode set by a waypoint in DM: the
// track opens far behind the first cuts, and the DM points are the ones read.
std::vector<std::string> track_text_late_track() {
  std::vector<std::string> lines = {"Datum,WGS 84,WGS 84,0,0,0,0,0"};
  for (int i = 0; i < 15; ++i) lines.push_back(i % 2 == 0 ? "TP,X,garbage" : "something else");
  lines.push_back("WP,DM,DMPOINT,35 01.0000,135 45.0000,03/26/1998,10:00:00,sets the mode");
  for (int i = 0; i < 10; ++i) lines.push_back(point_line(i, 0));
  for (int i = 0; i < 10; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "TP,DM,  35 00.%04d,   135 45.%04d,03/26/1998,09:13:%02d,%d", 6740 + i, 740 + i, i,
                  i == 4 ? 1 : 0);
    lines.push_back(line);
  }
  return lines;
}

// The text ends at a Ctrl-Z, behind which nothing is read, whatever part holds it.
std::vector<std::string> track_text_ended_by_ctrl_z() {
  std::vector<std::string> lines = {"Datum,WGS 84,WGS 84,0,0,0,0,0"};
  for (int i = 0; i < 20; ++i) lines.push_back(point_line(i, i == 10 ? 1 : 0));
  lines.push_back(std::string(1, '\x1A').append(point_line(30, 0)));
  for (int i = 0; i < 10; ++i) lines.push_back("behind the end of the text");
  return lines;
}

// No point and no waypoint: the run fails at its end, in the last part.
std::vector<std::string> track_text_without_points() {
  std::vector<std::string> lines = {"Datum,WGS 84,WGS 84,0,0,0,0,0"};
  for (int i = 0; i < 12; ++i) lines.push_back(i % 3 == 0 ? "TP,X,garbage" : "nothing to read here");
  return lines;
}

// PCX5 in GPX's order: waypoints, a route whose points run on across the
// cuts, tracks named by "H  TN" records and after the file, and within the
// tracks a datum record, a coordinate system in DM, a zone, a date format
// with the tab-separated layouts, damaged records all through.
std::vector<std::string> pcx5_in_order() {
  std::vector<std::string> lines = {"",
                                    "H  SOFTWARE NAME & VERSION",
                                    "I  PCX5 2.09",
                                    "",
                                    "H  R DATUM                IDX DA            DF            DX            DY"
                                    "            DZ",
                                    wgs84_record,
                                    "",
                                    "H  COORDINATE SYSTEM",
                                    "U  LAT LON DEG",
                                    "",
                                    "W  HOME   N35.0112345 E135.7512345 25-MAY-02 08:00:00 00042 Home",
                                    "W  BAD    N35.01x2345 E135.7512345 25-MAY-02 08:00:00 00042 Unreadable",
                                    "R  01 FIRST ROUTE"};
  for (int i = 0; i < 8; ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "W  RP%02d   N35.%07d E135.%07d 25-MAY-02 09:%02d:00 -9999 route point", i,
                  100000 + i * 1000, 7500000 + i * 1000, i);
    lines.push_back(line);
  }
  lines.push_back("R  02 SECOND ROUTE");
  lines.push_back("W  GATE   N35.0200000 E135.7400000 25-MAY-02 09:10:00 -9999 Gate");
  lines.push_back(track_header);
  lines.push_back("H  TN MORNING");
  for (int i = 0; i < 12; ++i) {
    lines.push_back(t_record(i));
    if (i == 4) lines.push_back("garbage");
    if (i == 7) lines.push_back("T  N95.0112645 E135.7512645 25-MAY-02 15:25:15 -9999");
  }
  lines.push_back(tokyo_record);
  lines.push_back(track_header);
  for (int i = 12; i < 20; ++i) lines.push_back(t_record(i));
  lines.push_back("U  LAT LON DM");
  lines.push_back("S Timezone=+01:00");
  for (int i = 0; i < 8; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "T  N3500.%05d E13545.%05d 25-MAY-02 16:%02d:00 -12", 67400 + i, 7400 + i, i);
    lines.push_back(line);
    if (i == 3) lines.push_back("S Timezone=nine hours");
  }
  lines.push_back("H  TN EVENING");
  lines.push_back(track_header);
  lines.push_back("T  N3500.67400 E13545.07400 31-APR-02 17:00:00 -9999");
  lines.push_back("U  LAT LON DEG");
  lines.push_back("S DateFormat=dd/mm/yyyy");
  lines.push_back("F\tLatitude\tLongitude\tDate\tTime\tAlt");
  for (int i = 0; i < 6; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "T\tN35.%07d\tE135.%07d\t25/05/2002\t18:00:%02d\t%d", 200000 + i * 100,
                  7600000 + i * 100, i, 40 + i);
    lines.push_back(line);
  }
  lines.push_back(track_header);
  lines.push_back("T\tN35.3000000\tE135.8000000\t26/05/2002\t08:00:00\t50");
  return lines;
}

// Waypoints and a route behind the tracks: the file is out of GPX's order.
std::vector<std::string> pcx5_out_of_order() {
  std::vector<std::string> lines = {"H  SOFTWARE NAME & VERSION",
                                    "I  PCX5 2.09",
                                    wgs84_record,
                                    "U  LAT LON DEG",
                                    "W  HOME   N35.0112345 E135.7512345 25-MAY-02 08:00:00 00042 Home",
                                    track_header};
  for (int i = 0; i < 14; ++i) lines.push_back(t_record(i));
  lines.push_back("W  AFTER  N35.0200000 E135.7400000 25-MAY-02 16:00:00 -9999 a waypoint after the track");
  lines.push_back("R  02 LATE ROUTE");
  lines.push_back("W  GATE   N35.0200000 E135.7400000 25-MAY-02 09:10:00 -9999 Gate");
  lines.push_back("S Timezone=+01:00");
  lines.push_back("H  TN LATE TRACK");
  lines.push_back(track_header);
  for (int i = 14; i < 26; ++i) {
    lines.push_back(t_record(i));
    if (i == 20) lines.push_back("garbage");
  }
  return lines;
}

// A coordinate system that is not read, behind the first cuts: the run fails there.
std::vector<std::string> pcx5_failing_midway() {
  std::vector<std::string> lines = {"H  SOFTWARE NAME & VERSION", "I  PCX5 2.09", wgs84_record, "U  LAT LON DEG",
                                    track_header};
  for (int i = 0; i < 20; ++i) lines.push_back(t_record(i));
  lines.push_back("U  UTM UPS");
  for (int i = 20; i < 30; ++i) lines.push_back(t_record(i));
  return lines;
}

// The common case: one long track in D, then in DMS, no damaged line.
std::vector<std::string> track_text_one_track(bool dms) {
  std::vector<std::string> lines = {tokyo_line};
  for (int i = 0; i < 120; ++i) {
    if (!dms) {
      lines.push_back(point_line(i, i == 0 ? 1 : 0));
      continue;
    }
    char line[96];
    std::snprintf(line, sizeof line, "TP,DMS, 34.58%02d%05d, 135.45%02d%06d,03/26/1998,10:%02d:%02d,%d", i % 60,
                  25000 + i, i % 60, 94012 + i, i / 60, i % 60, i == 0 ? 1 : 0);
    lines.push_back(line);
  }
  return lines;
}

// The common case of PCX5: one track named by its "H  TN" record.
std::vector<std::string> pcx5_one_named_track() {
  std::vector<std::string> lines = {
      "H  SOFTWARE NAME & VERSION", "I  PCX5 2.09", wgs84_record, "U  LAT LON DEG", track_header, "H  TN DRIVE"};
  for (int i = 0; i < 100; ++i) lines.push_back(t_record(i));
  return lines;
}

std::vector<Fixture> fixtures() {
  std::vector<Fixture> all;
  for (const char* eol : {"\r\n", "\n"}) {
    all.push_back({"track_text_in_order", eol, track_text_in_order()});
    all.push_back({"track_text_waypoints_behind", eol, track_text_waypoints_behind()});
    all.push_back({"track_text_late_track", eol, track_text_late_track()});
    all.push_back({"track_text_ended_by_ctrl_z", eol, track_text_ended_by_ctrl_z()});
    all.push_back({"track_text_without_points", eol, track_text_without_points(), 1});
    all.push_back({"pcx5_in_order", eol, pcx5_in_order()});
    all.push_back({"pcx5_out_of_order", eol, pcx5_out_of_order()});
    all.push_back({"pcx5_failing_midway", eol, pcx5_failing_midway(), 1});
    all.push_back({"track_text_one_track_d", eol, track_text_one_track(false), 0, true});
    all.push_back({"track_text_one_track_dms", eol, track_text_one_track(true), 0, true});
    all.push_back({"pcx5_one_named_track", eol, pcx5_one_named_track(), 0, true});
  }
  return all;
}

track::CapturedRun run_whole(const std::vector<std::string>& arguments) {
  std::vector<std::string> words = arguments;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return track::run_captured(gpxtrack::run, static_cast<int>(words.size()), argv.data(), {});
}

struct PartContext {
  gpxtrack::TextPart part;
  gpxtrack::TextCarry* carry;
  std::uint64_t map_parts = 0;  // the plan's parts where the part writes the page's map; 0: gpxtrack's document
};

// How the carry crosses from part to part: as it is, or as the page's
// script holds it, its bytes copied out of one part's run and into a carry
// of the next (any bytes for the first, which reads none).
enum class Crossing { as_it_is, as_bytes };

// The parts of the plan run in order, each with the carry of the one
// before, joined up to the first that fails.
track::CapturedRun run_in_parts(const std::vector<std::string>& arguments, const std::vector<gpxtrack::TextCut>& plan,
                                Crossing crossing = Crossing::as_it_is) {
  std::vector<std::string> words = arguments;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  track::CapturedRun joined;
  gpxtrack::TextCarry carry;
  std::vector<unsigned char> bytes(sizeof(gpxtrack::TextCarry), 0xA5);
  for (std::size_t k = 0; k < plan.size(); ++k) {
    if (crossing == Crossing::as_bytes && k > 0) std::memcpy(&carry, bytes.data(), bytes.size());
    const PartContext context{gpxtrack::text_part(plan, k), &carry};
    const track::CapturedRun piece = track::run_captured(
        [](const void* c, track::Streams& streams, int argc, char** v) {
          const auto& part = *static_cast<const PartContext*>(c);
          return gpxtrack::run_text_part(streams, part.part, *part.carry, nullptr, argc, v);
        },
        &context, static_cast<int>(words.size()), argv.data(), {});
    joined.out += piece.out;
    joined.err += piece.err;
    joined.status = piece.status;
    if (piece.status != 0) break;
    if (crossing == Crossing::as_bytes) {
      std::memcpy(bytes.data(), &carry, bytes.size());
      carry = gpxtrack::TextCarry{};
    }
  }
  return joined;
}

// A part run on its carry, which gives it out, and what it wrote: gpxtrack's
// document, or with `map_parts`, the page's map as one of so many parts.
track::CapturedRun run_part(std::vector<std::string> words, const gpxtrack::TextPart& part, gpxtrack::TextCarry& carry,
                            std::uint64_t map_parts = 0) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const PartContext context{part, &carry, map_parts};
  return track::run_captured(
      [](const void* c, track::Streams& streams, int argc, char** v) {
        const auto& run = *static_cast<const PartContext*>(c);
        if (run.map_parts > 0) return page_map::run_text_part(streams, run.part, *run.carry, run.map_parts, argc, v);
        return gpxtrack::run_text_part(streams, run.part, *run.carry, nullptr, argc, v);
      },
      &context, static_cast<int>(words.size()), argv.data(), {});
}

struct SideBySide {
  track::CapturedRun joined;
  std::size_t reruns = 0;             // the parts whose guessed carry did not hold
  std::size_t carries_differing = 0;  // derived carries unlike the part's own on the carry before
  std::vector<std::string> outs;      // each part's output, the closing part's last
};

std::string_view text_of(const char* text, std::size_t length) { return {text, length}; }

// Every field, the texts by their lengths (the room behind them holds anything).
bool same_carry(const gpxtrack::TextCarry& one, const gpxtrack::TextCarry& other) {
  const documents::OpenAtCut& a = one.document;
  const documents::OpenAtCut& b = other.document;
  return one.points == other.points && one.waypoints == other.waypoints && one.routes == other.routes &&
         one.skipped == other.skipped && a.track_open == b.track_open && a.route_open == b.route_open &&
         a.break_pending == b.break_pending && a.tracks_written == b.tracks_written &&
         text_of(a.track_name.data(), a.track_name_length) == text_of(b.track_name.data(), b.track_name_length) &&
         text_of(a.track_description.data(), a.track_description_length) ==
             text_of(b.track_description.data(), b.track_description_length) &&
         a.track_described == b.track_described && one.segment_pending == other.segment_pending &&
         one.tracks == other.tracks && one.track_named == other.track_named && one.route_open == other.route_open &&
         one.in_route == other.in_route && one.reached == other.reached &&
         text_of(one.next_name.data(), one.next_name_length) ==
             text_of(other.next_name.data(), other.next_name_length) &&
         one.tracks_numbered == other.tracks_numbered && one.points_asked == other.points_asked &&
         one.track_renamed == other.track_renamed && one.whole_in_first_part == other.whole_in_first_part;
}

// The page's schedule: every part at once, the first on the empty carry and
// each other on its guess; then along the parts, each guess checked against
// the carry the part before gave out, the part run again where it does not
// hold; the closing part last, on the carry of the last part with lines.
SideBySide run_side_by_side(const std::vector<std::string>& arguments, const std::vector<gpxtrack::TextCut>& plan,
                            bool map = false) {
  const std::size_t count = plan.size();
  const std::uint64_t map_parts = map ? count : 0;
  std::vector<gpxtrack::TextCarry> guesses(count);
  std::vector<gpxtrack::TextCarry> outs(count);
  std::vector<track::CapturedRun> pieces(count);
  for (std::size_t k = 0; k < count; ++k) {
    if (k > 0) guesses[k] = gpxtrack::guess_carry(plan, k);
    outs[k] = guesses[k];
    pieces[k] = run_part(arguments, gpxtrack::part_beside(plan, k), outs[k], map_parts);
  }
  SideBySide run;
  gpxtrack::TextCarry actual = outs[0];
  for (std::size_t k = 0; k < count; ++k) {
    track::CapturedRun piece = pieces[k];
    if (k > 0) {
      if (gpxtrack::carry_holds(guesses[k], actual, outs[k])) {
        const gpxtrack::TextCarry after = gpxtrack::carry_after(outs[k], guesses[k], actual);
        // The carry derived is the one the part gives out on the carry it held for.
        gpxtrack::TextCarry real = actual;
        run_part(arguments, gpxtrack::part_beside(plan, k), real, map_parts);
        if (piece.status == 0 && !same_carry(after, real)) ++run.carries_differing;
        actual = after;
      } else {
        ++run.reruns;
        piece = run_part(arguments, gpxtrack::part_beside(plan, k), actual, map_parts);
      }
    }
    run.joined.out += piece.out;
    run.joined.err += piece.err;
    run.joined.status = piece.status;
    run.outs.push_back(piece.out);
    if (piece.status != 0) return run;
  }
  const track::CapturedRun closing = run_part(arguments, gpxtrack::closing_part(plan), actual, map_parts);
  run.outs.push_back(closing.out);
  run.joined.out += closing.out;
  run.joined.err += closing.err;
  run.joined.status = closing.status;
  return run;
}

std::string describe(const std::vector<gpxtrack::TextCut>& plan) {
  std::string cuts;
  for (const gpxtrack::TextCut& cut : plan) cuts.append(" ").append(std::to_string(cut.line_number));
  return "cut before lines" + cuts;
}

TEST(TextRunParts, JoinedInOrderGiveTheWholeRun) {
  const std::string folder = testing_support::make_temporary_folder("text_run_parts");
  ASSERT_FALSE(folder.empty());
  const std::vector<std::vector<std::string>> documents = {
      {"--format=gpx"}, {"--time-zone=+09:00"}, {"--stop-waypoints", "--stop-minutes=1", "--stop-metres=50"},
      {"--format=kml"}, {"--format=geojson"},   {"--format=csv"},
      {"--summary"}};
  for (const Fixture& fixture : fixtures()) {
    const std::string text = text_of(fixture);
    const std::string path = written(folder, fixture);
    const gpxtrack::Format format = gpxtrack::format_of(text.substr(0, gpxtrack::first_bytes_size));
    ASSERT_NE(format, gpxtrack::Format::drive_log) << fixture.name;
    for (const std::vector<std::string>& options : documents) {
      std::vector<std::string> arguments = {"gpxtrack"};
      arguments.insert(arguments.end(), options.begin(), options.end());
      arguments.push_back(path);
      std::string what = path;
      what.append(" ").append(options[0]);
      const track::CapturedRun whole = run_whole(arguments);
      EXPECT_EQ(whole.status, fixture.status) << what << "\n" << whole.err;
      // Every number of parts to 8, and every line start a cut.
      for (const std::uint64_t most : std::initializer_list<std::uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 1 << 20}) {
        const std::vector<gpxtrack::TextCut> plan = gpxtrack::plan_text_parts(path.c_str(), format, most);
        if (most > 1) {
          ASSERT_GT(plan.size(), 1u) << what;
        }
        const track::CapturedRun joined = run_in_parts(arguments, plan);
        EXPECT_EQ(joined.out, whole.out) << what << ", " << describe(plan);
        EXPECT_EQ(joined.err, whole.err) << what << ", " << describe(plan);
        EXPECT_EQ(joined.status, whole.status) << what << ", " << describe(plan);
      }
    }
    std::remove(path.c_str());
  }
  ::rmdir(folder.c_str());
}

// Side by side on guessed carries, checked along the parts afterwards: the
// joined outputs are the whole run's, and on one long track no part runs twice.
TEST(TextRunParts, SideBySideOnGuessesGiveTheWholeRun) {
  const std::string folder = testing_support::make_temporary_folder("text_run_parts_beside");
  ASSERT_FALSE(folder.empty());
  struct Options {
    std::vector<std::string> words;
    bool gpx;  // the document that runs in parts
  };
  const std::vector<Options> documents = {{{"--format=gpx"}, true},
                                          {{"--time-zone=+09:00"}, true},
                                          {{"--stop-waypoints", "--stop-minutes=1", "--stop-metres=50"}, true},
                                          {{"--format=kml"}, false},
                                          {{"--format=csv"}, false}};
  for (const Fixture& fixture : fixtures()) {
    const std::string text = text_of(fixture);
    const std::string path = written(folder, fixture);
    const gpxtrack::Format format = gpxtrack::format_of(text.substr(0, gpxtrack::first_bytes_size));
    for (const Options& options : documents) {
      std::vector<std::string> arguments = {"gpxtrack"};
      arguments.insert(arguments.end(), options.words.begin(), options.words.end());
      arguments.push_back(path);
      const std::string what = std::string(path).append(" ").append(options.words[0]);
      const track::CapturedRun whole = run_whole(arguments);
      EXPECT_EQ(whole.status, fixture.status) << what << "\n" << whole.err;
      for (const std::uint64_t most : std::initializer_list<std::uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 1 << 20}) {
        const std::vector<gpxtrack::TextCut> plan = gpxtrack::plan_text_parts(path.c_str(), format, most);
        const SideBySide beside = run_side_by_side(arguments, plan);
        const std::string where = what + ", " + describe(plan) + ", " + std::to_string(beside.reruns) + " of " +
                                  std::to_string(plan.size()) + " parts run again";
        EXPECT_EQ(beside.joined.out, whole.out) << where;
        EXPECT_EQ(beside.joined.err, whole.err) << where;
        EXPECT_EQ(beside.joined.status, whole.status) << where;
        EXPECT_EQ(beside.carries_differing, 0u) << where;
        // Every line a cut puts cuts in the PCX5 file's header, between its track's header and its first point.
        const bool every_line = most > 8;
        if (fixture.common && options.gpx && (!every_line || format == gpxtrack::Format::track_text)) {
          EXPECT_EQ(beside.reruns, 0u) << where;
        }
        // The other documents come whole from the first part, whatever carry the others took.
        if (!options.gpx) {
          EXPECT_EQ(beside.reruns, 0u) << where;
        }
      }
    }
    std::remove(path.c_str());
  }
  ::rmdir(folder.c_str());
}

// The page's way: the plan by the file's own format, the carry crossing as its bytes.
TEST(TextRunParts, CarryCrossesAsItsBytes) {
  const std::string folder = testing_support::make_temporary_folder("text_run_parts_bytes");
  ASSERT_FALSE(folder.empty());
  for (const Fixture& fixture : fixtures()) {
    const std::string path = written(folder, fixture);
    const std::vector<std::string> arguments = {"gpxtrack", "--format=gpx", path};
    const track::CapturedRun whole = run_whole(arguments);
    for (const std::uint64_t most : std::initializer_list<std::uint64_t>{3, 8}) {
      const std::vector<gpxtrack::TextCut> plan = gpxtrack::plan_file_parts(path.c_str(), most);
      ASSERT_GT(plan.size(), 1u) << path;
      const track::CapturedRun joined = run_in_parts(arguments, plan, Crossing::as_bytes);
      EXPECT_EQ(joined.out, whole.out) << path << ", " << describe(plan);
      EXPECT_EQ(joined.err, whole.err) << path << ", " << describe(plan);
      EXPECT_EQ(joined.status, whole.status) << path << ", " << describe(plan);
    }
    std::remove(path.c_str());
  }
  // A file the plan cannot cut at its lines is one part.
  const std::string log = std::string(folder).append("/not_text.nyp");
  std::ofstream(log, std::ios::binary) << std::string(4096, '\x01');
  EXPECT_EQ(gpxtrack::plan_file_parts(log.c_str(), 8).size(), 1u);
  EXPECT_EQ(gpxtrack::plan_file_parts(std::string(folder).append("/missing.txt").c_str(), 8).size(), 1u);
  std::remove(log.c_str());
  ::rmdir(folder.c_str());
}

// The page's map as its reader reads it (web/page/worker/map_reader.js, and
// the page's join of the parts' maps): each track with its texts, its
// segments' first points (always kept) and how many segments, its points'
// count and first and last times; the waypoints; the routes and their points.
struct MapTrack {
  std::string name;
  std::string description;
  std::vector<std::string> segment_starts;
  std::uint64_t points = 0;
  std::string first;
  std::string last;
  bool operator==(const MapTrack&) const = default;
};
struct MapRoute {
  std::string texts;
  std::vector<std::string> points;
  bool operator==(const MapRoute&) const = default;
};
struct ReadMap {
  std::vector<MapTrack> tracks;
  std::vector<std::string> waypoints;
  std::vector<MapRoute> routes;
  // Reading: the next point's segment goes on from the part before's (behind a 'k'), and the texts before a point.
  bool segment_goes_on = false;
  std::string texts;
};

// The lines of one part's map (or the whole run's), read on into `map`.
void read_map(ReadMap& map, std::string_view document) {
  while (!document.empty()) {
    const std::size_t end = document.find('\n');
    std::string_view line = document.substr(0, end);
    document.remove_prefix(end == std::string_view::npos ? document.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty()) continue;
    const std::string rest(line.substr(std::min<std::size_t>(2, line.size())));
    switch (line[0]) {
      case 't':
        map.tracks.push_back({rest, "", {}, 0, "", ""});
        map.segment_goes_on = false;
        break;
      case 'd':
        map.tracks.back().description = rest;
        break;
      case 'k':
        // The track goes on: the reader joins it to the one before.
        ASSERT_FALSE(map.tracks.empty()) << "a track goes on where none came before";
        map.segment_goes_on = true;
        break;
      case 's':
        map.tracks.back().segment_starts.emplace_back();
        map.segment_goes_on = false;
        break;
      case 'p': {
        MapTrack& track = map.tracks.back();
        ASSERT_FALSE(track.segment_starts.empty()) << "a point before any segment";
        if (!map.segment_goes_on && track.segment_starts.back().empty()) track.segment_starts.back() = rest;
        map.segment_goes_on = false;
        break;
      }
      case 'e': {
        MapTrack& track = map.tracks.back();
        const std::size_t blank = rest.find(' ');
        const std::size_t second = rest.find(' ', blank + 1);
        track.points += std::stoull(rest.substr(0, blank));
        if (track.first.empty()) track.first = rest.substr(blank + 1, second - blank - 1);
        track.last = rest.substr(second + 1);
        break;
      }
      case 'n':
      case 'c':
        map.texts.append(line).append("|");
        break;
      case 'w':
        map.waypoints.push_back(map.texts + rest);
        map.texts.clear();
        break;
      case 'r':
        map.routes.push_back({map.texts, {}});
        map.texts.clear();
        break;
      case 'o':
        ASSERT_FALSE(map.routes.empty()) << "a route goes on where none came before";
        break;
      case 'q':
        ASSERT_FALSE(map.routes.empty()) << "a route's point outside a route";
        map.routes.back().points.push_back(map.texts + rest);
        map.texts.clear();
        break;
      default:
        break;
    }
  }
}

std::string describe(const ReadMap& map) {
  std::string text;
  for (const MapTrack& track : map.tracks) {
    text.append("track ").append(track.name).append(" (").append(track.description).append("): ");
    text.append(std::to_string(track.segment_starts.size())).append(" segments, ");
    text.append(std::to_string(track.points)).append(" points ").append(track.first).append(" to ");
    text.append(track.last).append("\n");
  }
  for (const std::string& waypoint : map.waypoints) text.append("waypoint ").append(waypoint).append("\n");
  for (const MapRoute& route : map.routes) {
    text.append("route ").append(route.texts).append(": ").append(std::to_string(route.points.size()));
    text.append(" points\n");
  }
  return text;
}

// The whole run's map, as the page asks for it of a file it does not cut.
track::CapturedRun run_whole_map(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return track::run_captured(
      [](const void* /*context*/, track::Streams& streams, int argc, char** v) {
        page_map::MapState state{};
        const documents::DocumentWriter writer = page_map::map_writer(state);
        return gpxtrack::run_part(streams, gpxtrack::DriveLogPart{}, &writer, argc, v);
      },
      nullptr, static_cast<int>(words.size()), argv.data(), {});
}

// The page's map in parts side by side, its parts read in order and joined:
// the whole run's tracks (a track across a cut one track, its segments the
// whole's), their counts and first and last times, its waypoints and routes,
// and the whole run's messages, for every number of parts.
TEST(TextRunParts, MapInPartsReadsAsTheWholeMap) {
  const std::string folder = testing_support::make_temporary_folder("text_run_parts_map");
  ASSERT_FALSE(folder.empty());
  for (const Fixture& fixture : fixtures()) {
    const std::string path = written(folder, fixture);
    const gpxtrack::Format format = gpxtrack::format_of(text_of(fixture).substr(0, gpxtrack::first_bytes_size));
    for (const std::vector<std::string>& options :
         std::vector<std::vector<std::string>>{{"--time-zone=+09:00"}, {"--time-zone=-03:30"}}) {
      std::vector<std::string> arguments = {"gpxtrack"};
      arguments.insert(arguments.end(), options.begin(), options.end());
      arguments.push_back(path);
      const track::CapturedRun whole = run_whole_map(arguments);
      EXPECT_EQ(whole.status, fixture.status) << path << "\n" << whole.err;
      ReadMap whole_map;
      read_map(whole_map, whole.out);
      if (fixture.status == 0) {
        EXPECT_FALSE(whole_map.tracks.empty()) << path;
      }
      for (const std::uint64_t most : std::initializer_list<std::uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 1 << 20}) {
        const std::vector<gpxtrack::TextCut> plan = gpxtrack::plan_text_parts(path.c_str(), format, most);
        const SideBySide beside = run_side_by_side(arguments, plan, true);
        const std::string where = path + " " + options[0] + ", " + describe(plan);
        ReadMap joined;
        read_map(joined, beside.joined.out);
        EXPECT_EQ(joined.tracks, whole_map.tracks) << where << "\nparts:\n"
                                                   << describe(joined) << "whole:\n"
                                                   << describe(whole_map);
        EXPECT_EQ(joined.waypoints, whole_map.waypoints) << where;
        EXPECT_EQ(joined.routes, whole_map.routes) << where << "\nparts:\n"
                                                   << describe(joined) << "whole:\n"
                                                   << describe(whole_map);
        EXPECT_EQ(beside.joined.err, whole.err) << where;
        EXPECT_EQ(beside.joined.status, whole.status) << where;
        if (fixture.common && (most <= 8 || format == gpxtrack::Format::track_text)) {
          EXPECT_EQ(beside.reruns, 0u) << where;
        }
        // Each part maps its own lines: the map does not come whole from the first part.
        if (fixture.common && plan.size() > 1 && most <= 8) {
          EXPECT_NE(beside.outs[1].find("\np "), std::string::npos) << where;
        }
      }
    }
    std::remove(path.c_str());
  }
  ::rmdir(folder.c_str());
}

// Each part keeps its share of the map's points: the parts of a long track
// together keep no more than about the whole run's most.
TEST(TextRunParts, MapPartsKeepTheirShareOfPoints) {
  const std::string folder = testing_support::make_temporary_folder("text_run_parts_share");
  ASSERT_FALSE(folder.empty());
  const std::string path = folder + "/long.txt";
  {
    std::ofstream file(path, std::ios::binary);
    file << "Datum,WGS 84,WGS 84,0,0,0,0,0\r\n";
    for (int i = 0; i < 3 * static_cast<int>(page_map::points_at_most); ++i) {
      char line[96];
      std::snprintf(line, sizeof line, "TP,D,   35.%07d,    135.%07d,03/26/1998,%02d:%02d:%02d,%d\r\n", i, i, i / 3600,
                    i / 60 % 60, i % 60, i == 0 ? 1 : 0);
      file << line;
    }
  }
  const std::vector<std::string> arguments = {"gpxtrack", path};
  for (const std::uint64_t most : std::initializer_list<std::uint64_t>{1, 4, 8}) {
    const std::vector<gpxtrack::TextCut> plan =
        gpxtrack::plan_text_parts(path.c_str(), gpxtrack::Format::track_text, most);
    const SideBySide beside = run_side_by_side(arguments, plan, true);
    // As each part's reader keeps them: an 'h' thins its points kept so far to every second one.
    std::uint64_t kept = 0;
    for (const std::string& out : beside.outs) {
      std::uint64_t part_kept = 0;
      for (std::size_t at = 0; at < out.size(); at = out.find('\n', at) + 1) {
        if (out[at] == 'p') ++part_kept;
        if (out[at] == 'h') part_kept = (part_kept + 1) / 2;
        if (out.find('\n', at) == std::string::npos) break;
      }
      kept += part_kept;
    }
    EXPECT_LE(kept, page_map::points_at_most + plan.size()) << most << " parts";
    EXPECT_GE(kept, page_map::points_at_most / 4) << most << " parts";
  }
  std::remove(path.c_str());
  ::rmdir(folder.c_str());
}

}  // namespace
