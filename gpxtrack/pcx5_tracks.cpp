// The tracks of a PCX5 file: their names, their T records and the
// reading stage that reads the usual records beside the loop.
#include <algorithm>
#include <array>
#include <limits>

#include "fixed_writing.h"
#include "pcx5_reading.h"
#include "track_text.h"

namespace gpxtrack::pcx5 {

namespace {

// A later track is named after the file and its number: "name #2".
constexpr std::string_view track_number_start = " #";
// Room behind the file's name for the number: its start, a track count's
// twenty digits, and two to spare, as names have always been cut.
constexpr std::size_t track_number_room =
    track_number_start.size() + std::numeric_limits<std::uint64_t>::digits10 + 1 + 2;
static_assert(track_number_room < documents::longest_track_text);

}  // namespace

[[noreturn]] void fail_closed(const Reading& reading, const TextMessage& message) {
  gpxtrack::fail_closed(reading.pipeline, reading.conversion.streams.err, message);
}

void warn_skipped(Reading& reading, std::string_view why) {
  warn_skipped_line(reading.pipeline, reading.line_number, why);
  ++reading.lines.skipped;
}

void require_position_records(Reading& reading, std::string_view record) {
  if (reading.settings.points.mode_index == track::no_mode) {
    TextMessage message;
    message << "*Error - line " << reading.line_number << ": a " << record
            << " record before the coordinate system record.\n";
    fail_closed(reading, message);
  }
  if (!reading.settings.datum_set) {
    TextMessage message;
    message << "*Error - line " << reading.line_number << ": a " << record << " record before the datum record.\n";
    fail_closed(reading, message);
  }
}

// A track named by its "H  TN" record, or else after the file and its number.
void start_track(Reading& reading) {
  ++reading.tracks;
  reading.pipeline.end_track();
  reading.track_renamed = true;
  if (reading.next_name_length > 0) {
    reading.pipeline.name_track({reading.next_name.data(), reading.next_name_length});
    reading.next_name_length = 0;
  } else {
    reading.tracks_numbered = true;
    std::array<char, documents::longest_track_text> name{};
    const std::string_view base = reading.conversion.track_name;
    const std::size_t length = std::min(base.size(), name.size() - track_number_room);
    char* end = track::put_text(name.data(), base.substr(0, length));
    if (reading.tracks > 1) end = track::put_unsigned(track::put_text(end, track_number_start), reading.tracks);
    reading.pipeline.name_track({name.data(), static_cast<std::size_t>(end - name.data())});
  }
  reading.track_named = true;
  reading.segment_pending = true;
}

void read_track_name(Reading& reading, std::string_view line) {
  const std::string_view name = track_name_of(line);
  reading.next_name_length = std::min(name.size(), reading.next_name.size());
  std::copy_n(name.begin(), reading.next_name_length, reading.next_name.begin());
  // Right behind a header, before the header's points, it names the
  // header's track, which its first point then starts: one track, counted once.
  if (reading.track_named && reading.segment_pending) --reading.tracks;
  // Points behind it belong to the track it names, header or no header.
  reading.track_named = false;
}

namespace {

// A blank-separated T record in PCX5's own order and dates, read whole in
// the reading stage: its point into the batch, or why it is dropped, by the
// loop's own check.
PointCheck read_whole_t_record(const PointSettings& settings, StampMemo& months, documents::Batch& batch, std::size_t i,
                               std::string_view line) {
  RecordPoint point;
  const PointCheck check = check_t_record(line, settings, months, point);
  if (check != kept) return check;
  batch.latitudes[i] = point.latitude;
  batch.longitudes[i] = point.longitude;
  batch.seconds_since_1970[i] = point.seconds;
  batch.second_fractions[i] = {};
  batch.elevations[i] = point.metres;
  batch.elevation_decimals[i] = point.decimals;
  return kept;
}

// The word of a record's line at an offset, up to the blank behind it.
std::string_view word_at(std::string_view line, std::size_t offset) {
  const std::string_view rest = line.substr(std::min(offset, line.size()));
  return rest.substr(0, rest.find(' '));
}

// The positions of a batch's T records, off the loop's thread, and the
// records the loop handed on whole; a record that cannot be read, or a
// position that is no coordinate or lies off the globe, drops its point.
void read_positions(void* context, documents::Batch& batch, std::size_t begin, std::size_t end) {
  const LineReading& lines = *static_cast<const LineReading*>(context);
  // Records read whole are in PCX5's own dates: the loop hands on no other.
  const PointSettings settings{lines.mode_index, lines.zone_seconds, {}};
  // The memo lives for the call: the reading threads read their parts of a batch at once.
  StampMemo months;
  for (std::size_t i = begin; i < end; ++i) {
    if (batch.line_lengths[i] == 0) {
      batch.dropped[i] = kept;  // a point read in the loop
      continue;
    }
    const std::string_view line(batch.lines[i].data(), batch.line_lengths[i]);
    if (batch.latitude_offsets[i] == documents::fields_unread) {
      batch.dropped[i] = read_whole_t_record(settings, months, batch, i, line);
      continue;
    }
    double latitude = 0;
    double longitude = 0;
    const bool readable =
        read_position(word_at(line, batch.latitude_offsets[i]), word_at(line, batch.longitude_offsets[i]),
                      lines.mode_index, latitude, longitude);
    place_position(batch, i, readable, latitude, longitude, record_unreadable, off_the_globe, kept);
  }
}

void drop_point(void* context, std::uint64_t line_number, std::uint8_t reason) {
  LineReading& lines = *static_cast<LineReading*>(context);
  report_dropped(lines.messages, line_number, point_check_reason(static_cast<PointCheck>(reason), unreadable_t_record),
                 lines.points, lines.skipped);
}

void time_back(void* context, std::uint64_t line_number) {
  warn_time_back(static_cast<LineReading*>(context)->messages, line_number);
}

}  // namespace

documents::PointLines t_record_lines(LineReading& lines) {
  return documents::PointLines{read_positions, drop_point, &lines, time_back};
}

namespace {

// A point the loop read whole, into the pipeline.
void add_read_point(Reading& reading, const RecordPoint& point) {
  if (!reading.track_named) start_track(reading);
  reading.pipeline.add_point(point.latitude, point.longitude, point.seconds, reading.segment_pending, point.metres,
                             point.decimals, {}, reading.line_number);
  reading.segment_pending = false;
  ++reading.lines.points;
}

// The usual record of a track under way goes on whole: the reading stage
// reads it beside this loop, by the same check. A track's first point is
// read here, for a track is counted and named only once a point of it is
// written.
bool handed_on_whole(Reading& reading, std::string_view line) {
  if (!reading.track_named || reading.settings.points.date_format.length != 0 ||
      line.size() > documents::point_line_slot) {
    return false;
  }
  reading.pipeline.add_whole_line(line, reading.line_number, reading.segment_pending);
  reading.segment_pending = false;
  ++reading.lines.points;
  return true;
}

// The usual record whose time and height the loop reads: its position is
// read in the pipeline's reading stage, beside this loop.
bool handed_on_for_position(Reading& reading, std::string_view line, const RecordTexts& texts) {
  RecordPoint point;
  if (line.size() > documents::point_line_slot ||
      check_point_but_position(texts, reading.settings.points, reading.months, point) != kept) {
    return false;
  }
  if (!reading.track_named) start_track(reading);
  const auto offset = [&](std::string_view word) { return static_cast<std::uint8_t>(word.data() - line.data()); };
  reading.pipeline.add_point_line(
      documents::PointLine{line, offset(texts.latitude), offset(texts.longitude), reading.line_number}, point.seconds,
      {}, reading.segment_pending, point.metres, point.decimals);
  reading.segment_pending = false;
  ++reading.lines.points;
  return true;
}

}  // namespace

void read_t_record(Reading& reading, std::string_view line) {
  require_position_records(reading, "T");
  RecordTexts texts;
  bool has_fields = true;
  if (is_tabbed(line)) {
    texts = record_texts(tabbed_values(line, reading.settings.track_fields));
  } else {
    if (handed_on_whole(reading, line)) return;
    has_fields = t_record_words(line, texts);
    if (has_fields && handed_on_for_position(reading, line, texts)) return;
  }
  RecordPoint point;
  const PointCheck check =
      has_fields ? check_point(texts, reading.settings.points, reading.months, false, point) : record_unreadable;
  if (check != kept) {
    warn_skipped(reading, point_check_reason(check, unreadable_t_record));
    return;
  }
  add_read_point(reading, point);
}

}  // namespace gpxtrack::pcx5
