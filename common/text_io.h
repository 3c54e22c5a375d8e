// Text streams with MS-DOS line rules: CR LF on every output line, and on
// input a CR before the LF belongs to the line end and Ctrl-Z ends the input.
// A run ends in one of two places: fail(), which unwinds to the program's
// entry with a status, or finish_output(), which flushes and reports lost output.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "track_text.h"

namespace track {

// Thrown by fail() and caught only by run_program() and the in-process driver.
struct RunEnd {
  int status;
};

struct Streams;

// What a write into a pipe whose reader went away (| head) means to a run.
enum class ClosedPipe {
  failure,       // a lost write like any other: reported, and the run ends with status 1
  ends_the_run,  // the run ends with no message of its own, the messages so far written whole
};

// More than any program's line_space asks for: a line of two coordinates
// of any size and their helpers' spill room.
inline constexpr std::size_t longest_line_reservation = 1024;

class TextOutput {
 public:
  // flush_each_put: a terminal or standard error sees every line at once.
  // A lost write is reported on failure_report, which ends the run there;
  // nullptr: only failed() and flush() tell.
  void attach_fd(int fd, bool flush_each_put, TextOutput* failure_report, ClosedPipe closed_pipe = ClosedPipe::failure);
  void attach_capture(std::string* sink);
  // Every write goes to write(context, bytes) instead, as the page hands its
  // output on piece by piece.
  using Sink = void (*)(void* context, std::string_view bytes);
  void attach_sink(Sink write, void* context);
  // Every write of this stream's bytes first writes what `other` holds, so
  // that a file receiving both (2>&1) gets their lines in the order in which
  // they would arrive if `other` wrote each line at once.
  void write_first(TextOutput& other) { write_first_ = &other; }

  // Writes text with every "\n" turned into CR LF.
  void put_text(std::string_view text);
  // Writes one line and its CR LF end; the line itself holds no "\n".
  void put_line(std::string_view line);

  // Lines that already end in CR LF, written out where puts of the lines
  // one by one would write them.
  void put_ended_lines(std::string_view lines);

  // Room in the buffer for a line of at most `size` characters (at most
  // longest_line_reservation), to be written in place and ended by end_line
  // with a pointer behind its last character; saves a copy on the hot paths.
  // Inline: the programs' loops call them for every line.
  char* line_space(std::size_t size) {
    if (length_ + size + crlf_end.size() > buffer_size) [[unlikely]]
      flush();
    // After a lost write the buffer stays empty and takes what comes.
    return buffer_.data() + length_;
  }
  void end_line(char* end) {
    length_ = static_cast<std::size_t>(end - buffer_.data());
    std::memcpy(buffer_.data() + length_, crlf_end.data(), crlf_end.size());
    length_ += crlf_end.size();
    if (flush_each_put_ || length_ > flush_threshold || failed_) [[unlikely]]
      after_put();
  }

  // False when output was lost, now or earlier.
  bool flush();
  bool failed() const { return failed_; }

 private:
  void put_raw(std::string_view bytes);
  void after_put();
  // The bytes to the descriptor or the capture; a lost write marks the stream failed.
  void write_out(std::string_view bytes);

  static constexpr std::string_view crlf_end = "\r\n";
  static constexpr std::size_t buffer_size = 1 << 16;
  // The buffer is written out once it holds more than this, so the room
  // behind always takes the longest line any program reserves, and writes
  // fall at the same places whatever a line reserves: a file that receives
  // both streams sees their lines in an order that depends on the text alone.
  static constexpr std::size_t flush_threshold = buffer_size - longest_line_reservation;
  std::array<char, buffer_size> buffer_{};
  std::size_t length_ = 0;
  int fd_ = -1;
  Sink sink_ = nullptr;
  void* sink_context_ = nullptr;
  TextOutput* write_first_ = nullptr;
  TextOutput* failure_report_ = nullptr;
  bool flush_each_put_ = false;
  bool failed_ = false;
  ClosedPipe closed_pipe_means_ = ClosedPipe::failure;
  bool closed_pipe_ = false;  // the failed write met a pipe whose reader went, and that ends the run

  friend int finish_output(Streams& streams, int status);
  friend int run_on_standard_streams(int (*core)(Streams&, int, char**), int argc, char** argv);
  bool reported_ = false;
};

class LineInput {
 public:
  // A read that fails writes its message to failure_messages and ends the run.
  void attach_fd(int fd, TextOutput& failure_messages);
  // The same, for a descriptor whose first bytes were already read to look
  // at them: they come first. At most block_size of them.
  void attach_fd_after(int fd, std::string_view first_bytes, TextOutput& failure_messages);
  void attach_memory(std::string_view bytes);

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
  TextOutput* failure_messages_ = nullptr;
  bool ended_ = false;
  void (*before_failure_)(void* context) = nullptr;
  void* before_failure_context_ = nullptr;

  void find_end_of_text();
};

// read(2) that goes on after a signal and waits for a descriptor that a
// parent handed over non-blocking; the bytes read (0 at end of input), or -1.
long read_when_ready(int fd, char* buffer, std::size_t size);

// The three standard streams of one program run. Whoever runs a program
// (main, the page's entry, a test) makes them and passes them down; about
// 256 KiB of buffers, so they are made on the heap.
struct Streams {
  LineInput in;
  TextOutput out;
  TextOutput err;
};

std::unique_ptr<Streams> make_streams();

// Binds the three streams to file descriptors 0, 1 and 2; closed_pipe says
// what a closed pipe on standard output means.
void attach_standard_streams(Streams& streams, ClosedPipe closed_pipe = ClosedPipe::failure);

// The next line of the input that starts with the prefix; the input ending
// first writes "*Error - Unexpected EOF." to `messages` and ends the run.
std::string_view skip_to_prefix_or_fail(LineInput& input, std::string_view prefix, TextOutput& messages);

// Writes the fixed message to the stream and ends the run with the status.
[[noreturn]] void fail(TextOutput& stream, std::string_view message, int status = 1);

// Flushes both output streams; a lost write turns the status into 1 with
// "*Error - can't write output." on standard error.
int finish_output(Streams& streams, int status);

using ProgramCore = int (*)(Streams& streams, int argc, char** argv);

// Runs a program's core to its end, whichever way it ends, and finishes the output.
int run_program(ProgramCore core, Streams& streams, int argc, char** argv);

// The same for a core that takes its caller's context (a run's part, say).
using ContextCore = int (*)(const void* context, Streams& streams, int argc, char** argv);
int run_program(ContextCore core, const void* context, Streams& streams, int argc, char** argv);

// A program's whole run on file descriptors 0, 1 and 2, as its main runs it.
// A closed output pipe ends it by SIGPIPE where the caller left that signal
// at its default, and is reported as a failed write where it ignores or blocks it.
int run_on_standard_streams(ProgramCore core, int argc, char** argv);

struct CapturedRun {
  int status;
  std::string out;
  std::string err;
};

// Runs a program's core in this process on the given standard input bytes,
// with both output streams captured.
CapturedRun run_captured(ProgramCore core, int argc, char** argv, std::string_view input);
CapturedRun run_captured(ContextCore core, const void* context, int argc, char** argv, std::string_view input);

}  // namespace track
