#include "gpxtrack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <span>
#include <string_view>
#include <variant>

#include "available_cores.h"
#include "csv_document.h"
#include "datum_roads.h"
#include "descriptor_io.h"
#include "document_pipeline.h"
#include "drive_log.h"
#include "drive_log_file.h"
#include "geojson_document.h"
#include "gpx_document.h"
#include "kml_document.h"
#include "line_input.h"
#include "options.h"
#include "pcx5_gpx.h"
#include "pcx5_records.h"
#include "pieced_text.h"
#include "program_run.h"
#include "stop_waypoints.h"
#include "stops_document.h"
#include "summary_document.h"
#include "text_output.h"
#include "text_parts.h"
#include "text_reading.h"
#include "track_text.h"
#include "track_text_gpx.h"

namespace gpxtrack {

namespace {

constexpr std::string_view banner =
    "GPXTRACK - Navin'You NYP/DriveLog file to GPX 1.1 on WGS 84\n"
    "drivelog-tracks " DRIVELOG_TRACKS_VERSION "\n";
constexpr std::string_view usage_message =
    "\nUsage: gpxtrack [--time-zone=+HH:MM] [--format=FORMAT] [--stop-waypoints] FILE\n"
    "       gpxtrack --summary [--totals=day|month] [--time-zone=+HH:MM] FILE...\n"
    "       gpxtrack --stops [--stop-minutes=N] [--stop-metres=N] FILE...\n";
// The stop's ranges and defaults as the help and the messages give them.
static_assert(fewest_stop_minutes == 1 && most_stop_minutes == 1440 && fewest_stop_metres == 1 &&
              most_stop_metres == 1000);
static_assert(stops::default_length_seconds == 5 * seconds_per_minute && stops::default_radius_metres == 100);
// The column where the help's words on each option start.
constexpr std::size_t help_words_column = 22;
// --help, its lines on the formats from the table that --format reads.
constexpr void write_help(TextPiecer& text) {
  text << "Usage: gpxtrack [--time-zone=+HH:MM] [--format=FORMAT] [--stop-waypoints] FILE\n"
          "       gpxtrack --summary [--totals=day|month] [--time-zone=+HH:MM] FILE...\n"
          "       gpxtrack --stops [--stop-minutes=N] [--stop-metres=N] FILE...\n"
          "Writes GPX 1.1 on WGS 84 with UTC times to standard output.\n"
          "FILE is a drive log (NYP file or DriveLog block), track text or PCX5;\n"
          "- reads track text or PCX5 from standard input.\n"
          "  --time-zone=+HH:MM  the zone of a text file's times, -24:00 to +24:00\n"
          "                      (when not given: track text UTC, PCX5 +09:00;\n"
          "                      logtrack's track text is +09:00, logtrack | pcxtrack +18:00)\n"
          "  --format=FORMAT     the document written, the same positions and times in each:\n";
  put_format_descriptions(text, help_words_column);
  text << "  --summary FILE...   the trip table instead, as CSV: a row for each track of\n"
          "                      every file, with its times, duration, driving time,\n"
          "                      distance on the WGS 84 ellipsoid (stops left out),\n"
          "                      speeds, and moving and stopped times\n"
          "  --totals=day|month  with --summary: the trips added up by day or month (JST)\n"
          "                      instead, with their stops, a row for each\n"
          "  --stops FILE...     the stops instead, as CSV: a row for each place where the\n"
          "                      car stayed, the files taken as one drive in their order\n"
          "  --stop-waypoints    the file's stops as waypoints before its tracks,\n"
          "                      named as \"Stop 09:37\xE2\x80\x93"
          "10:12, 35 min\" (JST)\n"
          "  --stop-minutes=N    a stop's length, 1 to 1440 (default 5)\n"
          "  --stop-metres=N     a stop's radius, 1 to 1000 (default 100)\n"
          "  --help              this text\n"
          "  --version           the suite's version\n";
}
constexpr std::string_view help_text = pieced_text<write_help>;
constexpr std::string_view version_text = "gpxtrack (drivelog-tracks) " DRIVELOG_TRACKS_VERSION "\n";
constexpr std::string_view no_transformation_message =
    "\n*Error - can't set up the datum transformation (Tokyo to WGS 84, EPSG:15484).\n";
constexpr std::string_view drive_log_on_input_message =
    "\n*Error - a drive log can't be read from standard input: name its file.\n";
constexpr std::string_view zone_with_drive_log_message =
    "\n*Error - --time-zone is for track text and PCX5: a drive log's records carry UTC.\n";
constexpr std::string_view stop_waypoints_read_once_message =
    "\n*Error - --stop-waypoints needs a file that can be read twice: not standard input or a pipe.\n";
constexpr std::string_view totals_in_parts_message =
    "\n*Error - --totals adds up a whole run: a drive log's run in parts can't give them.\n";
constexpr std::string_view read_failure_message = "*Error - can't read input.\n";
constexpr std::string_view standard_input_name = "-";

static_assert(drive_log::text_capacity == track::longest_track_text, "a block text names a track whole");

// A run: its streams and datum roads, its command line, the part of a drive
// log it converts (the whole on the command line) and the writer of its
// document where a caller gives its own in the place of the format's (the
// page's map, with its state, used for every file of the run); none on the command line.
struct Run {
  track::Streams& streams;
  datum::DatumRoads& roads;
  Options options;
  DriveLogPart part;
  const documents::DocumentWriter* writer;
  documents::StopsState* stops = nullptr;              // the stops table's, which runs across the files
  documents::TripTotals* totals = nullptr;             // the trip table's totals, which run across the files
  documents::Workers workers = documents::no_workers;  // the threads of each file's document, by the run's cores
  const TextPartRun* text_part = nullptr;              // the part of a text file the run converts; none for the whole
};

// The document's writer for one file's document, with its state, made anew
// for each file: the format's, or the caller's own. On cache lines of its
// own, for the formatting stage writes the state while the reading loop
// runs on this thread.
class alignas(documents::cache_line_size) FormatWriter {
 public:
  explicit FormatWriter(const Run& run) {
    if (run.writer != nullptr) {
      writer_ = *run.writer;
      return;
    }
    switch (run.options.format) {
      case OutputFormat::kml:
        writer_ = documents::kml_writer(state_.emplace<documents::KmlState>());
        return;
      case OutputFormat::geojson:
        writer_ = documents::geojson_writer(state_.emplace<documents::GeoJsonState>());
        return;
      case OutputFormat::csv:
        writer_ = documents::csv_writer(state_.emplace<documents::CsvState>());
        return;
      case OutputFormat::summary:
        // Its stop finder's window is large: on the heap, not on a small stack (the page's).
        summary_.reset(new documents::SummaryState);
        summary_->finder.settings = run.options.stop_settings;
        summary_->totals = run.totals;
        writer_ = documents::summary_writer(*summary_);
        return;
      case OutputFormat::stops:
        writer_ = documents::stops_writer(*run.stops);
        return;
      case OutputFormat::gpx:
        break;
    }
    writer_ = documents::gpx_writer(state_.emplace<documents::GpxState>());
  }
  FormatWriter(const FormatWriter&) = delete;
  FormatWriter& operator=(const FormatWriter&) = delete;
  const documents::DocumentWriter& writer() const { return writer_; }

 private:
  std::variant<std::monostate, documents::GpxState, documents::KmlState, documents::GeoJsonState, documents::CsvState>
      state_;
  std::unique_ptr<documents::SummaryState> summary_;
  documents::DocumentWriter writer_{};
};

std::string_view base_name(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A drive log's run: its document and its file, whose two windows are 128 KiB.
// The points come in place, and the walk writes its summaries and warnings
// beside the pipeline, straight to the error stream.
struct DriveLogRun {
  documents::DocumentPipeline pipeline;
  std::string_view name;  // the file's base name, the document's
  DriveLogPart part;
  drive_log::InputFile file{};
  std::vector<StopWaypoint> stop_waypoints{};  // where asked for, written at the document's start
};

// The walk's steps, given the run.
documents::DocumentPipeline& pipeline_of(void* context) { return static_cast<DriveLogRun*>(context)->pipeline; }

void start_document(void* context) {
  auto& run = *static_cast<DriveLogRun*>(context);
  if (run.part.first) {
    run.pipeline.start_document(run.name);
    for (const StopWaypoint& waypoint : run.stop_waypoints) {
      run.pipeline.name_next_point(documents::PointRole::waypoint, waypoint.name(), {});
      run.pipeline.add_point(waypoint.latitude, waypoint.longitude, waypoint.arrival, false);
    }
  } else {
    run.pipeline.start_part(run.name);
  }
}

void start_block(void* context, const drive_log::BlockHeader& header) {
  pipeline_of(context).name_track(header.first_text, header.second_text);
}

void add_point(void* context, const drive_log::DriveRecord& record, const drive_log::Judgement& judgement) {
  pipeline_of(context).add_point(static_cast<double>(record.latitude) / drive_log::binary_units_per_degree,
                                 static_cast<double>(record.longitude) / drive_log::binary_units_per_degree,
                                 record.time, judgement.segment_start);
}

void end_block(void* context) { pipeline_of(context).end_track(); }

// What was converted stays a readable document: a part that fails ends it,
// for the parts behind it are not joined.
void end_document_on_failure(void* context) { pipeline_of(context).end_document(); }

void end_document(void* context) {
  auto& run = *static_cast<DriveLogRun*>(context);
  if (run.part.last) {
    run.pipeline.end_document();
  } else {
    run.pipeline.end_part();
  }
}

// The input's first bytes, read to tell its format; the descriptor reads on behind them.
struct FirstBytes {
  FirstBytes() = default;
  FirstBytes(const FirstBytes&) = delete;
  FirstBytes& operator=(const FirstBytes&) = delete;
  ~FirstBytes() { close(); }
  void close() {
    if (owned && fd >= 0) ::close(fd);
    fd = -1;
  }
  int fd = -1;
  bool owned = false;  // a named file's, not standard input's
  std::array<char, first_bytes_size> bytes{};
  std::size_t length = 0;
  std::string_view view() const { return {bytes.data(), length}; }
};

// Whether the bytes read so far tell the format: the first line, and the
// second where the first is empty (as in every PCX5 file pcxtrack writes).
bool tells_format(std::string_view bytes) {
  const std::size_t first_end = bytes.find('\n');
  if (first_end == std::string_view::npos) return false;
  const bool first_empty = first_end == 0 || (first_end == 1 && bytes[0] == '\r');
  return !first_empty || bytes.find('\n', first_end + 1) != std::string_view::npos;
}

// Reads as far as the format needs, from a pipe that delivers a line at a
// time or a descriptor handed over non-blocking alike.
void read_first_bytes_or_fail(FirstBytes& input, track::TextOutput& messages) {
  while (input.length < input.bytes.size() && !tells_format(input.view())) {
    const long got =
        track::read_when_ready(input.fd, input.bytes.data() + input.length, input.bytes.size() - input.length);
    if (got < 0) track::fail(messages, read_failure_message);
    if (got == 0) break;
    input.length += static_cast<std::size_t>(got);
  }
}

// A named file opened as the drive-log walk opens it: a FIFO without a writer
// cannot hang the open, and a directory gets the can't-open message.
void open_named_or_fail(FirstBytes& input, const char* path, track::TextOutput& messages) {
  input.fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat status {};
  if (input.fd >= 0 && (::fstat(input.fd, &status) != 0 || S_ISDIR(status.st_mode))) {
    ::close(input.fd);
    input.fd = -1;
  }
  if (input.fd < 0) {
    // The walk's own open gives its message.
    const std::unique_ptr<drive_log::InputFile> file(new drive_log::InputFile);
    drive_log::open_or_fail(*file, path, messages);
    track::fail(messages, read_failure_message);
  }
  input.owned = true;
  if (S_ISFIFO(status.st_mode)) {
    // A FIFO that no writer holds yet would read as empty: open it again,
    // waiting for its writer, as cat does.
    const int waited = ::open(path, O_RDONLY | O_CLOEXEC);
    if (waited >= 0) {
      ::close(input.fd);
      input.fd = waited;
    }
  }
  const int flags = ::fcntl(input.fd, F_GETFL);
  if (flags >= 0) ::fcntl(input.fd, F_SETFL, flags & ~O_NONBLOCK);
}

constexpr std::int64_t pcx5_default_zone_seconds = 9 * 3600;  // pcxtrack writes UTC track text's times 9 hours later

void convert_drive_log(const Run& run) {
  const Options& options = run.options;
  track::Streams& streams = run.streams;
  // The trip summary takes files of every format at once: the zone is for its text files alone.
  if (options.zone_given && !zone_applies(Format::drive_log) && !takes_several_files(options.format))
    track::fail(streams.err, zone_with_drive_log_message);
  datum::DatumShift tokyo_shift{};
  if (!run.roads.tokyo(tokyo_shift)) track::fail(streams.err, no_transformation_message);
  const FormatWriter writer(run);
  // A drive log's document takes its stages on the walk's thread, but where
  // its writer measures steps: their geodesics want threads of their own. Its
  // messages keep their places, for the document still goes out at each block's end.
  const documents::Workers workers = writer.writer().measures_steps ? run.workers : documents::no_workers;
  const std::unique_ptr<DriveLogRun> log(
      new DriveLogRun{{writer.writer(), streams.out, streams.err, tokyo_shift, documents::PointLines{}, workers,
                       documents::Messages::beside},
                      base_name(options.path),
                      run.part});
  log->pipeline.measure_with(run.roads.geodesic());
  if (options.stop_waypoints) log->stop_waypoints = find_stop_waypoints(options.path, options.stop_settings);
  drive_log::open_or_fail(log->file, options.path, streams.err);
  const drive_log::Sink sink{
      .context = log.get(),
      .data_start = start_document,
      .block_start = start_block,
      .point = add_point,
      .block_end = end_block,
      .before_failure = end_document_on_failure,
  };
  // A lone wild record would stretch the document's bounds and times to it: the documents drop it.
  drive_log::convert_file(log->file, options.path, sink, drive_log::WalkStreams{streams.err, streams.err},
                          run.part.blocks, drive_log::WildRecords::dropped);
  end_document(log.get());
}

void convert_text(const Run& run, FirstBytes& input, bool from_standard_input, Format format,
                  std::span<const StopWaypoint> stop_waypoints) {
  const Options& options = run.options;
  track::Streams& streams = run.streams;
  track::LineInput& lines = streams.in;
  lines.attach_fd_after(input.fd, input.view(), streams.err);
  // Lines whole: a Datum line of any length, every PCX5 record (its datum
  // record is 99 characters long), track point lines of any spacing.
  lines.set_line_cut(track::LineInput::longest_cut);
  std::string_view first_line;
  lines.next_line(first_line);
  if (format == Format::track_text && may_have_been_cut(first_line)) {
    track::fail(streams.err, too_long_message("Datum line", 1).view());
  }
  const std::int64_t zone_seconds = options.zone_given ? options.zone_seconds : default_zone_seconds(format);
  // A named file that can be read again from its start may be read once
  // for each part of GPX's order.
  struct stat status {};
  const bool rereadable = !from_standard_input && ::fstat(input.fd, &status) == 0 && S_ISREG(status.st_mode);
  Rereading rereading(rereadable ? options.path : nullptr);
  const FormatWriter writer(run);
  const TextConversion conversion{
      streams,      writer.writer(),    run.roads, from_standard_input ? standard_input_name : base_name(options.path),
      zone_seconds, options.zone_given, rereading, stop_waypoints,
      run.workers,  run.text_part};
  if (format == Format::track_text) {
    convert_track_text(conversion, first_line);
  } else {
    convert_pcx5(conversion, first_line);
  }
}

}  // namespace

std::string_view format_name(Format format) {
  switch (format) {
    case Format::drive_log:
      return "drive log";
    case Format::track_text:
      return "track text";
    case Format::pcx5:
      return "PCX5";
  }
  return "drive log";
}

bool zone_applies(Format format) { return format != Format::drive_log; }

std::int64_t default_zone_seconds(Format format) { return format == Format::pcx5 ? pcx5_default_zone_seconds : 0; }

Format format_of(std::string_view first_bytes) {
  if (first_bytes.starts_with(track::datum_prefix)) return Format::track_text;
  std::string_view line = first_bytes.substr(0, first_bytes.find('\n'));
  if (line.empty() || line == "\r") {
    first_bytes.remove_prefix(std::min(first_bytes.size(), line.size() + 1));
    line = first_bytes.substr(0, first_bytes.find('\n'));
  }
  return is_pcx5_record(line) ? Format::pcx5 : Format::drive_log;
}

namespace {

void convert_file(const Run& run);

void write_nowhere(void* /*context*/, std::string_view /*bytes*/) {}

// A text file's stops, found by reading it once beforehand as its
// conversion reads it, silently, into a writer that collects them; none
// where the reading fails (the conversion then says why).
std::vector<StopWaypoint> find_text_stop_waypoints(const Run& run) {
  const std::unique_ptr<track::Streams> quiet = track::make_streams();
  quiet->out.attach_sink(write_nowhere, nullptr);
  quiet->err.attach_sink(write_nowhere, nullptr);
  const std::unique_ptr<StopCollecting> collecting(new StopCollecting);
  collecting->finder.settings = run.options.stop_settings;
  const documents::DocumentWriter writer = stop_collecting_writer(*collecting);
  Run before{*quiet, run.roads, run.options, DriveLogPart{}, &writer};
  before.options.stop_waypoints = false;
  before.workers = run.workers;
  try {
    convert_file(before);
  } catch (const track::RunEnd&) {
    return {};
  }
  return collected_stops(*collecting);
}

// Whether the file can be read again from its start: a named regular file.
bool readable_twice(const FirstBytes& input, bool from_standard_input) {
  struct stat status {};
  return !from_standard_input && ::fstat(input.fd, &status) == 0 && S_ISREG(status.st_mode);
}

// One file's conversion, the one named by options.path.
void convert_file(const Run& run) {
  const Options& options = run.options;
  track::Streams& streams = run.streams;
  const bool from_standard_input = std::string_view(options.path) == standard_input_name;
  FirstBytes input;
  if (from_standard_input) {
    input.fd = STDIN_FILENO;
  } else {
    open_named_or_fail(input, options.path, streams.err);
  }
  read_first_bytes_or_fail(input, streams.err);
  const Format format = format_of(input.view());
  if (format != Format::drive_log) {
    // A text file's reading is its own: its stops come from a reading of their own before it.
    std::vector<StopWaypoint> stop_waypoints;
    // They lead the document: only its first part writes them.
    if (options.stop_waypoints && (run.text_part == nullptr || run.text_part->part.first)) {
      if (!readable_twice(input, from_standard_input)) track::fail(streams.err, stop_waypoints_read_once_message);
      stop_waypoints = find_text_stop_waypoints(run);
    }
    convert_text(run, input, from_standard_input, format, stop_waypoints);
  } else if (from_standard_input) {
    track::fail(streams.err, drive_log_on_input_message);
  } else {
    input.close();
    convert_drive_log(run);
  }
}

std::string_view table_header(const Options& options) {
  if (options.format == OutputFormat::stops) return documents::stops_header;
  return options.totals ? documents::totals_header(*options.totals) : documents::summary_header;
}

// The trip summary and the stops: the header once, then each file's rows.
// A file that fails says so and costs only its own rows; the run goes on to
// the next, and its status is the worst of theirs. The stop still open at
// the end goes out behind every file, and so do the totals.
int tabulate_files(Run& run) {
  const bool stops = run.options.format == OutputFormat::stops;
  // A part's totals would be some of a day's: the parts' tables joined would not add up.
  if (run.options.totals && !(run.part.first && run.part.last)) track::fail(run.streams.err, totals_in_parts_message);
  if (run.part.first) {
    run.streams.out.put_text(documents::csv_byte_order_mark);
    run.streams.out.put_line(table_header(run.options));
  }
  documents::TripTotals totals{};
  if (run.options.totals) {
    totals.period = *run.options.totals;
    run.totals = &totals;
  }
  std::unique_ptr<documents::StopsState> stops_state;
  if (stops) {
    stops_state.reset(new documents::StopsState);
    stops_state->finder.settings = run.options.stop_settings;
    run.stops = stops_state.get();
  }
  int status = 0;
  for (const char* path : run.options.paths) {
    run.options.path = path;
    try {
      convert_file(run);
    } catch (const track::RunEnd& end) {
      status = std::max(status, end.status);
      // What a failing file leaves out may have been anything: no stop spans it.
      if (stops) documents::finish_stops(*stops_state, run.streams.out);
    }
  }
  if (stops) documents::finish_stops(*stops_state, run.streams.out);
  if (run.totals != nullptr) documents::put_totals(totals, run.streams.out);
  run.stops = nullptr;
  run.totals = nullptr;
  return status;
}

}  // namespace

namespace {

int run_the_part(track::Streams& streams, datum::DatumRoads& roads, const DriveLogPart& part,
                 const documents::DocumentWriter* writer, int argc, char** argv,
                 const TextPartRun* text_part = nullptr) {
  if (part.first) streams.err.put_text(banner);
  Run run{streams, roads, Options{}, part, writer};
  run.workers = documents::workers_for_cores(track::available_cores());
  run.text_part = text_part;
  const Request request = read_options_or_fail(argc, argv, run.options, streams.err);
  switch (request) {
    case Request::help:
      streams.out.put_text(help_text);
      return 0;
    case Request::version:
      streams.out.put_text(version_text);
      return 0;
    case Request::usage:
      streams.err.put_text(usage_message);
      return 1;
    case Request::convert:
      break;
  }
  if (takes_several_files(run.options.format)) return tabulate_files(run);
  convert_file(run);
  return 0;
}

}  // namespace

int run(track::Streams& streams, int argc, char** argv) {
  datum::DatumRoads roads;
  return run_with_roads(streams, roads, argc, argv);
}

int run_with_roads(track::Streams& streams, datum::DatumRoads& roads, int argc, char** argv) {
  return run_the_part(streams, roads, DriveLogPart{}, nullptr, argc, argv);
}

int run_part(track::Streams& streams, const DriveLogPart& part, const documents::DocumentWriter* writer, int argc,
             char** argv) {
  datum::DatumRoads roads;
  return run_the_part(streams, roads, part, writer, argc, argv);
}

namespace {

// Whether the run the arguments ask for can be cut at a text file's lines:
// GPX of a named regular file of track text or PCX5. Read quietly: where
// the arguments or the file say otherwise, the first part's whole run says so.
bool cut_at_lines(int argc, char** argv) {
  const std::unique_ptr<track::Streams> quiet = track::make_streams();
  quiet->out.attach_sink(write_nowhere, nullptr);
  quiet->err.attach_sink(write_nowhere, nullptr);
  Options options;
  try {
    if (read_options_or_fail(argc, argv, options, quiet->err) != Request::convert) return false;
  } catch (const track::RunEnd&) {
    return false;
  }
  if (options.format != OutputFormat::gpx || std::string_view(options.path) == standard_input_name) return false;
  struct stat status {};
  if (::stat(options.path, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  FirstBytes input;
  input.fd = ::open(options.path, O_RDONLY | O_CLOEXEC);
  if (input.fd < 0) return false;
  input.owned = true;
  const long got = track::read_when_ready(input.fd, input.bytes.data(), input.bytes.size());
  if (got <= 0) return false;
  input.length = static_cast<std::size_t>(got);
  return format_of(input.view()) != Format::drive_log;
}

}  // namespace

int run_text_part(track::Streams& streams, const TextPart& part, TextCarry& carry,
                  const documents::DocumentWriter* writer, int argc, char** argv) {
  datum::DatumRoads roads;
  const bool whole = part.first && part.last;
  if (whole || (writer != nullptr && !writer->joins_at_lines) || !cut_at_lines(argc, argv)) {
    if (part.first) return run_the_part(streams, roads, DriveLogPart{}, writer, argc, argv);
    carry.whole_in_first_part = true;
    return 0;
  }
  // A carry that crossed the page's script as bytes names no text longer than its room.
  carry.next_name_length = std::min(carry.next_name_length, carry.next_name.size());
  carry.document.track_name_length = std::min(carry.document.track_name_length, carry.document.track_name.size());
  carry.document.track_description_length =
      std::min(carry.document.track_description_length, carry.document.track_description.size());
  // A run that fails gives no carry out: what it let in of the carry it took is not known.
  carry.tracks_numbered = true;
  carry.points_asked = true;
  carry.track_renamed = true;
  const TextPartRun text{part, carry};
  return run_the_part(streams, roads, DriveLogPart{{}, part.first, part.last}, writer, argc, argv, &text);
}

std::vector<drive_log::BlockSpan> log_blocks(const char* path, track::TextOutput& messages) {
  const std::unique_ptr<drive_log::InputFile> file(new drive_log::InputFile);
  drive_log::open_or_fail(*file, path, messages);
  return drive_log::log_blocks(*file, path, messages);
}

}  // namespace gpxtrack
