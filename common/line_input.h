// Line input with MS-DOS line rules: a CR before the LF belongs to the line
// end, Ctrl-Z ends the input, and a line is cut to the length its reader takes.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "text_output.h"
#include "track_text.h"

namespace track {

class LineInput {
 public:
  // A read that fails writes its message to failure_messages and ends the run.
  void attach_fd(int fd, TextOutput& failure_messages);
  // The same, for a descriptor whose first bytes were already read to look
  // at them: they come first. At most block_size of them.
  void attach_fd_after(int fd, std::string_view first_bytes, TextOutput& failure_messages);
  void attach_memory(std::string_view bytes);
  // Reads no more than `bytes` more bytes of the descriptor attached (a
  // part of a file that another part's lines follow); until the next attach.
  void limit_to(std::uint64_t bytes) { left_ = bytes; }

  // In the page each read is a FileReaderSync call through WORKERFS, which
  // costs far more than its bytes: there the blocks are 16 MiB.
#if defined(__EMSCRIPTEN__)
  static constexpr std::size_t block_size = std::size_t{1} << 24;
#else
  static constexpr std::size_t block_size = std::size_t{1} << 17;
#endif
  // The longest cut a reader may ask for: PCX5 records are longer than track text's lines.
  static constexpr std::size_t longest_cut = 255;

  // Lines are cut to this many characters: max_line_length, as track text
  // reads, unless a reader asks for more (at most longest_cut).
  void set_line_cut(std::size_t length) { cut_ = std::min(length, longest_cut); }

  // A step to take when a read fails, just before the run ends, so that
  // what was written so far stays whole (a document closed); until the next attach.
  void before_failure(void (*step)(void* context), void* context) {
    before_failure_ = step;
    before_failure_context_ = context;
  }

  // The next line without its line end, cut to its first max_line_length (or the cut asked for)
  // characters (the rest up to the line feed is dropped); nothing at end of
  // input. The view lasts until the next call. A read error ends the run.
  std::optional<std::string_view> next_line() {
    std::string_view line;
    if (!next_line(line)) return std::nullopt;
    return line;
  }

  // The same into `line`; false at end of input. Inline for the usual line,
  // whole inside the block, so that a loop over lines keeps the view in
  // registers; the rest (block ends, Ctrl-Z, long lines, the end of input)
  // is next_line_across().
  bool next_line(std::string_view& line) {
    if (!ended_ && begin_ < end_) {
      const char* const start = data_ + begin_;
      const auto* const newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
      if (newline != nullptr) {
        auto piece = static_cast<std::size_t>(newline - start);
        if (begin_ + piece <= end_of_text_) {
          begin_ += piece + 1;
          if (piece > 0 && start[piece - 1] == '\r') --piece;
          line = std::string_view(start, std::min(piece, cut_));
          return true;
        }
      }
    }
    const std::optional<std::string_view> across = next_line_across();
    if (!across) return false;
    line = *across;
    return true;
  }

 private:
  static constexpr std::uint64_t unlimited = ~std::uint64_t{0};
  std::optional<std::string_view> next_line_across();
  bool refill();

  std::array<char, block_size> block_{};
  std::array<char, longest_cut + 1> line_{};  // and one more, to see a CR before the LF
  std::size_t cut_ = max_line_length;
  const char* data_ = nullptr;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::size_t end_of_text_ = 0;  // the first Ctrl-Z in the block, or end_
  int fd_ = -1;
  std::uint64_t left_ = unlimited;  // the bytes the descriptor may still give
  TextOutput* failure_messages_ = nullptr;
  bool ended_ = false;
  void (*before_failure_)(void* context) = nullptr;
  void* before_failure_context_ = nullptr;

  void find_end_of_text();
};

// The next line of the input that starts with the prefix; the input ending
// first writes "*Error - Unexpected EOF." to `messages` and ends the run.
std::string_view skip_to_prefix_or_fail(LineInput& input, std::string_view prefix, TextOutput& messages);

}  // namespace track
