// Text output with MS-DOS line rules: CR LF on every line, made here and
// nowhere else. A lost write is told once; fail() ends a run with its message.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace track {

// Thrown by fail() and caught only by run_program() and the in-process driver.
struct RunEnd {
  int status;
};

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
  // The same, and a lost write that no message has told yet is told on
  // `report` (with no message where a closed pipe ends the run): the run's end.
  bool flush_and_report(TextOutput& report);
  // The lost write met a pipe whose reader went, and that ends the run.
  bool met_closed_pipe() const { return closed_pipe_; }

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
  bool reported_ = false;
};

// Writes the fixed message to the stream and ends the run with the status.
[[noreturn]] void fail(TextOutput& stream, std::string_view message, int status = 1);

}  // namespace track
