// Arbitrary bytes for gpxtrack, as track text or a drive log under both shapes. Besides
// the shared checks: standard output is empty or one whole GPX document,
// valid UTF-8 without control characters but the line ends, its waypoints,
// routes and tracks closed and in GPX's order, with no more points than
// records read, or than lines of text. The same input as KML, GeoJSON and
// CSV gives the same messages and status, and a whole document of its
// kind: KML's elements closed with a placemark for each GPX segment,
// GeoJSON's brackets and strings closed, CSV's byte-order mark and header
// with a row for each GPX track point, the trip summary a row for each GPX
// track, whose durations are never negative or wrapped, and whose messages
// add only a warning for each track whose time runs back; no cell of either
// CSV that a spreadsheet reads as a formula. The stops table, the totals by
// day and month and the stops as waypoints, under stop rules the input
// picks, give the summary's messages and whole tables in order. On a drive log every record
// read gives a point or a warning, a lone wild record dropped its own; where
// none is dropped, the messages and points are logtrack's, so the look-ahead
// changes nothing but what it drops.
#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "document_writer.h"
#include "drive_log_oracle.h"
#include "fuzz_checks.h"
#include "gpxtrack.h"
#include "logtrack.h"
#include "program_run.h"
#include "stops_document.h"
#include "trip_totals.h"

namespace {

// Well-formed UTF-8, and no C0 control but CR and LF.
void check_utf8_text(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if (lead < 0x80) {
      if (lead < 0x20 && lead != '\r' && lead != '\n') fuzz::violated("control character in GPX");
      if (lead == 0x7F) fuzz::violated("DEL in GPX");
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
    } else {
      fuzz::violated("invalid UTF-8 lead byte in GPX");
    }
    if (i + length > text.size()) fuzz::violated("UTF-8 sequence cut short in GPX");
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) fuzz::violated("invalid UTF-8 continuation");
    }
    i += length;
  }
}

std::size_t count_of(std::string_view text, std::string_view word) {
  std::size_t count = 0;
  for (std::size_t at = text.find(word); at != std::string_view::npos; at = text.find(word, at + 1)) ++count;
  return count;
}

// PROJ's operations take long to build: the target keeps one set of roads for all its inputs.
datum::DatumRoads& kept_roads() {
  static datum::DatumRoads roads;
  return roads;
}

int run_with_kept_roads(track::Streams& streams, int argc, char** argv) {
  return gpxtrack::run_with_roads(streams, kept_roads(), argc, argv);
}

track::CapturedRun run_in_format(std::string& path, const char* format) {
  char program[] = "gpxtrack";
  std::string option = std::string("--format=") + format;
  char* argv[] = {program, option.data(), path.data(), nullptr};
  return track::run_captured(run_with_kept_roads, 3, argv, {});
}

// JSON's brackets and braces closed in order, outside its strings, whose escapes are whole.
void check_json_structure(std::string_view text) {
  std::string open;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      } else if (c == '\r' || c == '\n') {
        fuzz::violated("line end in a JSON string");
      }
      continue;
    }
    if (c == '"') in_string = true;
    if (c == '[' || c == '{') open.push_back(c);
    if (c == ']' || c == '}') {
      if (open.empty() || open.back() != (c == ']' ? '[' : '{')) fuzz::violated("JSON brackets not closed in order");
      open.pop_back();
    }
  }
  if (in_string || !open.empty()) fuzz::violated("JSON not whole");
}

// The summary's messages without its warnings of times that run back, which
// the other formats do not give; at most one a track.
std::string without_time_back_warnings(std::string_view messages, std::size_t tracks) {
  constexpr std::string_view warning_end = ": the time runs back; the trip counts only its steps forward.\r\n";
  std::string kept;
  std::size_t warnings = 0;
  while (!messages.empty()) {
    const std::size_t line_end = messages.find('\n');
    const std::string_view line =
        messages.substr(0, line_end == std::string_view::npos ? messages.size() : line_end + 1);
    if (line.starts_with("Warning - line ") && line.ends_with(warning_end)) {
      ++warnings;
    } else {
      kept += line;
    }
    messages.remove_prefix(line.size());
  }
  if (warnings > tracks) fuzz::violated("more warnings of times that run back than tracks");
  return kept;
}

// "H:MM:SS" or "H:MM:SS.f": minutes and seconds under 60, hours within the calendar's ten thousand years.
bool is_duration(std::string_view text) {
  constexpr std::size_t most_hour_digits = 8;  // 10000 years are 87.7 million hours
  const std::size_t colon = text.find(':');
  if (colon == 0 || colon > most_hour_digits || text.size() < colon + 6 || text[colon + 3] != ':') return false;
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  for (std::size_t k = 0; k < colon; ++k) {
    if (!digit(text[k])) return false;
  }
  for (const std::size_t k : {colon + 1, colon + 4}) {
    if (text[k] < '0' || text[k] > '5' || !digit(text[k + 1])) return false;
  }
  const std::string_view fraction = text.substr(colon + 6);
  return fraction.empty() ||
         (fraction.size() > 1 && fraction[0] == '.' && std::all_of(fraction.begin() + 1, fraction.end(), digit));
}

// Every row's durations: its duration and driving time, which its last nine
// fields begin with (the names before them may hold quoted commas), and its
// moving and stopped times, which end it.
void check_durations(std::string_view rows) {
  // duration, driving time, distance, two speeds, points, segments, moving and stopped times
  constexpr std::size_t fields_from_duration = 9;
  for (std::size_t at = rows.find("\r\n"); at != std::string_view::npos && at + 2 < rows.size();) {
    const std::size_t end = rows.find("\r\n", at + 2);
    std::string_view row = rows.substr(at + 2, end - at - 2);
    at = end;
    std::array<std::string_view, fields_from_duration> fields{};
    for (std::size_t k = fields.size(); k-- > 0;) {
      const std::size_t comma = row.rfind(',');
      if (comma == std::string_view::npos) fuzz::violated("a summary row without its numbers");
      fields[k] = row.substr(comma + 1);
      row = row.substr(0, comma);
    }
    if (!std::all_of(fields.begin(), fields.begin() + 2, is_duration) ||
        !std::all_of(fields.end() - 2, fields.end(), is_duration)) {
      fuzz::violated("a summary duration negative or wrapped");
    }
  }
}

// A number as the CSVs write them: a sign, digits, a fraction; or standard input's lone "-".
bool is_csv_number(std::string_view field) {
  if (field == "-") return true;
  if (field.starts_with('-') || field.starts_with('+')) field.remove_prefix(1);
  const std::size_t point = field.find('.');
  const std::string_view whole = field.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? std::string_view{} : field.substr(point + 1);
  const auto digits = [](std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  return !whole.empty() && digits(whole) && digits(fraction) && (point == std::string_view::npos || !fraction.empty());
}

// No cell of a CSV (RFC 4180, quoted fields with doubled quotes) that a
// spreadsheet would read as a formula: a field that begins as one does is a number.
void check_no_formula_cells(std::string_view csv) {
  static constexpr std::string_view formula_starts = "=+-@\t\r";
  std::string field;
  bool at_field_start = true;
  bool quoted = false;
  const auto end_field = [&field]() {
    if (!field.empty() && formula_starts.find(field.front()) != std::string_view::npos && !is_csv_number(field))
      fuzz::violated("a CSV cell that reads as a formula");
    field.clear();
  };
  for (std::size_t i = 0; i < csv.size(); ++i) {
    const char c = csv[i];
    if (quoted) {
      if (c != '"') {
        field += c;
      } else if (i + 1 < csv.size() && csv[i + 1] == '"') {
        field += '"';
        ++i;
      } else {
        quoted = false;
      }
      continue;
    }
    if (c == '"' && at_field_start) {
      quoted = true;
      at_field_start = false;
    } else if (c == ',' || c == '\n') {
      end_field();
      at_field_start = true;
    } else if (c == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') {
      // The row's end, behind the field.
    } else {
      field += c;
      at_field_start = false;
    }
  }
  if (quoted) fuzz::violated("a CSV field not closed");
  end_field();
}

track::CapturedRun run_with(std::vector<std::string> words) {
  words.insert(words.begin(), "gpxtrack");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return track::run_captured(run_with_kept_roads, static_cast<int>(words.size()), argv.data(), {});
}

// The rows of a table behind its byte-order mark and header, each without its line end.
std::vector<std::string_view> table_rows(std::string_view table, std::string_view header) {
  if (!table.starts_with("\xEF\xBB\xBF") || table.substr(3, header.size()) != header ||
      table.substr(3 + header.size(), 2) != "\r\n") {
    fuzz::violated("a table without its header");
  }
  std::vector<std::string_view> rows;
  for (std::size_t at = 3 + header.size() + 2; at < table.size();) {
    const std::size_t end = table.find("\r\n", at);
    if (end == std::string_view::npos) fuzz::violated("a table row without its line end");
    rows.push_back(table.substr(at, end - at));
    at = end + 2;
  }
  return rows;
}

// The stops, the totals and the stops as waypoints on the same input, with
// stop rules the input chooses: the messages and status the summary's (the
// waypoints' the GPX's), the stops' durations whole, every stop at least one
// point, the totals as many trips as the summary has rows, on days and
// months in order, and the waypoints' document whole, its stops before its tracks.
void check_stop_tables(std::string& path, const track::CapturedRun& gpx, const track::CapturedRun& summary,
                       std::size_t rule) {
  const std::string minutes = "--stop-minutes=" + std::to_string(1 + rule % 10);
  const std::string metres = "--stop-metres=" + std::to_string(1 + rule * 37 % 1000);
  const std::size_t track_points = count_of(gpx.out, "<trkpt ");
  const track::CapturedRun stops = run_with({"--stops", minutes, metres, path});
  if (stops.status != summary.status || stops.err != summary.err) fuzz::violated("the stops, other messages or status");
  fuzz::check_crlf_lines(stops.out, "the stops");
  check_utf8_text(stops.out);
  check_no_formula_cells(stops.out);
  const std::vector<std::string_view> stop_rows = table_rows(stops.out, documents::stops_header);
  if (stop_rows.size() > track_points) fuzz::violated("more stops than track points");
  for (std::string_view row : stop_rows) {
    // arrival and departure on both clocks, then the duration: the seventh field from the end's fifth
    for (int k = 0; k < 4; ++k) row = row.substr(0, row.rfind(','));
    if (!is_duration(row.substr(row.rfind(',') + 1))) fuzz::violated("a stop's duration negative or wrapped");
  }
  const std::size_t trips = count_of(summary.out, "\r\n") - 1;
  for (const char* period : {"day", "month"}) {
    const track::CapturedRun totals = run_with({"--summary", std::string("--totals=") + period, minutes, path});
    if (totals.status != summary.status || totals.err != summary.err)
      fuzz::violated("the totals, other messages or status");
    const std::string_view header =
        std::string_view(period) == "day" ? documents::day_totals_header : documents::month_totals_header;
    std::size_t total_trips = 0;
    std::string_view before;
    for (const std::string_view row : table_rows(totals.out, header)) {
      const std::string_view when = row.substr(0, row.find(','));
      if (!before.empty() && !(before < when)) fuzz::violated("totals not in the calendar's order");
      before = when;
      const std::string_view after_when = row.substr(when.size() + 1);
      total_trips += static_cast<std::size_t>(std::stoull(std::string(after_when.substr(0, after_when.find(',')))));
    }
    if (total_trips != trips) fuzz::violated("the totals' trips not the summary's rows");
  }
  const track::CapturedRun waypoints = run_with({"--stop-waypoints", minutes, metres, path});
  if (waypoints.status != gpx.status || waypoints.err != gpx.err)
    fuzz::violated("the stops as waypoints, other messages or status");
  if (waypoints.out.empty() != gpx.out.empty()) fuzz::violated("the stops as waypoints, a document where GPX has none");
  if (!waypoints.out.empty()) {
    if (!waypoints.out.ends_with("</gpx>\r\n") || count_of(waypoints.out, "<wpt ") < count_of(gpx.out, "<wpt ") ||
        count_of(waypoints.out, "<trkpt ") != track_points) {
      fuzz::violated("the stops as waypoints, not the GPX with waypoints added");
    }
  }
}

// The other formats of the same input, against its GPX.
void check_other_formats(std::string& path, const track::CapturedRun& gpx) {
  const std::size_t segments = count_of(gpx.out, "<trkseg>");
  const std::size_t track_points = count_of(gpx.out, "<trkpt ");
  // The trip summary: its header and a row for each GPX track, the messages and status the same.
  {
    char program[] = "gpxtrack";
    char option[] = "--summary";
    char* argv[] = {program, option, path.data(), nullptr};
    const track::CapturedRun run = track::run_captured(run_with_kept_roads, 3, argv, {});
    if (run.status != gpx.status || without_time_back_warnings(run.err, count_of(gpx.out, "<trk>")) != gpx.err) {
      fuzz::violated("the summary, other messages or status");
    }
    check_utf8_text(run.out);
    check_durations(run.out);
    check_no_formula_cells(run.out);
    if (count_of(run.out, "\r\n") != count_of(gpx.out, "<trk>") + 1)
      fuzz::violated("summary rows not the GPX's tracks");
    check_stop_tables(path, gpx, run, path.size() + gpx.out.size());
  }
  for (const char* format : {"kml", "geojson", "csv"}) {
    const track::CapturedRun run = run_in_format(path, format);
    if (run.status != gpx.status || run.err != gpx.err) fuzz::violated("another format, other messages or status");
    fuzz::check_crlf_lines(run.out, "standard output");
    if (run.out.empty() != gpx.out.empty()) fuzz::violated("another format, a document where GPX has none");
    if (run.out.empty()) continue;
    check_utf8_text(run.out);
    if (run.out.find(documents::height_mark) != std::string::npos)
      fuzz::violated("a held height's mark in the document");
    const std::string_view name(format);
    if (name == "kml") {
      if (!run.out.starts_with("<?xml") || !run.out.ends_with("</kml>\r\n")) fuzz::violated("KML not whole");
      if (count_of(run.out, "<Placemark>") != count_of(run.out, "</Placemark>") ||
          count_of(run.out, "<Folder>") != count_of(run.out, "</Folder>")) {
        fuzz::violated("KML elements not closed");
      }
      // A segment is a line with its time span (and its gx:Track), or a point with its time stamp.
      const std::size_t spans = count_of(run.out, "<TimeSpan>\r\n");
      if (spans + count_of(run.out, "<TimeStamp>\r\n") != segments)
        fuzz::violated("KML placemarks not the GPX's segments");
      if (count_of(run.out, "<gx:Track>") != spans) fuzz::violated("KML lines without their gx:Track");
    } else if (name == "geojson") {
      if (!run.out.starts_with(R"({"type":"FeatureCollection")")) fuzz::violated("GeoJSON not whole");
      check_json_structure(run.out);
    } else {
      if (!run.out.starts_with("\xEF\xBB\xBFtrack,name,segment,")) fuzz::violated("CSV without its header");
      if (count_of(run.out, "\r\n") != track_points + 1) fuzz::violated("CSV rows not the GPX's track points");
      check_no_formula_cells(run.out);
    }
  }
}

// The stream behind the program's two banner lines.
std::string_view behind_banner(std::string_view stream) {
  const std::size_t first = stream.find("\r\n");
  const std::size_t second = first == std::string_view::npos ? first : stream.find("\r\n", first + 2);
  return second == std::string_view::npos ? std::string_view{} : stream.substr(second + 2);
}

constexpr std::string_view wild_warning_start = "\r\nWarning - record ";
constexpr std::string_view wild_warning_end = " skipped: far from both its neighbours.\r\n";

// Warnings that name a record, whole lines behind a line end; a block text in a
// summary line may hold anything, so they are counted from below only.
std::size_t record_warnings(std::string_view err) {
  std::size_t count = 0;
  for (std::string_view start : std::initializer_list<std::string_view>{
           "\r\nWarnning - illegual time value skipped. (record ",
           "\r\nWarnning - illegual Lat value skipped. (record ", "\r\nWarnning - illegual Lon value skipped.(record ",
           wild_warning_start}) {
    const std::string_view end = start == wild_warning_start ? wild_warning_end : ")\r\n";
    for (std::size_t at = err.find(start); at != std::string_view::npos; at = err.find(start, at + 1)) {
      std::size_t digit = at + start.size();
      const std::size_t first_digit = digit;
      while (digit < err.size() && err[digit] >= '0' && err[digit] <= '9') ++digit;
      if (digit > first_digit && err.substr(digit, end.size()) == end) ++count;
    }
  }
  return count;
}

// A drive log's records against gpxtrack's points and warnings, and against logtrack's run on the same file.
void check_drive_log(std::string& path, const track::CapturedRun& gpx, std::uint64_t records) {
  if (count_of(gpx.out, "<trkpt ") + record_warnings(gpx.err) < records) {
    fuzz::violated("a drive-log record without a point or a warning");
  }
  const std::string_view gpx_messages = behind_banner(gpx.err);
  if (gpx_messages.find(wild_warning_start.substr(2)) != std::string_view::npos) return;
  // The not-an-NYP-file message goes to logtrack's standard output.
  if (gpx.status != 0 && gpx_messages.find("*Error - ") != std::string_view::npos) return;
  char program[] = "logtrack";
  char* argv[] = {program, path.data(), nullptr};
  const track::CapturedRun log = track::run_captured(logtrack::run, 2, argv, {});
  if (behind_banner(log.err) != gpx_messages || log.status != gpx.status) {
    fuzz::violated("no record dropped, yet other messages than logtrack's");
  }
  if (count_of(log.out, "\r\nTP,") != count_of(gpx.out, "<trkpt ")) {
    fuzz::violated("no record dropped, yet other points than logtrack's");
  }
}

void run_as(const std::string& name, const std::uint8_t* data, std::size_t size, bool other_formats) {
  std::string path = fuzz::input_file(name, data, size);
  char program[] = "gpxtrack";
  char* argv[] = {program, path.data(), nullptr};
  const track::CapturedRun run = track::run_captured(run_with_kept_roads, 2, argv, {});
  fuzz::check_status(run.status, {0, 1});
  fuzz::check_crlf_lines(run.out, "standard output");
  fuzz::check_crlf_lines(run.err, "standard error");
  if (!run.out.empty()) {
    if (!run.out.starts_with("<?xml") || !run.out.ends_with("</gpx>\r\n")) fuzz::violated("GPX not whole");
    check_utf8_text(run.out);
    if (count_of(run.out, "<trk>") != count_of(run.out, "</trk>") ||
        count_of(run.out, "<trkseg>") != count_of(run.out, "</trkseg>") ||
        count_of(run.out, "<wpt ") != count_of(run.out, "</wpt>") ||
        count_of(run.out, "<rte>") != count_of(run.out, "</rte>") ||
        count_of(run.out, "<rtept ") != count_of(run.out, "</rtept>")) {
      fuzz::violated("GPX elements not closed");
    }
    // GPX's order: every waypoint before every route, every route before every track.
    const std::size_t last_wpt = run.out.rfind("<wpt ");
    const std::size_t first_rte = run.out.find("<rte>");
    const std::size_t last_rte = run.out.rfind("</rte>");
    const std::size_t first_trk = run.out.find("<trk>");
    if ((last_wpt != std::string::npos && ((first_rte != std::string::npos && first_rte < last_wpt) ||
                                           (first_trk != std::string::npos && first_trk < last_wpt))) ||
        (last_rte != std::string::npos && first_trk != std::string::npos && first_trk < last_rte)) {
      fuzz::violated("waypoints, routes and tracks out of GPX's order");
    }
  }
  // Track text and PCX5 give at most a point per line, a drive log one per
  // record; whichever the content is read as, the larger bound holds.
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  fuzz::RecordCount count(data, size);
  const std::uint64_t drive_log_records = name.ends_with(".nyp") ? count.of_nyp() : count.of_drivelog();
  const std::uint64_t records = std::max<std::uint64_t>(drive_log_records, fuzz::input_lines(bytes));
  // Each line is read for one point at most, whichever part it is, in however many passes.
  const std::size_t points = count_of(run.out, "<trkpt ") + count_of(run.out, "<wpt ") + count_of(run.out, "<rtept ");
  if (points > records) fuzz::violated("more points than records");
  const std::string_view first_bytes = bytes.substr(0, gpxtrack::first_bytes_size);
  if (gpxtrack::format_of(first_bytes) == gpxtrack::Format::drive_log) check_drive_log(path, run, drive_log_records);
  if (other_formats) check_other_formats(path, run);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  run_as("input.nyp", data, size, false);
  // One shape is enough for the writers: text and drive logs reach them the same way.
  run_as("input.log", data, size, true);
  return 0;
}
