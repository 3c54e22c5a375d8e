#include "gpxtrack.h"

#include <string_view>

#include "drive_log.h"
#include "drive_log_file.h"
#include "gpx_writer.h"
#include "proj_datum_shift.h"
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

// The document of the current run, which the walk's steps reach.
gpx::GpxWriter* writer = nullptr;

void print_usage() { standard_error().put_text(usage_message); }

void set_up_transformation_or_fail(gpx::ProjDatumShift& shift) {
  if (!shift.set_up()) track::fail(standard_error(), no_transformation_message);
}

void start_document() { gpx::start_document(*writer); }

void start_block(const drive_log::BlockHeader& header) {
  gpx::name_track(*writer, header.first_text, header.second_text);
}

void add_point(const drive_log::DriveRecord& record, const drive_log::Judgement& judgement) {
  gpx::add_point(*writer, static_cast<double>(record.latitude) / drive_log::units_per_degree,
                 static_cast<double>(record.longitude) / drive_log::units_per_degree, record.time,
                 judgement.segment_start);
}

void end_block() { gpx::end_track(*writer); }

void end_document() { gpx::end_document(*writer); }

}  // namespace

int run(int argc, char** argv) {
  standard_error().put_text(banner);
  if (argc < 2) {
    print_usage();
    return 1;
  }
  // PROJ's operation is built once per process: its database is slow to open.
  static gpx::ProjDatumShift shift;
  set_up_transformation_or_fail(shift);
  gpx::GpxWriter document{&standard_output(), shift.interface()};
  writer = &document;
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
