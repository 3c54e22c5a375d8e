// Text a writer holds until it knows what goes before it (see BatchText):
// in memory while it is short, in a temporary file once it is not, so that
// a segment or track of any length holds in fixed memory.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string_view>

#include "document_writer.h"
#include "text_output.h"

namespace documents {

class HeldText {
 public:
  // 16 MiB: a segment of some 450 000 points of KML (five days of a point
  // a second) before the file; pages that a hold never reached are never touched.
  static constexpr std::size_t usual_memory = std::size_t{1} << 24;
  // A temporary file that cannot be made or written ends the run with a message on `messages`.
  explicit HeldText(track::TextOutput& messages, std::size_t memory_capacity = usual_memory)
      : messages_(messages), memory_capacity_(memory_capacity) {}
  HeldText(const HeldText&) = delete;
  HeldText& operator=(const HeldText&) = delete;
  ~HeldText();

  void add(std::string_view text);
  // Everything held, in the order it came, to `out`, with the heights
  // between height marks or without them (see height_mark); then nothing is held.
  void write_to(track::TextOutput& out, bool keeps_heights = true);

 private:
  void put_in_file(std::string_view text);
  // A piece of the held text in memory to `out`, its marks taken out; `in_height` goes on from piece to piece.
  void put_piece(track::TextOutput& out, std::size_t length, bool keeps_heights, bool& in_height);

  track::TextOutput& messages_;
  const std::size_t memory_capacity_;
  std::unique_ptr<char[]> memory_{};
  std::size_t length_ = 0;
  std::FILE* file_ = nullptr;
  std::size_t file_length_ = 0;  // held in the file, from its start, before what memory holds
};

}  // namespace documents
