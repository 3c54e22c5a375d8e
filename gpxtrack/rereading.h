// GPX puts a document's waypoints first, its routes next and its tracks
// last. A text file that holds them in another order is read once for each,
// from its start, where it is a named file that can be read again; one that
// cannot (standard input, a pipe) is read once, and what comes too late for
// its place is skipped with a warning.
#pragma once

#include <cstdint>

#include "document_pipeline.h"
#include "line_input.h"

namespace gpxtrack {

// What one reading of a file writes: everything in the file's order, or
// only its waypoints, routes or track points (each of the three passes
// reads every line for the settings and datums it holds, and warns about
// what it takes).
enum class Pass : std::uint8_t { all, waypoints, routes, tracks };

inline bool takes_waypoints(Pass pass) { return pass == Pass::all || pass == Pass::waypoints; }
inline bool takes_routes(Pass pass) { return pass == Pass::all || pass == Pass::routes; }
inline bool takes_tracks(Pass pass) { return pass == Pass::all || pass == Pass::tracks; }

// Where a line stands in GPX's order, for the check of a file's order.
enum class Section : std::uint8_t { none, waypoints, routes, tracks };

// How a reader tells where a line stands: from its first bytes (at most
// OrderCheck::line_start_length of them); a state of its own rides along.
struct OrderCheck {
  static constexpr std::size_t line_start_length = 16;
  Section (*section_of)(void* state, std::string_view line_start);
  void* state;
  std::string_view late_letters;  // the first letters of the lines that may come before tracks
};

// The file a text conversion may read again, by its path; none for standard input and pipes.
class Rereading {
 public:
  explicit Rereading(const char* path) : path_(path) {}
  Rereading(const Rereading&) = delete;
  Rereading& operator=(const Rereading&) = delete;
  ~Rereading() { close(); }

  bool possible() const { return path_ != nullptr; }

  // Attaches the input to the file's start, lines cut as the text readers
  // cut them and a failed read closing the document; a file that can no
  // longer be opened is a read failure.
  void restart(track::LineInput& input, track::TextOutput& messages, documents::DocumentPipeline& pipeline);
  // The same from the byte at `offset`, reading at most `length` bytes (a
  // part's lines, or one line that sets how they are read).
  void restart_at(track::LineInput& input, track::TextOutput& messages, documents::DocumentPipeline& pipeline,
                  std::uint64_t offset, std::uint64_t length);

  // Whether the file's lines come in GPX's order, by the check; reads the
  // whole file once. Once the first track's line is seen, only a line that
  // starts with one of the late letters can be out of order, and only those
  // are looked at.
  bool in_gpx_order(const OrderCheck& check, track::TextOutput& messages, documents::DocumentPipeline& pipeline);

 private:
  // The file from its start; one that can no longer be opened is a read failure.
  void open_or_fail(track::TextOutput& messages, documents::DocumentPipeline& pipeline);
  void close();
  const char* path_;
  int fd_ = -1;
};

// While the input lives attached, a read that fails mid-file closes the
// document first, as every other failure does.
void close_document_on_failure(track::LineInput& input, documents::DocumentPipeline& pipeline);

}  // namespace gpxtrack
