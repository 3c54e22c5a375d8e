#include "gpxtrack.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "block_text.h"
#include "datum_shift.h"
#include "drive_log.h"
#include "drive_log_file.h"
#include "jst_shift.h"
#include "number_text.h"
#include "text_io.h"

namespace gpxtrack {

namespace {

using track::standard_error;
using track::standard_output;

constexpr std::string_view banner =
    "GPXTRACK - Navin'You NYP/DriveLog file to GPX 1.1 on WGS 84\n"
    "drivelog-tracks " DRIVELOG_TRACKS_VERSION "\n";
constexpr std::string_view usage_message = "\nUsage: gpxtrack NYPFile\n";
constexpr std::string_view no_transformation_message =
    "\n*Error - can't set up the datum transformation (Tokyo to WGS 84, EPSG:15484).\n";

constexpr std::array<std::string_view, 3> document_start = {
    R"(<?xml version="1.0" encoding="UTF-8"?>)",
    R"(<gpx version="1.1" creator="drivelog-tracks gpxtrack )" DRIVELOG_TRACKS_VERSION
    R"(" xmlns="http://www.topografix.com/GPX/1/1" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance")"
    R"( xsi:schemaLocation="http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd">)",
    "",
};

// Points wait here so that PROJ transforms them many at a time.
constexpr std::size_t batch_size = 4096;

struct Point {
  std::uint32_t time;  // seconds since 1970, UTC
  bool segment_start;
};

DatumShift datum_shift;

std::array<double, batch_size> latitudes;
std::array<double, batch_size> longitudes;
std::array<std::int64_t, batch_size> latitude_units;
std::array<std::int64_t, batch_size> longitude_units;
std::array<Point, batch_size> points;
std::size_t batched = 0;

// What the block being converted has opened so far.
std::array<char, xml_text_capacity> block_name;
std::size_t block_name_length = 0;
std::array<char, xml_text_capacity> block_description;
std::size_t block_description_length = 0;
bool document_open = false;
bool track_open = false;

void print_usage() { standard_error().put_text(usage_message); }

void set_up_transformation_or_fail() {
  if (!datum_shift.set_up()) track::fail(standard_error(), no_transformation_message);
}

void start_document() {
  for (std::string_view line : document_start) {
    if (!line.empty()) standard_output().put_line(line);
  }
  document_open = true;
}

void start_block(const drive_log::BlockHeader& header) {
  block_name_length = static_cast<std::size_t>(put_xml_text(block_name.data(), header.first_text) - block_name.data());
  block_description_length =
      static_cast<std::size_t>(put_xml_text(block_description.data(), header.second_text) - block_description.data());
  track_open = false;
}

void put_element_line(std::string_view open, std::string_view text, std::string_view close) {
  char* const line = standard_output().line_space(open.size() + text.size() + close.size());
  char* out = std::copy(open.begin(), open.end(), line);
  out = std::copy(text.begin(), text.end(), out);
  standard_output().end_line(std::copy(close.begin(), close.end(), out));
}

void open_track() {
  standard_output().put_line("  <trk>");
  put_element_line("    <name>", {block_name.data(), block_name_length}, "</name>");
  put_element_line("    <desc>", {block_description.data(), block_description_length}, "</desc>");
  standard_output().put_line("    <trkseg>");
  track_open = true;
}

// "YYYY-MM-DDTHH:MM:SSZ"
char* put_utc_time(char* out, std::uint32_t seconds_since_1970) {
  const track::CivilTime t = track::civil_from_seconds(seconds_since_1970);
  track::put_digits(out, static_cast<std::uint32_t>(t.year), 4);
  out[4] = '-';
  track::put_two_digits(out + 5, t.month);
  out[7] = '-';
  track::put_two_digits(out + 8, t.day);
  out[10] = 'T';
  out = track::put_clock_time(out + 11, t.hour, t.minute, t.second);
  *out++ = 'Z';
  return out;
}

char* put_text(char* out, std::string_view text) { return std::copy(text.begin(), text.end(), out); }

// "%.8f" of a coordinate, from its units where the transformation knew them.
char* put_coordinate(char* out, double degrees, std::int64_t units) {
  if (units == DatumShift::no_units) return track::put_fixed(out, degrees, 0, 8, false);
  return track::put_scaled(out, false, static_cast<std::uint64_t>(units), 8);
}

void write_batch() {
  if (batched == 0) return;
  datum_shift.transform(latitudes.data(), longitudes.data(), latitude_units.data(), longitude_units.data(), batched);
  for (std::size_t i = 0; i < batched; ++i) {
    if (!track_open) {
      open_track();
    } else if (points[i].segment_start) {
      standard_output().put_line("    </trkseg>");
      standard_output().put_line("    <trkseg>");
    }
    constexpr std::size_t longest = 2 * track::fixed_text_capacity + 80;
    char* const line = standard_output().line_space(longest);
    char* out = put_text(line, R"(      <trkpt lat=")");
    out = put_coordinate(out, latitudes[i], latitude_units[i]);
    out = put_text(out, R"(" lon=")");
    out = put_coordinate(out, longitudes[i], longitude_units[i]);
    out = put_text(out, R"("><time>)");
    out = put_utc_time(out, points[i].time);
    standard_output().end_line(put_text(out, "</time></trkpt>"));
  }
  batched = 0;
}

void add_point(const drive_log::DriveRecord& record, const drive_log::Judgement& judgement) {
  latitudes[batched] = static_cast<double>(record.latitude) / drive_log::units_per_degree;
  longitudes[batched] = static_cast<double>(record.longitude) / drive_log::units_per_degree;
  points[batched] = Point{record.time, judgement.segment_start};
  if (++batched == batch_size) write_batch();
}

void end_block() {
  write_batch();
  if (track_open) {
    standard_output().put_line("    </trkseg>");
    standard_output().put_line("  </trk>");
    track_open = false;
  }
}

void end_document() {
  if (!document_open) return;
  end_block();
  standard_output().put_line("</gpx>");
  document_open = false;
}

}  // namespace

int run(int argc, char** argv) {
  batched = 0;
  document_open = track_open = false;
  standard_error().put_text(banner);
  if (argc < 2) {
    print_usage();
    return 1;
  }
  set_up_transformation_or_fail();
  drive_log::InputFile file;
  drive_log::open_or_fail(file, argv[1], standard_error());
  const drive_log::Sink sink{
      .data_start = start_document,
      .block_start = start_block,
      .point = add_point,
      .block_end = end_block,
      // What was converted stays a readable document.
      .before_failure = end_document,
  };
  drive_log::convert_file(file, argv[1], sink, standard_error());
  end_document();
  return 0;
}

}  // namespace gpxtrack
