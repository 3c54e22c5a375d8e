// A text file's document, built the same way for track text and PCX5: its
// pipeline with the reader's reading stage, closed first by any failure,
// and the passes that read the file into it, once where the file is in
// GPX's order or cannot be read again, else once for each part.
#pragma once

#include <span>
#include <string_view>

#include "document_pipeline.h"
#include "rereading.h"
#include "text_parts.h"
#include "text_reading.h"

namespace gpxtrack {

class TextDocument {
 public:
  // The document started, under the file's name, its points shifted from
  // `shift` on; a part that is not the first starts its part of it.
  TextDocument(const TextConversion& conversion, datum::DatumShift shift, documents::PointLines point_lines);
  TextDocument(const TextDocument&) = delete;
  TextDocument& operator=(const TextDocument&) = delete;

  documents::DocumentPipeline& pipeline() { return pipeline_; }

 private:
  documents::DocumentPipeline pipeline_;
  ClosedOnReadFailure closing_;
};

// How a reader reads one pass: the lines as the pass takes them, from the
// file's first line (the run's, or the one read again) to the input's end;
// and a part's pass, from the part's first line (text_parts.h): the lines
// that set how they are read, read quietly, then its own lines.
struct PassReading {
  void (*read_pass)(void* state, Pass pass, std::string_view first_line);
  void (*read_part)(void* state, Pass pass, const TextPart& part);
  void* state;
  OrderCheck order;
  std::span<const Pass> parts;  // in GPX's order: the passes of a file out of it
};

// Reads the file in as many passes as its order asks, the run's first line
// already read; reading it again from its start where that is possible. A
// part reads its own lines; the first part of a file out of GPX's order
// reads the whole file for the passes before the tracks.
void read_in_passes(const TextConversion& conversion, documents::DocumentPipeline& pipeline,
                    std::string_view first_line, const PassReading& reading);

// The line of the file that starts at `offset`, read alone (cut as the readers cut it).
std::string_view line_at(const TextConversion& conversion, documents::DocumentPipeline& pipeline, std::uint64_t offset);

// The input attached to the part's own lines, from its first line up to the next part's.
void attach_part_lines(const TextConversion& conversion, documents::DocumentPipeline& pipeline, const TextPart& part);

}  // namespace gpxtrack
