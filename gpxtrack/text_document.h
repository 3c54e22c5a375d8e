// A text file's document, built the same way for track text and PCX5: its
// pipeline with the reader's reading stage, closed first by any failure,
// and the passes that read the file into it, once where the file is in
// GPX's order or cannot be read again, else once for each part.
#pragma once

#include <span>
#include <string_view>

#include "document_pipeline.h"
#include "rereading.h"
#include "text_reading.h"

namespace gpxtrack {

class TextDocument {
 public:
  // The document started, under the file's name, its points shifted from `shift` on.
  TextDocument(const TextConversion& conversion, datum::DatumShift shift, documents::PointLines point_lines);
  TextDocument(const TextDocument&) = delete;
  TextDocument& operator=(const TextDocument&) = delete;

  documents::DocumentPipeline& pipeline() { return pipeline_; }

 private:
  documents::DocumentPipeline pipeline_;
  ClosedOnReadFailure closing_;
};

// How a reader reads one pass: the lines as the pass takes them, from the
// file's first line (the run's, or the one read again) to the input's end.
struct PassReading {
  void (*read_pass)(void* state, Pass pass, std::string_view first_line);
  void* state;
  OrderCheck order;
  std::span<const Pass> parts;  // in GPX's order: the passes of a file out of it
};

// Reads the file in as many passes as its order asks, the run's first line
// already read; reading it again from its start where that is possible.
void read_in_passes(const TextConversion& conversion, documents::DocumentPipeline& pipeline,
                    std::string_view first_line, const PassReading& reading);

}  // namespace gpxtrack
