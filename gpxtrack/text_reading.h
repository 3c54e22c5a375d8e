// What the run gives a text reader (track text or PCX5) and the kit both
// readers read with: their warnings and fatal messages, the lines too long
// to be read, the positions their reading stages place, and a read failure
// closing the document first.
#pragma once

#include <cmath>
#include <cstdint>
#include <span>
#include <string_view>

#include "datum_roads.h"
#include "document_pipeline.h"
#include "document_writer.h"
#include "gpx_years.h"
#include "line_input.h"
#include "program_run.h"
#include "rereading.h"
#include "stop_waypoints.h"
#include "text_message.h"

namespace gpxtrack {

struct TextPartRun;

// What a text file's conversion is given by the run: the lines come from
// the streams' input, the document goes to their output as the writer
// writes it, messages, warnings and the summary go to their error stream,
// and the datum's shift comes from the run's roads.
struct TextConversion {
  track::Streams& streams;
  const documents::DocumentWriter& writer;
  datum::DatumRoads& roads;
  std::string_view track_name;  // the file's base name, as bytes
  std::int64_t zone_seconds;    // how far the file's stamps lie east of UTC
  bool zone_given;              // by the user: a file's own zone setting does not change it
  Rereading& rereading;         // the file again, for a pass of its own for each part
  // Its stops, found beforehand, on WGS 84: the document's first waypoints.
  std::span<const StopWaypoint> stop_waypoints{};
  documents::Workers workers = documents::no_workers;  // the threads its document may start
  // The part of the file to convert, with its carry; none for the whole (text_parts.h).
  const TextPartRun* part = nullptr;
};

// Whether a line fills the longest cut a reader takes: then its end may be
// lost, and a line whose numbers matter is refused by name, not misread.
inline bool may_have_been_cut(std::string_view line) { return line.size() == track::LineInput::longest_cut; }

// "*Error - the WHAT (line N) is too long to be read: 255 characters or more."
inline TextMessage too_long_message(std::string_view what, std::uint64_t line_number) {
  TextMessage message;
  message << "*Error - the " << what << " (line " << line_number
          << ") is too long to be read: " << std::uint64_t{track::LineInput::longest_cut} << " characters or more.\n";
  return message;
}

// "Warning - line N skipped: WHY."
inline TextMessage skip_warning(std::uint64_t line_number, std::string_view why) {
  TextMessage message;
  message << "Warning - line " << line_number << " skipped: " << why << ".\n";
  return message;
}

// The warning behind the points before it.
inline void warn_skipped_line(documents::DocumentPipeline& pipeline, std::uint64_t line_number, std::string_view why) {
  pipeline.add_message(skip_warning(line_number, why).view());
}

// A point that the pipeline's reading stage dropped, as its batch is
// written: its warning in its place, and the counts the loop made with it.
inline void report_dropped(track::TextOutput& messages, std::uint64_t line_number, std::string_view why,
                           std::uint64_t& points, std::uint64_t& skipped) {
  messages.put_text(skip_warning(line_number, why).view());
  --points;
  ++skipped;
}

// "Warning - line N: the time runs back; the trip counts only its steps forward."
// The trip summary's, for the first point of a track that is earlier than
// the point before it, in its place among the other warnings.
inline void warn_time_back(track::TextOutput& messages, std::uint64_t line_number) {
  TextMessage message;
  message << "Warning - line " << line_number << ": the time runs back; the trip counts only its steps forward.\n";
  messages.put_text(message.view());
}

// A position that the reading stage read for point i: kept where it lies on
// the globe; otherwise the point is dropped with the reader's own reason.
template <class Reason>
void place_position(documents::Batch& batch, std::size_t i, bool readable, double latitude, double longitude,
                    Reason unreadable, Reason off_the_globe, Reason kept) {
  const bool on_the_globe = readable && std::fabs(latitude) <= 90 && std::fabs(longitude) <= 180;
  batch.dropped[i] = !readable ? unreadable : !on_the_globe ? off_the_globe : kept;
  batch.latitudes[i] = on_the_globe ? latitude : 0;
  batch.longitudes[i] = on_the_globe ? longitude : 0;
}

// While it lives, a read that fails mid-file closes the document first, as
// every other failure does: what was written so far stays readable.
class ClosedOnReadFailure {
 public:
  ClosedOnReadFailure(track::LineInput& input, documents::DocumentPipeline& pipeline) : input_(input) {
    close_document_on_failure(input_, pipeline);
  }
  ClosedOnReadFailure(const ClosedOnReadFailure&) = delete;
  ClosedOnReadFailure& operator=(const ClosedOnReadFailure&) = delete;
  ~ClosedOnReadFailure() { input_.before_failure(nullptr, nullptr); }

 private:
  track::LineInput& input_;
};

// A fatal message of a text reader, after the document is closed so that it stays readable.
[[noreturn]] inline void fail_closed(documents::DocumentPipeline& pipeline, track::TextOutput& messages,
                                     const TextMessage& message) {
  pipeline.end_document();
  track::fail(messages, message.view());
}

}  // namespace gpxtrack
