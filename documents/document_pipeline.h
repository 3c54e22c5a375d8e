// The document pipeline: points, track names, track ends and messages go
// into batches in the order a reader hands them over; each batch is read
// (its points' positions from their lines, for points that came as lines),
// shifted to WGS 84, formatted (written as the document writer's text), then
// written out, its messages and dropped points in their places. With workers
// the four batches of the ring take those stages at once; for a writer that
// measures its steps (the trip summary) a fifth batch between the shifting
// and the formatting has its steps' geodesics measured, a share on each of
// the measuring threads.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "batch_worker.h"
#include "block_text.h"
#include "datum_shift.h"
#include "document_writer.h"
#include "held_text.h"
#include "line_input.h"
#include "track_text.h"

namespace documents {

// The longest name a track keeps, the block texts' bound, which the readers of text files cut their names to.
using track::longest_track_text;

// The cache line of the machines the programs run on (x86-64 and ARM64
// alike), which two threads' hot data should not share.
inline constexpr std::size_t cache_line_size = 64;

// Points wait in a batch so that the datum shift takes many at a time, and
// so that the stages, which hand their batches on together, wake each other
// seldom: at 4096 points the waking cost text files a quarter of their time.
inline constexpr std::size_t batch_size = 16384;

// The reading stage is the longest: up to this many threads share it, each
// reading its part of the batch (PCX5 and text both gain from a third).
inline constexpr std::size_t most_reading_threads = 3;

// The geodesic of a step costs the trip summary seven times what the rest of
// a point's way through the pipeline costs (its GPX's): up to eight threads,
// each measuring its share of a batch, keep the measuring stage shorter than the others.
inline constexpr std::size_t most_measuring_threads = 8;

// What the next stage of a batch does; a batch is filled, read, shifted,
// measured (where its writer measures steps), formatted and written in turn.
enum class Stage { filling, reading, shifting, measuring, formatting, formatted };

// The ring: one batch filling, one being read, one being shifted, one being formatted;
// and one being measured between the last two where the writer measures steps.
inline constexpr std::size_t stages_at_once = 4;
inline constexpr std::size_t measuring_stages_at_once = stages_at_once + 1;

// A batch passes on once it holds this many events (names, ends, messages),
// whatever its points: a file of many bad lines still flows.
inline constexpr std::size_t batch_event_capacity = 256;

// The bytes the events carry (a message's text, a track's texts), and the
// most that one event carries: the batch passes on before it cannot take it.
inline constexpr std::size_t track_texts_size = 2 * track::xml_text_capacity;
// The fixed words and numbers of the longest message a reader writes (about
// a hundred characters), with room to spare, and a name as long as the longest line.
inline constexpr std::size_t message_words_room = 160;
inline constexpr std::size_t largest_message = message_words_room + track::LineInput::longest_cut;
inline constexpr std::size_t largest_event_payload = std::max(track_texts_size, largest_message);
inline constexpr std::size_t event_payload_capacity = 64 * largest_event_payload;

// What an event may add to a batch's text: a track's end, the document's
// start or end (and the end of a route left open), and the start of the
// track it names, which its next point writes.
// A named point's event adds the point's text, which is longer than a track
// point's; a route's start adds its head.
constexpr std::size_t event_text_room(const WriterRooms& rooms) {
  return std::max({rooms.document_start + rooms.track_end + rooms.track_start + rooms.route_end + rooms.document_end,
                   rooms.named_point, rooms.route_start});
}
// A batch's first point may open a track that a batch before it named.
constexpr std::size_t batch_text_capacity(const WriterRooms& rooms) {
  return rooms.track_start + batch_size * (rooms.segment_break + rooms.point) +
         batch_event_capacity * event_text_room(rooms);
}
// Every point, and every event's named point, may be held.
constexpr std::size_t batch_held_capacity(const WriterRooms& rooms) {
  return batch_size * rooms.held_point + batch_event_capacity * rooms.held_named_point;
}
constexpr std::size_t batch_second_held_capacity(const WriterRooms& rooms) {
  return batch_size * rooms.second_held_point;
}
// Every point may be dropped or end a segment (a splice on each road),
// every event be a message or end a track (its segment's splices) and a route.
// A point whose time runs back is one the writer wrote, and only the trip summary, which splices nothing, tells of it.
inline constexpr std::size_t splices_at_a_segment_end = 2;
inline constexpr std::size_t batch_outlet_capacity =
    (1 + splices_at_a_segment_end) * (batch_size + batch_event_capacity);

// A point that arrives as its line of track text keeps the line, to be read
// for its position in the reading stage (see PointLines).
inline constexpr std::size_t point_line_slot = track::max_line_length;
// The latitude offset of a line whose fields the reading stage reads, all of them (add_whole_line).
inline constexpr std::uint8_t fields_unread = 0xFF;
static_assert(point_line_slot < fields_unread);

enum class EventKind {
  start_document,
  start_part,  // a document's part that others start: the start's text goes nowhere
  name_track,
  end_track,
  end_document,
  end_part,  // a document's part that others end: what is open closes, the end's text goes nowhere
  message,
  name_point,  // the next point is a waypoint or a route point, with these texts
  start_route,
  end_route,
};

// Something that happens before the batch's point at point_index (at its
// end when that is the batch's size), with its bytes in the batch's payload.
struct Event {
  EventKind kind;
  std::size_t point_index;
  std::size_t payload_start;
  std::size_t name_length;  // a name_track's or named point's name; its description or comment follows it
  std::size_t payload_length;
  bool described;
  PointRole role;  // a name_point's
};

struct Batch {
  // The text and held text as large as the writer's steps may write.
  explicit Batch(const WriterRooms& rooms)
      : text_capacity(batch_text_capacity(rooms)),
        held_capacity(batch_held_capacity(rooms)),
        second_held_capacity(batch_second_held_capacity(rooms)),
        text(new char[text_capacity]),
        held(new char[held_capacity]),
        second_held(new char[second_held_capacity]) {}
  std::size_t text_capacity;
  std::size_t held_capacity;
  std::size_t second_held_capacity;
  Stage stage = Stage::filling;
  std::array<double, batch_size> latitudes{};
  std::array<double, batch_size> longitudes{};
  std::array<std::int64_t, batch_size> latitude_units{};
  std::array<std::int64_t, batch_size> longitude_units{};
  std::array<std::int64_t, batch_size> seconds_since_1970{};  // UTC
  std::array<SecondFraction, batch_size> second_fractions{};
  std::array<bool, batch_size> segment_starts{};
  std::array<double, batch_size> elevations{};       // metres
  std::array<int, batch_size> elevation_decimals{};  // no_elevation where there is none
  std::size_t size = 0;
  // The lines of points that came as lines, where in each its latitude and
  // longitude texts start, and which of them their reading dropped.
  std::array<std::array<char, point_line_slot>, batch_size> lines;
  std::array<std::uint8_t, batch_size> line_lengths{};
  std::array<std::uint8_t, batch_size> latitude_offsets{};
  std::array<std::uint8_t, batch_size> longitude_offsets{};
  std::array<std::uint64_t, batch_size> line_numbers{};
  std::array<std::uint8_t, batch_size> dropped{};  // 0, or the reading's reason for dropping the point
  // Each point's step from the point before it, in metres, where the
  // measuring stage measured them (see PointRun::step_metres). Left unset
  // until then: a writer that measures nothing never touches them.
  std::array<double, batch_size> step_metres;
  bool steps_measured = false;
  std::array<Event, batch_event_capacity> events;
  std::size_t event_count = 0;
  std::array<char, event_payload_capacity> payload;
  std::size_t payload_length = 0;
  // The batch's text once formatted, CR LF ends and all, and where its
  // messages and dropped points go out. Written before they are read, so
  // left unset: a run that writes a few points does not clear megabytes.
  std::unique_ptr<char[]> text;
  std::size_t text_length = 0;
  std::array<Outlet, batch_outlet_capacity> outlets;
  std::size_t outlet_count = 0;
  // The text the writer held, which the splices among the outlets put in (see BatchText).
  std::unique_ptr<char[]> held;
  std::size_t held_length = 0;
  std::unique_ptr<char[]> second_held;
  std::size_t second_held_length = 0;
};

// Points that come as lines of track text: `read` gives each point of a
// batch from `begin` to `end` its latitude and longitude from its line, or
// drops it, in the reading stage (with workers, the reading threads each
// read their part of a batch at once: it keeps nothing of its own between calls); `dropped` hears of
// each dropped point in its place among the written points, on the thread
// that writes the document, and `time_back` of each point that the writer
// found earlier than the point before it (the trip summary, once a track).
struct PointLines {
  void (*read)(void* context, Batch& batch, std::size_t begin, std::size_t end) = nullptr;
  void (*dropped)(void* context, std::uint64_t line_number, std::uint8_t reason) = nullptr;
  void* context = nullptr;
  void (*time_back)(void* context, std::uint64_t line_number) = nullptr;
};

struct PointLine {
  std::string_view text;
  std::uint8_t latitude_offset;
  std::uint8_t longitude_offset;
  std::uint64_t line_number;
};

// The threads a pipeline starts once a batch is full (a small file takes
// none): where `staged`, a shifting and a formatting thread take those
// stages while the caller's thread fills the next batch, and beside them
// this many reading threads (where points come as lines; with none, the
// filling thread reads) and measuring threads (where the writer measures
// steps; with none, the writer measures each step as it formats). Counts
// past the most are the most. Without `staged` every batch takes its stages
// in place, on the caller's thread.
struct Workers {
  bool staged = false;
  std::size_t reading_threads = 0;
  std::size_t measuring_threads = 0;
};
inline constexpr Workers no_workers{};

// The threads for a run that may use this many cores (see track::available_cores).
Workers workers_for_cores(std::size_t cores);

// Where the reader's messages go: into the pipeline (add_message), or
// beside it, straight to the stream, as the drive-log walk writes its
// summaries and warnings. Beside it, the document's start and each track's
// end are written out at once, so that the messages about the next track
// follow them.
enum class Messages { in_pipeline, beside };

// What of a document's formatting a text file's part leaves open at its
// end, for the part behind it (see gpxtrack's text parts): whether a track
// and a route are open (their starts written), whether a dropped point's
// segment start waits for the next point, the tracks written so far, and
// the texts of the track named last, which a point behind the cut may open.
struct OpenAtCut {
  bool track_open = false;
  bool route_open = false;
  bool break_pending = false;
  std::uint64_t tracks_written = 0;
  std::array<char, track::xml_text_capacity> track_name{};
  std::size_t track_name_length = 0;
  std::array<char, track::xml_text_capacity> track_description{};
  std::size_t track_description_length = 0;
  bool track_described = true;

  bool operator==(const OpenAtCut&) const = default;
};

class DocumentPipeline {
 public:
  // The document goes to `out`, the messages to `messages`. The writer's and
  // the point lines' contexts must outlive the pipeline.
  DocumentPipeline(const DocumentWriter& writer, track::TextOutput& out, track::TextOutput& messages,
                   datum::DatumShift shift, PointLines point_lines = {}, Workers workers = no_workers,
                   Messages messages_road = Messages::in_pipeline);
  DocumentPipeline(const DocumentPipeline&) = delete;
  DocumentPipeline& operator=(const DocumentPipeline&) = delete;
  // Waits for the workers, on any road out (a failure mid-file among them).
  ~DocumentPipeline();

  // The geodesic the writer measures with (the trip summary's), before the document starts.
  void measure_with(datum::Geodesic geodesic) {
    geodesic_ = geodesic;
    writer_.measure_with(writer_.context, geodesic);
  }
  // The document's name: its input's (a file's name, "-" for standard input).
  void start_document(std::string_view name);
  // The same for a part of the document that follows another part (the
  // page's workers each write some blocks of one drive log, and their parts
  // are joined in order): the writer starts as for the whole document, but
  // the start's text is left to the first part.
  void start_part(std::string_view name);
  // The name and description of the next track, as block texts; a track is
  // written only once a point arrives in it.
  void name_track(std::string_view name, std::string_view description);
  // The name of the next track, a file's name, without a description.
  void name_track(std::string_view file_name);
  // A point on the datum of the current shift, in degrees, and its time,
  // which lies in the years 1 to 9999 (or is no_time, for a named point),
  // and the number of the line it came from in a text file (0: none).
  // Among points that come as lines it has no line: the reading leaves it as it is.
  void add_point(double latitude, double longitude, std::int64_t seconds_since_1970, bool segment_start,
                 double elevation = 0, int elevation_decimals = no_elevation, SecondFraction fraction = {},
                 std::uint64_t line_number = 0);
  // A point as its line of text, read by the point lines: at most
  // point_line_slot characters of it, its latitude and longitude texts
  // starting at their offsets, and the fraction of its second as written.
  // Inline: the reading loop of a text file calls it for every line.
  void add_point_line(const PointLine& line, std::int64_t seconds_since_1970, SecondFraction fraction,
                      bool segment_start, double elevation = 0, int elevation_decimals = no_elevation) {
    Batch& batch = filling();
    const std::size_t length = std::min(line.text.size(), point_line_slot);
    std::memcpy(batch.lines[batch.size].data(), line.text.data(), length);
    batch.line_lengths[batch.size] = static_cast<std::uint8_t>(length);
    batch.latitude_offsets[batch.size] = line.latitude_offset;
    batch.longitude_offsets[batch.size] = line.longitude_offset;
    batch.line_numbers[batch.size] = line.line_number;
    batch.second_fractions[batch.size] = fraction;
    batch.elevations[batch.size] = elevation;
    add_to_batch(batch, seconds_since_1970, segment_start, elevation_decimals);
  }
  // A line whose fields the point lines' reading reads, all of them, in the
  // reading stage: its time, the fraction of its second, its segment flag
  // (which may add to segment_start), its position, and that it has no height.
  // Only the line goes into the batch here, for the loop that hands it on
  // spends its time writing the batch. At most point_line_slot characters.
  void add_whole_line(std::string_view text, std::uint64_t line_number, bool segment_start) {
    Batch& batch = filling();
    const std::size_t length = std::min(text.size(), point_line_slot);
    std::memcpy(batch.lines[batch.size].data(), text.data(), length);
    batch.line_lengths[batch.size] = static_cast<std::uint8_t>(length);
    batch.latitude_offsets[batch.size] = fields_unread;
    batch.line_numbers[batch.size] = line_number;
    batch.segment_starts[batch.size] = segment_start;
    if (++batch.size == batch_size) pass_on();
  }
  // The next point added is a waypoint or a point of the open route, with
  // this name and comment (bytes of a file, made XML text as file names are).
  void name_next_point(PointRole role, std::string_view name, std::string_view comment);
  // A route, whose points follow, with its name and comment; it ends at
  // end_route or at the document's end.
  void start_route(std::string_view name, std::string_view comment);
  void end_route();
  // A message for the messages stream, behind the points added before it.
  void add_message(std::string_view message);
  // Closes the track if one is open.
  void end_track();
  // Closes whatever is open and writes everything out, so that the document
  // is whole; once only, and nothing before start_document.
  void end_document();
  // The same for a part that another part follows: the document's own end is left to the last part.
  void end_part();

  // A text file's part goes on from where the part before it left off: its
  // track or route open, as the part before wrote them. After start_part
  // and the track's name, before any point.
  void resume_part(const OpenAtCut& open);
  // Writes out everything added so far and tells what it leaves open, for
  // the part behind: nothing closes, and no end is written.
  OpenAtCut leave_open();

  // Writes out everything added so far, whose points keep their datum, and
  // gives the shift for the points added from here on: the datum roads may
  // build the new shift in the place of the old one.
  datum::DatumShift& shift_after_waiting();

  // Writes out everything added so far, so that the counts of the dropped
  // points are known.
  void write_waiting();

  // The tracks the document holds, once what was added is written out: a
  // track is written with its first point, so a track named whose points
  // were all dropped or skipped is none.
  std::uint64_t tracks_written() const { return document_.tracks_written; }

 private:
  // What the document has opened so far and the track the next point opens,
  // touched only in the formatting stage.
  struct Document {
    bool open = false;
    bool track_open = false;
    std::array<char, track::xml_text_capacity> track_name{};
    std::size_t track_name_length = 0;
    std::array<char, track::xml_text_capacity> track_description{};
    std::size_t track_description_length = 0;
    bool track_described = true;
    bool break_pending = false;  // a dropped point started a segment
    bool route_open = false;
    // The role and texts of the next point, where a name_point event came before it.
    bool next_point_named = false;
    PointRole next_role = PointRole::waypoint;
    std::array<char, track::xml_text_capacity> point_name{};
    std::size_t point_name_length = 0;
    std::array<char, track::xml_text_capacity> point_comment{};
    std::size_t point_comment_length = 0;
    std::uint64_t tracks_written = 0;
  };

  Batch& filling() { return *ring_[filling_]; }
  Batch& behind(std::size_t steps) { return *ring_[(filling_ + ring_size_ - steps) % ring_size_]; }
  Event& add_event(EventKind kind, std::size_t payload_length);
  Event& add_texts_event(EventKind kind, std::string_view name, std::string_view comment);
  // What every point has, and the batch passed on once it is full.
  void add_to_batch(Batch& batch, std::int64_t seconds_since_1970, bool segment_start, int elevation_decimals) {
    batch.seconds_since_1970[batch.size] = seconds_since_1970;
    batch.segment_starts[batch.size] = segment_start;
    batch.elevation_decimals[batch.size] = elevation_decimals;
    batch.dropped[batch.size] = 0;
    if (++batch.size == batch_size) pass_on();
  }
  void pass_on();
  void start_workers();
  void wait_for_workers();
  void stay_in_place();
  void read(Batch& batch);
  void shift(Batch& batch);
  void start_measuring(Batch& batch);
  void measure_in_place(Batch& batch);
  void format(Batch& batch);
  void apply(Batch& batch, const Event& event, BatchText& text);
  void write(Batch& batch);
  void take_to_end(Batch& batch);
  static void read_share(void* share);
  static void measure_share(void* share);
  static void shift_behind(void* pipeline);
  static void format_behind(void* pipeline);

  const DocumentWriter writer_;  // a copy: its context, not the table, must outlive the pipeline
  track::TextOutput& out_;
  track::TextOutput& messages_;
  datum::DatumShift shift_;
  datum::Geodesic geodesic_{};  // where the writer measures steps
  PointLines point_lines_;
  Workers workers_;  // its counts at most the most
  bool threads_wanted_;
  bool write_at_track_ends_;
  // The formatting stage writes the document for every point (its date
  // memo) while the reading loop reads the ring for every point: on cache
  // lines of their own they do not slow each other.
  alignas(cache_line_size) Document document_{};
  // The first batch at once, the others when workers start: a file of a few
  // points takes a batch's memory and no thread.
  alignas(cache_line_size) std::array<std::unique_ptr<Batch>, measuring_stages_at_once> ring_{};
  std::size_t ring_size_ = stages_at_once;  // the batches the ring turns, with the measuring stage's where it has one
  std::size_t filling_ = 0;
  // The reading stage's threads, each on its share of the batch.
  struct ReadingShare {
    DocumentPipeline* pipeline;
    std::size_t index;
  };
  std::array<ReadingShare, most_reading_threads> shares_{};
  std::array<std::unique_ptr<BatchWorker>, most_reading_threads> readers_{};
  // The measuring stage's threads, each on its share of measured_batch_.
  std::array<ReadingShare, most_measuring_threads> measuring_shares_{};
  std::array<std::unique_ptr<BatchWorker>, most_measuring_threads> measurers_{};
  Batch* measured_batch_ = nullptr;
  std::unique_ptr<BatchWorker> shifter_{};
  std::unique_ptr<BatchWorker> formatter_{};
  // Held text that earlier batches left for a later one to splice in; the writing's alone.
  HeldText held_;
  HeldText second_held_;
};

}  // namespace documents
