// Golden-file cases: each row runs one program on a fixed input and compares
// its standard output, standard error and exit status byte for byte with
// <program>/<case>.out and .err beside this file. GOLDEN_UPDATE=1 rewrites
// the expected files from the actual output, for intended changes only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "golden_runner.h"

namespace {

// One line of the table below, filled by position, so the order of the fields matters. The first
// four are given in every row; the rest have defaults that stand for the plain case: the usual
// input, captured output and the base environment. A row that needs a late field must spell out
// the ones before it, as the joined-streams rows do with nullptr, nullptr, {}, nullptr, true.
struct Row {
  const char* program;
  // Names the expected files on disk and, through case_name, the test itself, so renaming a case
  // means renaming its files too.
  const char* name;
  std::vector<std::string> arguments;
  // Compared with Outcome::status, so a program killed by a signal shows up as 128 plus the signal
  // number and cannot pass for an ordinary failure with status 1.
  int status;
  // The read_error rows pass a directory here: opening it for reading succeeds, but reading from
  // it fails, which gives the program a read error rather than an empty input.
  const char* stdin_path = nullptr;  // instead of <case>.in
  // With a sink nothing is captured, so the case's .out file has to be empty. /dev/full accepts
  // the open and fails the writes for lack of space, which is how the output_lost rows lose their
  // output.
  const char* stdout_sink = nullptr;
  std::vector<std::string> environment = {};  // replaces the base setting of the same name
  // Such a row never rewrites the expected files. It stays a comparison even under GOLDEN_UPDATE,
  // so it still proves that the other settings give the same bytes.
  const char* files = nullptr;                // another case's files, for the same bytes under other settings
  // The error file then stays empty, and so must the case's .err.
  bool streams_joined = false;                // both streams into one file, as 2>&1; all of it is in .out
};

// A zone with daylight saving, as a POSIX rule that needs no zone files, so
// that any use of the host's time zone shows.
const std::vector<std::string> base_environment = {"TZ=EST5EDT,M3.2.0,M11.1.0", "LC_ALL=de_DE.UTF-8"};

const std::vector<Row> rows = {
    {"logtrack", "no_argument", {}, 1},
    {"logtrack", "missing_file", {"no_such_file.nyp"}, 1},
    {"logtrack", "directory_argument", {"folder.log"}, 1},
    {"logtrack", "worked_example", {"example.log"}, 0},
    {"logtrack", "read_only_file", {"read_only.log"}, 0},
    {"logtrack", "latitude_and_longitude_windows", {"windows.nyp"}, 0},
    {"logtrack", "speed_limit", {"speed.log"}, 0},
    {"logtrack", "segment_gaps_and_time_order", {"gaps.log"}, 0},
    {"logtrack", "time_floor_1980", {"floor.log"}, 0},
    {"logtrack", "signed_time_difference", {"high_times.log"}, 0},
    {"logtrack", "first_failing_test_reports", {"first_failure.log"}, 0},
    {"logtrack", "blocks_start_afresh", {"two_blocks.nyp"}, 0},
    {"logtrack", "directory_walk", {"walk.nyp"}, 0},
    {"logtrack", "first_entry_ends_directory", {"empty.nyp"}, 0},
    {"logtrack", "signature_missing", {"signature.nyp"}, 1},
    {"logtrack", "nyp_shorter_than_trailer", {"short.nyp"}, 1},
    {"logtrack", "nyp_of_exactly_44_zero_bytes", {"exact44.nyp"}, 1},
    {"logtrack", "drivelog_of_exactly_44_zero_bytes", {"exact44.log"}, 1},
    {"logtrack", "empty_drivelog", {"empty.log"}, 1},
    {"logtrack", "directory_offset_negative", {"negative_directory.nyp"}, 1},
    {"logtrack", "block_offset_negative", {"negative_block.nyp"}, 1},
    {"logtrack", "directory_runs_off_the_end", {"off_the_end.nyp"}, 1},
    {"logtrack", "count_exceeds_records", {"count_exceeds.log"}, 1},
    {"logtrack", "texts_longer_than_127", {"long_texts.nyp"}, 0},
    {"logtrack", "text_length_beyond_file", {"huge_text.log"}, 1},
    {"logtrack", "record_count_2_32_minus_1", {"huge_count.log"}, 1},
    {"logtrack", "second_text_length_beyond_file", {"huge_second_text.log"}, 1},
    {"logtrack", "fifo_as_nyp", {"fifo.nyp"}, 1},
    {"logtrack", "fifo_as_drivelog", {"fifo.log"}, 1},
    {"logtrack", "header_text_lengths", {"text_lengths.log"}, 0},
    {"logtrack", "nyp_folder_holds_drivelog", {"trip.nyp/drive.log"}, 0},
    {"logtrack", "nyp_in_middle_of_name", {"Trip.Nyp.bak"}, 0},
    {"logtrack", "dev_null_as_drivelog", {"/dev/null"}, 1},
    {"logtrack", "dev_null_as_nyp", {"null.nyp"}, 1},
    {"logtrack", "output_lost", {"example.log"}, 1, nullptr, "/dev/full"},
    {"logtrack", "streams_joined_keep_their_order", {"interleaved.nyp"}, 0, nullptr, nullptr, {}, nullptr, true},
    // Lone wild records, which only gpxtrack drops: logtrack writes what its record tests pass.
    {"logtrack", "wild_record_in_2048_left_to_the_record_tests", {"wild_2048.log"}, 0},
    {"logtrack", "short_place_spike_left_to_the_record_tests", {"place_spikes.log"}, 0},

    {"gpxtrack", "no_argument", {}, 1},
    {"gpxtrack", "missing_file", {"no_such_file.nyp"}, 1},
    {"gpxtrack", "worked_example", {"example.log"}, 0},
    {"gpxtrack", "blocks_become_tracks", {"two_blocks.nyp"}, 0},
    {"gpxtrack", "segments_where_logtrack_flags_them", {"gaps.log"}, 0},
    {"gpxtrack", "block_without_points_gives_no_track", {"walk.nyp"}, 0},
    {"gpxtrack", "no_blocks_at_all", {"empty.nyp"}, 0},
    {"gpxtrack", "signature_missing_writes_no_document", {"signature.nyp"}, 1},
    {"gpxtrack", "fatal_error_closes_the_document", {"count_exceeds.log"}, 1},
    {"gpxtrack", "block_texts_as_utf8", {"block_texts.nyp"}, 0},
    {"gpxtrack", "block_texts_at_the_edges_of_cp932", {"cp932_edges.nyp"}, 0},
    {"gpxtrack", "output_lost", {"example.log"}, 1, nullptr, "/dev/full"},
    {"gpxtrack", "streams_joined_keep_their_order", {"interleaved.nyp"}, 0, nullptr, nullptr, {}, nullptr, true},
    {"gpxtrack", "text_tokyo_dms_at_nine_hours", {"--time-zone=+09:00", GOLDEN_DIR "/gpxtrack/kyoto.txt"}, 0},
    {"gpxtrack", "text_tokyo_dms_as_utc", {GOLDEN_DIR "/gpxtrack/kyoto.txt"}, 0},
    {"gpxtrack", "text_wgs84_mode_d", {"-"}, 0},
    {"gpxtrack", "text_own_datum_mode_dm", {"--time-zone", "-05:30", GOLDEN_DIR "/gpxtrack/own_datum_mode_dm.txt"}, 0},
    {"gpxtrack", "datum_without_parameters", {"-"}, 1},
    {"gpxtrack", "datum_line_longer_than_95", {"-"}, 0},
    {"gpxtrack", "datum_name_with_control_characters", {"-"}, 1},
    {"gpxtrack", "datum_with_absurd_parameters", {"-"}, 1},
    {"gpxtrack", "mode_changes_midway", {"-"}, 0},
    {"gpxtrack", "damaged_lines_cost_only_themselves", {"-"}, 0},
    {"gpxtrack", "waypoint_plus_by_its_fields", {"-"}, 0},
    {"gpxtrack", "unknown_mode", {"-"}, 1},
    {"gpxtrack", "no_track_points", {"-"}, 1},
    {"gpxtrack", "time_beyond_9999", {"-"}, 0},
    {"gpxtrack", "skipped_lines_keep_their_segment_breaks", {"-"}, 0},
    {"gpxtrack", "drive_log_on_standard_input", {"-"}, 1},
    {"gpxtrack", "zone_beyond_24_hours", {"--time-zone=+24:01", "example.log"}, 1},
    {"gpxtrack", "zone_malformed", {"--time-zone=9", "example.log"}, 1},
    {"gpxtrack", "zone_without_value", {"--time-zone"}, 1},
    {"gpxtrack", "zone_with_drive_log", {"--time-zone=+09:00", "example.log"}, 1},
    {"gpxtrack", "unknown_option", {"--fast", "example.log"}, 1},
    {"gpxtrack", "second_file", {"example.log", "gaps.log"}, 1},
    {"gpxtrack", "file_named_like_an_option", {"--", "-h.log"}, 0},
    {"gpxtrack", "second_file_after_double_dash", {"--", "example.log", "--version"}, 1},
    {"gpxtrack", "pcx5_tokyo_dms_at_nine_hours", {GOLDEN_DIR "/gpxtrack/kyoto.pcx"}, 0},
    {"gpxtrack", "pcx5_from_logtrack_at_eighteen_hours", {"--time-zone=+18:00", GOLDEN_DIR "/gpxtrack/kyoto.pcx"}, 0},
    {"gpxtrack", "pcx5_wgs84_two_tracks", {"-"}, 0},
    {"gpxtrack", "pcx5_own_datum_dm", {"--time-zone=+00:00", "-"}, 0},
    {"gpxtrack", "pcx5_utm_refused", {"-"}, 1},
    {"gpxtrack", "pcx5_point_before_coordinate_system", {"-"}, 1},
    {"gpxtrack", "pcx5_point_before_datum", {"-"}, 1},
    {"gpxtrack", "pcx5_datum_changes_midway", {"-"}, 0},
    {"gpxtrack", "pcx5_as_other_writers_write_it", {"-"}, 0},
    {"gpxtrack", "pcx5_damaged_records_cost_only_themselves", {"-"}, 0},
    // A zone set inside a track, damaged records behind a track's first point and a track of them alone,
    // and a record of 48 bytes behind its letter, whose last word ends its last 16-byte scan.
    {"gpxtrack", "pcx5_zone_and_damage_within_tracks", {"-"}, 0},
    // GPX's longitudes lie in [-180, 180).
    {"gpxtrack", "longitude_180_written_as_minus_180", {"-"}, 0},
    {"gpxtrack", "waypoints_then_track_points", {GOLDEN_DIR "/gpxtrack/waypoints_then_track_points.txt"}, 0},
    // Out of GPX's order: a named file is read once for each part, standard input once with a warning.
    {"gpxtrack", "waypoint_behind_track_points", {GOLDEN_DIR "/gpxtrack/waypoint_behind_track_points.txt"}, 0},
    {"gpxtrack",
     "waypoint_behind_track_points_on_standard_input",
     {"-"},
     0,
     GOLDEN_DIR "/gpxtrack/waypoint_behind_track_points.txt"},
    {"gpxtrack", "pcx5_waypoints_and_routes", {GOLDEN_DIR "/gpxtrack/pcx5_waypoints_and_routes.pcx"}, 0},
    {"gpxtrack", "pcx5_routes_behind_tracks", {GOLDEN_DIR "/gpxtrack/pcx5_routes_behind_tracks.pcx"}, 0},
    {"gpxtrack",
     "pcx5_routes_behind_tracks_on_standard_input",
     {"-"},
     0,
     GOLDEN_DIR "/gpxtrack/pcx5_routes_behind_tracks.pcx"},
    {"gpxtrack", "gps_utility_variant", {GOLDEN_DIR "/gpxtrack/gps_utility_variant.pcx"}, 0},
    // The user's zone over the file's own setting.
    {"gpxtrack", "gps_utility_zone_given", {"--time-zone=+09:00", GOLDEN_DIR "/gpxtrack/gps_utility_variant.pcx"}, 0},
    // The other formats: the same reading, another document.
    {"gpxtrack", "kml_worked_example", {"--format=kml", "example.log"}, 0},
    {"gpxtrack", "geojson_worked_example", {"--format=geojson", "example.log"}, 0},
    {"gpxtrack", "csv_worked_example", {"--format=csv", "example.log"}, 0},
    // Segments of one point and of several: KML's Point and LineString, GeoJSON's point written twice.
    {"gpxtrack", "kml_segments", {"--format=kml", "gaps.log"}, 0},
    {"gpxtrack", "geojson_segments", {"--format", "geojson", "gaps.log"}, 0},
    {"gpxtrack", "csv_segments", {"--format=csv", "gaps.log"}, 0},
    // Japanese names, XML's metacharacters and bytes that are no text.
    {"gpxtrack", "kml_block_texts", {"--format=kml", "block_texts.nyp"}, 0},
    {"gpxtrack", "geojson_block_texts", {"--format=geojson", "block_texts.nyp"}, 0},
    {"gpxtrack", "csv_block_texts", {"--format=csv", "block_texts.nyp"}, 0},
    // A comma, quotes and a backslash: CSV quotes the name, JSON escapes it.
    {"gpxtrack", "kml_quoted_names", {"--format=kml", "quoted_names.nyp"}, 0},
    {"gpxtrack", "geojson_quoted_names", {"--format=geojson", "quoted_names.nyp"}, 0},
    {"gpxtrack", "csv_quoted_names", {"--format=csv", "quoted_names.nyp"}, 0},
    // A block without points gives no track, in any format.
    {"gpxtrack", "kml_empty_track", {"--format=kml", "walk.nyp"}, 0},
    {"gpxtrack", "geojson_empty_track", {"--format=geojson", "walk.nyp"}, 0},
    {"gpxtrack", "csv_empty_track", {"--format=csv", "walk.nyp"}, 0},
    // A fatal error closes the document, whatever its format.
    {"gpxtrack", "kml_fatal_error_closes_the_document", {"--format=kml", "count_exceeds.log"}, 1},
    {"gpxtrack", "geojson_fatal_error_closes_the_document", {"--format=geojson", "count_exceeds.log"}, 1},
    // Waypoints and routes: Point placemarks and route folders, Point and LineString features; CSV has no rows for
    // them.
    {"gpxtrack", "kml_waypoints_and_routes", {"--format=kml", GOLDEN_DIR "/gpxtrack/pcx5_waypoints_and_routes.pcx"}, 0},
    {"gpxtrack",
     "geojson_waypoints_and_routes",
     {"--format=geojson", GOLDEN_DIR "/gpxtrack/pcx5_waypoints_and_routes.pcx"},
     0},
    {"gpxtrack", "csv_waypoints_and_routes", {"--format=csv", GOLDEN_DIR "/gpxtrack/pcx5_waypoints_and_routes.pcx"}, 0},
    // Fractions of seconds in UTC and in Japan Standard Time, damaged lines' warnings as in GPX.
    {"gpxtrack", "csv_fractions_and_damaged_lines", {"--format=csv", "-"}, 0},
    {"gpxtrack", "kml_fractions_and_damaged_lines", {"--format=kml", "-"}, 0},
    // The trip summary: a header, a row for each track of every file; a failing file costs only its rows.
    {"gpxtrack", "summary_of_several_files", {"--summary", "example.log", "two_blocks.nyp", "gaps.log", "walk.nyp"}, 0},
    {"gpxtrack", "summary_of_a_file_without_points", {"--summary", "empty.nyp"}, 0},
    {"gpxtrack",
     "summary_of_text_in_a_zone",
     {"--summary", "--time-zone=+09:00", GOLDEN_DIR "/gpxtrack/kyoto.txt", GOLDEN_DIR "/gpxtrack/kyoto.pcx",
      "example.log"},
     0},
    {"gpxtrack", "summary_of_japanese_and_quoted_names", {"--summary", "block_texts.nyp", "quoted_names.nyp"}, 0},
    {"gpxtrack",
     "summary_goes_on_past_a_failing_file",
     {"--summary", "count_exceeds.log", "no_such_file.nyp", "example.log"},
     1},
    {"gpxtrack", "format_unknown", {"--format=shp", "example.log"}, 1},
    {"gpxtrack", "format_without_value", {"example.log", "--format"}, 1},
    {"gpxtrack", "help", {"--help"}, 0},
    {"gpxtrack", "version", {"--version"}, 0},
    {"gpxtrack",
     "proj_database_missing",
     {"example.log"},
     0,
     nullptr,
     nullptr,
     {"PROJ_DATA=/nonexistent", "PROJ_LIB=/nonexistent"}},
    {"gpxtrack", "pcx5_texts_in_other_character_sets", {"-"}, 0},
    {"gpxtrack", "text_texts_in_other_character_sets", {"-"}, 0},
    {"gpxtrack", "gps_utility_datum_record_wgs84", {GOLDEN_DIR "/gpxtrack/gps_utility_datum_record_wgs84.pcx"}, 0},
    {"gpxtrack", "gps_utility_datum_record_tokyo", {"-"}, 0},
    {"gpxtrack", "gps_utility_datum_record_own_numbers", {"-"}, 0},
    {"gpxtrack", "pcx5_track_name_behind_its_header", {"-"}, 0},
    {"gpxtrack", "pcx5_tracks_of_skipped_records_only", {"-"}, 0},
    // A record short of its fields says so, also behind one whose date or time does not exist: the same
    // words for a track's first records, read in the loop, as for those read beside it.
    {"gpxtrack", "pcx5_each_record_its_own_reason", {"-"}, 0},
    // A lone wild record is dropped with a warning in every document; a real jump is kept and starts a segment.
    {"gpxtrack", "wild_record_in_2048_dropped", {"wild_2048.log"}, 0},
    {"gpxtrack", "summary_without_the_wild_record", {"--summary", "wild_2048.log"}, 0},
    {"gpxtrack", "place_spikes_dropped_but_a_last_record", {"place_spikes.log"}, 0},
    {"gpxtrack", "geojson_place_spikes_dropped", {"--format=geojson", "place_spikes.log"}, 0},
    {"gpxtrack", "real_jumps_start_segments", {"real_jumps.log"}, 0},
    {"gpxtrack", "record_looked_past_at_the_cut_is_written", {"spike_before_the_cut.log"}, 1},
    // Names that start as a spreadsheet's formulas do (=, +, -, @) are marked as text; those characters
    // elsewhere in a name, and negative numbers, are written as they are.
    {"gpxtrack", "csv_names_that_start_like_formulas", {"--format=csv", GOLDEN_DIR "/gpxtrack/@formula_names.pcx"}, 0},
    {"gpxtrack",
     "summary_of_names_that_start_like_formulas",
     {"--summary", GOLDEN_DIR "/gpxtrack/=1+2.txt", GOLDEN_DIR "/gpxtrack/@formula_names.pcx", "formula_names.nyp"},
     0},
    // Times that run back: the trip from its earliest time to its latest, driving time over the steps forward
    // (never more than the duration), no speed of a step back, a warning for each such track; the other formats
    // write the times as they are and give no warning.
    {"gpxtrack",
     "summary_of_times_that_run_back",
     {"--summary", GOLDEN_DIR "/gpxtrack/time_back_mid_segment.txt",
      GOLDEN_DIR "/gpxtrack/time_back_across_segments.txt", GOLDEN_DIR "/gpxtrack/track_in_reverse_order.txt",
      GOLDEN_DIR "/gpxtrack/time_back.pcx"},
     0},
    {"gpxtrack", "csv_of_times_that_run_back", {"--format=csv", GOLDEN_DIR "/gpxtrack/time_back.pcx"}, 0},
    // KML as its readers read it: styles under the Document, a gx:Track with every point's time beside each line,
    // segments named after their track, one dimensionality per geometry (a track whose points do not all have a
    // height is written in two dimensions); a line across the antimeridian with uneven time steps and a segment of
    // one point.
    {"gpxtrack", "kml_partial_altitudes", {"--format=kml", GOLDEN_DIR "/gpxtrack/partial_altitudes.pcx"}, 0},
    {"gpxtrack", "kml_antimeridian_and_uneven_steps", {"--format=kml", GOLDEN_DIR "/gpxtrack/antimeridian.txt"}, 0},
    // GeoJSON as RFC 7946 asks: a segment of one point a Point feature of its own, a line cut where it crosses the
    // antimeridian (its times with it), one dimensionality per geometry.
    {"gpxtrack", "geojson_partial_altitudes", {"--format=geojson", GOLDEN_DIR "/gpxtrack/partial_altitudes.pcx"}, 0},
    {"gpxtrack",
     "geojson_antimeridian_and_uneven_steps",
     {"--format=geojson", GOLDEN_DIR "/gpxtrack/antimeridian.txt"},
     0},
    // The stops: a row for each, one finder across the files of a run (the night between two daily logs one
    // stop), its length and radius as given, a failing file costing only its own rows, times that run back told of
    // as the trip summary tells of them; lengths and radii out of range refused.
    {"gpxtrack", "stops_of_two_daily_logs", {"--stops", "stops/2004-08-10.nyp", "stops/2004-08-11.nyp"}, 0},
    {"gpxtrack",
     "stops_of_a_shorter_length_and_radius",
     {"--stops", "--stop-minutes=2", "--stop-metres", "50", "stops/2004-08-10.nyp", "stops/2004-08-11.nyp"},
     0},
    {"gpxtrack",
     "stops_go_on_past_a_failing_file",
     {"--stops", "count_exceeds.log", "no_such_file.nyp", "stops/2004-08-10.nyp"},
     1},
    {"gpxtrack",
     "stops_of_times_that_run_back",
     {"--stops", GOLDEN_DIR "/gpxtrack/time_back_mid_segment.txt", GOLDEN_DIR "/gpxtrack/time_back.pcx"},
     0},
    {"gpxtrack", "stop_minutes_out_of_range", {"--stops", "--stop-minutes=0", "example.log"}, 1},
    {"gpxtrack", "stop_minutes_not_whole", {"--stops", "--stop-minutes=2.5", "example.log"}, 1},
    {"gpxtrack", "stop_metres_out_of_range", {"--stops", "--stop-metres", "1001", "example.log"}, 1},
    {"gpxtrack", "stop_metres_without_value", {"--stops", "example.log", "--stop-metres"}, 1},
    {"gpxtrack", "stop_settings_with_a_document", {"--stop-minutes=10", "example.log"}, 1},
    // The trip table leaves the steps inside each track's stops out of its distance and driving time, and gives
    // its moving and stopped times; the rules as for the stops.
    {"gpxtrack", "summary_of_drives_with_stops", {"--summary", "stops/2004-08-10.nyp", "stops/2004-08-11.nyp"}, 0},
    {"gpxtrack",
     "summary_with_a_shorter_stop_length",
     {"--summary", "--stop-minutes=2", "stops/2004-08-10.nyp", "stops/2004-08-11.nyp"},
     0},
    // A drive log's stops as waypoints before its tracks, named by their times in JST; in KML as well; refused for
    // the tables.
    {"gpxtrack", "stop_waypoints", {"--stop-waypoints", "stops/2004-08-10.nyp"}, 0},
    {"gpxtrack",
     "stop_waypoints_in_kml",
     {"--format=kml", "--stop-waypoints", "--stop-minutes=2", "stops/2004-08-10.nyp"},
     0},
    {"gpxtrack", "stop_waypoints_with_a_table_refused", {"--stops", "--stop-waypoints", "example.log"}, 1},
    // The trip table added up by day and by month of JST: a trip on the day of its start, a stop on the day of
    // its arrival (here after midnight, the day of no trip); a file of a waypoint without a time adds nothing; the
    // option refused without --summary and with a period it does not know.
    {"gpxtrack",
     "totals_by_day_across_midnight",
     {"--summary", "--totals=day", GOLDEN_DIR "/gpxtrack/across_midnight_jst.txt",
      GOLDEN_DIR "/gpxtrack/waypoint_without_time.txt"},
     0},
    {"gpxtrack",
     "totals_by_month_across_midnight",
     {"--summary", "--totals", "month", GOLDEN_DIR "/gpxtrack/across_midnight_jst.txt",
      GOLDEN_DIR "/gpxtrack/waypoint_without_time.txt"},
     0},
    {"gpxtrack",
     "totals_of_drives_with_stops",
     {"--summary", "--totals=day", "stops/2004-08-10.nyp", "stops/2004-08-11.nyp"},
     0},
    {"gpxtrack", "totals_without_summary_refused", {"--totals=day", "example.log"}, 1},
    {"gpxtrack", "totals_of_unknown_period_refused", {"--summary", "--totals=week", "example.log"}, 1},
    {"gpxtrack", "totals_without_a_period", {"--summary", "example.log", "--totals"}, 1},
    // A stop spans two files only where the second goes on from the first: forward in time, within the radius of
    // where the record stopped, and no failing file between them (the night between two daily logs stays one stop).
    {"gpxtrack",
     "stops_break_at_a_failing_file_between_daily_logs",
     {"--stops", "stops/2004-08-10.nyp", "no_such_file.nyp", "stops/2004-08-11.nyp"},
     1},
    {"gpxtrack",
     "stops_of_daily_logs_out_of_time_order",
     {"--stops", "stops/2004-08-11.nyp", "stops/2004-08-10.nyp"},
     0},
    {"gpxtrack", "stops_break_between_files_apart_in_place", {"--stops", "example.log", "stops/2004-08-10.nyp"}, 0},
    // A text file's stops as waypoints too, found by a reading of the file before its document's (refused where
    // the file can be read only once); a PCX5 track without segment marks measured as if broken at its pause.
    {"gpxtrack",
     "stop_waypoints_of_track_text",
     {"--stop-waypoints", GOLDEN_DIR "/gpxtrack/across_midnight_jst.txt"},
     0},
    {"gpxtrack",
     "stop_waypoints_of_pcx5_in_kml",
     {"--format=kml", "--stop-waypoints", GOLDEN_DIR "/gpxtrack/pause_in_one_track.pcx"},
     0},
    {"gpxtrack", "stop_waypoints_from_standard_input_refused", {"--stop-waypoints", "-"}, 1},
    {"gpxtrack",
     "summary_of_pcx5_with_a_pause_in_one_track",
     {"--summary", GOLDEN_DIR "/gpxtrack/pause_in_one_track.pcx", GOLDEN_DIR "/gpxtrack/across_midnight_jst.txt"},
     0},
    // More points than a batch holds: the steps measured on the pipeline's threads add up as on one.
    {"gpxtrack", "summary_of_drives_of_several_batches", {"--summary", "several_batches.nyp"}, 0},

    {"unitlist", "dms_track_from_logtrack", {}, 0},
    {"unitlist", "mode_d_with_lf_line_ends", {}, 0},
    {"unitlist", "mode_dm", {"arguments", "are", "ignored"}, 0},
    {"unitlist", "datum_wgs84_rejected", {}, 1},
    {"unitlist", "datum_name_shorter_than_key", {}, 1},
    {"unitlist", "datum_lower_case_rejected", {}, 1},
    {"unitlist", "empty_input", {}, 1},
    {"unitlist", "no_datum_line", {}, 1},
    {"unitlist", "datum_then_no_track_point", {}, 1},
    {"unitlist", "first_mode_unknown", {}, 1},
    {"unitlist", "later_mode_mismatch", {}, 1},
    {"unitlist", "mode_d_reads_later_dms_line_at_d_columns", {}, 0},
    {"unitlist", "first_mode_deg_is_d", {}, 0},
    {"unitlist", "reader_prefixes_and_skipped_lines", {}, 0},
    {"unitlist", "exactly_750_points", {}, 0},
    {"unitlist", "limit_then_empty_line", {}, 2},
    {"unitlist", "limit_then_unexamined_bad_line", {}, 2},
    {"unitlist", "whole_minute_guard", {}, 0},
    {"unitlist", "line_longer_than_95", {}, 0},
    {"unitlist", "short_lines_read_as_empty", {}, 0},
    {"unitlist", "ctrl_z_ends_input", {}, 0},
    {"unitlist", "last_line_without_line_feed", {}, 0},
    {"unitlist", "numbers_decimal_only", {}, 0},
    {"unitlist", "output_lost", {}, 1, nullptr, "/dev/full"},
    {"unitlist", "read_error", {}, 1, GOLDEN_DIR},

    {"pcxtrack", "empty_input", {}, 1},
    {"pcxtrack", "datum_tokyo_mean", {}, 0},
    {"pcxtrack", "datum_tokyo", {}, 0},
    {"pcxtrack", "datum_wgs84", {}, 0},
    {"pcxtrack", "datum_wgs84_with_blank", {}, 0},
    {"pcxtrack", "datum_wgs84_lower_case", {}, 1},
    {"pcxtrack", "datum_tokyo_lower_case", {}, 1},
    {"pcxtrack", "datum_name_shorter_than_key", {}, 1},
    {"pcxtrack", "datum_other", {}, 1},
    {"pcxtrack", "datum_then_no_track_point", {}, 1},
    {"pcxtrack", "first_mode_unknown", {}, 1},
    {"pcxtrack", "mode_d", {"ignored"}, 0},
    {"pcxtrack", "mode_dm", {}, 0},
    {"pcxtrack", "mode_dms", {}, 0},
    {"pcxtrack", "time_stamps", {}, 0},
    {"pcxtrack", "int_range_fields", {}, 0},
    {"pcxtrack", "host_time_zone_plays_no_part", {}, 0},
    {"pcxtrack", "host_time_zone_utc", {}, 0, nullptr, nullptr, {"TZ=UTC"}, "host_time_zone_plays_no_part"},
    {"pcxtrack", "host_time_zone_tokyo", {}, 0, nullptr, nullptr, {"TZ=Asia/Tokyo"}, "host_time_zone_plays_no_part"},
    {"pcxtrack",
     "host_time_zone_new_york",
     {},
     0,
     nullptr,
     nullptr,
     {"TZ=America/New_York"},
     "host_time_zone_plays_no_part"},
    {"pcxtrack", "later_mode_mismatch", {}, 1},
    {"pcxtrack", "skipped_lines_write_nothing", {}, 0},
    {"pcxtrack", "output_lost", {}, 1, nullptr, "/dev/full"},
    {"pcxtrack", "read_error", {}, 1, GOLDEN_DIR},

    {"dmslist", "worked_example", {}, 0},
    {"dmslist", "dms_text_table", {}, 0},
    {"dmslist", "time_stamps", {}, 0},
    {"dmslist", "host_time_zone_plays_no_part", {}, 0},
    {"dmslist", "empty_input", {}, 1},
    {"dmslist", "datum_wgs84", {}, 1},
    {"dmslist", "datum_tokyo_without_mean", {}, 1},
    {"dmslist", "datum_tokyo_mean_without_more_fields", {}, 0},
    {"dmslist", "only_first_datum_line_counts", {}, 1},
    {"dmslist", "datum_then_no_track_point", {}, 1},
    {"dmslist", "points_before_datum_skipped", {}, 0},
    {"dmslist", "first_point_in_d", {}, 1},
    {"dmslist", "first_point_in_dm", {}, 1},
    {"dmslist", "dm_line_after_listed_dms_lines", {}, 1},
    {"dmslist", "empty_line_after_first_point", {}, 1},
    {"dmslist", "trailing_empty_line", {}, 1},
    {"dmslist", "line_of_commas_only", {}, 1},
    {"dmslist", "point_ends_after_minutes", {}, 1},
    {"dmslist", "point_ends_after_seconds", {}, 0},
    {"dmslist", "empty_field_behind_tp", {}, 0},
    {"dmslist", "skipped_lines_between_points", {}, 0},
    {"dmslist", "values_beyond_three_digits", {}, 0},
    {"dmslist", "carry_keeps_sign_and_digits", {}, 0},
    {"dmslist", "line_longer_than_95", {}, 0},
    {"dmslist", "host_time_zone_tokyo", {}, 0, nullptr, nullptr, {"TZ=Asia/Tokyo"}, "host_time_zone_plays_no_part"},
    {"dmslist", "output_lost", {}, 1, nullptr, "/dev/full"},
    {"dmslist", "read_error", {}, 1, GOLDEN_DIR},
};

// The paths are compile-time definitions from the build. gpxtrack's is optional: without
// GPXTRACK_PATH the map has no entry for it, and the test takes a missing entry as the sign to
// skip the row.
std::map<std::string, std::string> program_paths() {
  return {
      {"logtrack", LOGTRACK_PATH}, {"unitlist", UNITLIST_PATH}, {"pcxtrack", PCXTRACK_PATH}, {"dmslist", DMSLIST_PATH},
#ifdef GPXTRACK_PATH
      {"gpxtrack", GPXTRACK_PATH},
#endif
  };
}

// Builds the path of an expected or input file; the extension carries its own dot. For the
// pcxtrack row host_time_zone_utc, whose files field is set, ".out" gives
// pcxtrack/host_time_zone_plays_no_part.out under GOLDEN_DIR, not a file of the row's own name.
std::string case_file(const Row& row, const char* extension) {
  // Starting from a std::string makes the + signs join text, which two literals cannot do. The
  // parentheses are needed because + binds tighter than the conditional operator.
  return std::string(GOLDEN_DIR) + "/" + row.program + "/" + (row.files != nullptr ? row.files : row.name) + extension;
}

// Merges the base settings with the row's own, and the result is the child's whole environment.
// For a row with TZ=UTC the base TZ is dropped and LC_ALL kept, giving LC_ALL=de_DE.UTF-8 and then
// TZ=UTC. A row without settings gets the base unchanged.
std::vector<std::string> environment_of(const Row& row) {
  std::vector<std::string> environment;
  for (const std::string& base : base_environment) {
    // The equals sign stays part of the name, so "TZ=" matches another TZ setting but not a longer
    // name such as TZDIR. A base entry without an equals sign would break this: npos + 1 wraps to
    // 0, the name becomes empty, and any setting of the row would count as its replacement.
    const std::string name = base.substr(0, base.find('=') + 1);
    const bool replaced = std::any_of(row.environment.begin(), row.environment.end(),
                                      [&](const std::string& v) { return v.starts_with(name); });
    // Keeping the base entry as well would put two settings of one name into the environment, and
    // which one counts would depend on how the program looks it up.
    if (!replaced) environment.push_back(base);
  }
  // Names that the base does not have, such as PROJ_DATA, are simply added here.
  environment.insert(environment.end(), row.environment.begin(), row.environment.end());
  return environment;
}

// A failing case is named by its program and case, not printed as raw bytes.
void PrintTo(const Row& row, std::ostream* out) { *out << row.program << '/' << row.name; }

// Holds no state of its own; it only ties a Row to the test as its parameter, so cases share
// nothing but the constant tables and the files on disk.
class Golden : public testing::TestWithParam<Row> {};

// Turns the row into an Invocation, runs it, and then either rewrites the expected files or
// compares status, standard output and standard error with them. The three checks are independent,
// so one run reports every way in which the case differs.
TEST_P(Golden, MatchesExpectedBytes) {
  const Row& row = GetParam();
  const std::map<std::string, std::string> paths = program_paths();
  // Must come before the lookup below, since at() throws for a program that is not in the map. A
  // skipped row is reported as skipped, not as passed.
  if (paths.count(row.program) == 0) GTEST_SKIP() << row.program << " is not built here";
  golden::Invocation invocation;
  invocation.program = paths.at(row.program);
  invocation.arguments = row.arguments;
  // The std::string makes this a comparison of text; two const char pointers would be compared by
  // address. A new program that takes its input from a named file has to be added here, or it
  // would run in GOLDEN_DIR and be given an .in file.
  const bool reads_file = std::string(row.program) == "logtrack" || std::string(row.program) == "gpxtrack";
  // Fixtures are named relative to this folder, so messages that repeat the argument show the same
  // short name on every machine and the expected bytes stay the same wherever the sources lie.
  invocation.working_directory = reads_file ? FIXTURE_DIR : GOLDEN_DIR;
  // The drive-log programs read a named file; "-" has gpxtrack read the case's input instead.
  const bool reads_standard_input =
      !reads_file || std::find(row.arguments.begin(), row.arguments.end(), "-") != row.arguments.end();
  // The row's own path wins, then the case's .in file, then /dev/null. So unitlist's read_error
  // gets the directory, gpxtrack's text_wgs84_mode_d with its "-" gets text_wgs84_mode_d.in, and
  // gpxtrack's worked_example, which names a file, gets /dev/null. The last choice keeps a program
  // from waiting on the terminal of whoever runs the tests.
  invocation.stdin_path = row.stdin_path != nullptr ? row.stdin_path
                          : reads_standard_input    ? case_file(row, ".in")
                                                    : "/dev/null";
  // Null has to become an empty string: a std::string cannot be made from a null pointer, and
  // empty is what tells golden::run to capture the output.
  invocation.stdout_path = row.stdout_sink != nullptr ? row.stdout_sink : "";
  // Nothing of the tester's own environment reaches the program, so the result cannot depend on
  // the local time zone or language settings.
  invocation.environment = environment_of(row);
  invocation.error_into_output = row.streams_joined;

  // Throws when no temporary file or child process can be had, which ends this case as a failure.
  // A program that cannot be started does not throw: it comes back as status 122, and the status
  // check catches it.
  const golden::Outcome outcome = golden::run(invocation);
  // Only the variable's presence counts, so GOLDEN_UPDATE=0 or an empty value also rewrites. Rows
  // that borrow files are left out, because several rows writing the same files would hide a
  // difference between them.
  if (std::getenv("GOLDEN_UPDATE") != nullptr && row.files == nullptr) {
    golden::write_file(case_file(row, ".out"), outcome.out);
    golden::write_file(case_file(row, ".err"), outcome.err);
    // The status is not rewritten, since it stands in the table and not in a file. A changed
    // status fails even an update run and has to be edited in the row by hand.
    EXPECT_EQ(outcome.status, row.status) << golden::shell_command(invocation);
    // Comparing now would only match the output with itself.
    return;
  }
  // A missing file throws instead of counting as empty, so a case that writes nothing to a stream
  // still needs an empty file for it.
  const std::string expected_out = golden::read_file(case_file(row, ".out"));
  const std::string expected_err = golden::read_file(case_file(row, ".err"));
  // An expectation rather than an assertion, so the comparisons below still run: when the status
  // is wrong, the text on standard error often tells why. The command appended can be pasted into
  // a shell to run the case alone.
  EXPECT_EQ(outcome.status, row.status) << "exit status\n  repeat: " << golden::shell_command(invocation);
  // The report is empty exactly when the bytes are equal, so it serves as both the result and the
  // message. Comparing the strings directly would have a failure print both outputs whole, with
  // their carriage returns unseen.
  const std::string out_difference = golden::describe_difference(expected_out, outcome.out);
  EXPECT_TRUE(out_difference.empty()) << "standard output: " << out_difference
                                      << "  repeat: " << golden::shell_command(invocation);
  // Checked even when standard output already differs. For a row with joined streams both sides
  // are empty here, because the messages went into the captured output.
  const std::string err_difference = golden::describe_difference(expected_err, outcome.err);
  EXPECT_TRUE(err_difference.empty()) << "standard error: " << err_difference
                                      << "  repeat: " << golden::shell_command(invocation);
}

// GoogleTest wants parameter names that are unique and made of letters and digits, so the
// underscores go and capitals mark the words instead. The row pcxtrack, mode_d becomes
// PcxtrackModeD, and datum_wgs84_with_blank of the same program becomes
// PcxtrackDatumWgs84WithBlank. Two names of one program that differ only in their underscores,
// with the same capitals left, would collide.
std::string case_name(const testing::TestParamInfo<Row>& info) {
  std::string name = info.param.program;
  // True from the start, so the case's first letter is raised as well and shows where the
  // program's name ends.
  bool upper = true;
  for (const char* c = info.param.name; *c != '\0'; ++c) {
    if (*c == '_') {
      upper = true;
      continue;
    }
    // toupper is defined only for values of unsigned char and EOF, so a plain char that may be
    // negative is cast first. Digits pass through unchanged and still use up the flag: after "_2"
    // the next letter stays as written.
    name += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
    upper = false;
  }
  // Relies on the program's name not being empty, which holds for the rows above.
  name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

// Makes one test of each row, named like Programs/Golden.MatchesExpectedBytes/PcxtrackModeD. Since
// the program comes first in the last part, the filter *Pcxtrack* picks out one program's cases.
INSTANTIATE_TEST_SUITE_P(Programs, Golden, testing::ValuesIn(rows), case_name);

}  // namespace
