// GPX puts a document's waypoints first, its routes next and its tracks
// last. A text file that holds them in another order is read once for each,
// from its start, where it is a named file that can be read again; one that
// cannot (standard input, a pipe) is read once, and what comes too late for
// its place is skipped with a warning.
#pragma once

#include <cstdint>

#include "document_pipeline.h"
#include "text_io.h"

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
  void restart(track::LineInput& input, track::TextOutput& messages, gpx::DocumentPipeline& pipeline);

  // Whether the file's lines come in GPX's order, each line's section
  // given by the reader's own check; reads the whole file once.
  template <class Check>
  bool in_gpx_order(track::LineInput& input, track::TextOutput& messages, gpx::DocumentPipeline& pipeline,
                    Check& check) {
    restart(input, messages, pipeline);
    Section reached = Section::none;
    std::string_view line;
    while (input.next_line(line)) {
      const Section section = check.section_of(line);
      if (section == Section::none) continue;
      if (section < reached) return false;
      reached = section;
    }
    return true;
  }

 private:
  void close();
  const char* path_;
  int fd_ = -1;
};

// While the input lives attached, a read that fails mid-file closes the
// document first, as every other failure does.
void close_document_on_failure(track::LineInput& input, gpx::DocumentPipeline& pipeline);

}  // namespace gpxtrack
