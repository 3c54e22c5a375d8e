#include "text_io.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "track_text.h"

namespace track {

namespace {

constexpr std::string_view crlf = "\r\n";
constexpr std::string_view write_failure_message = "*Error - can't write output.\n";
constexpr std::string_view read_failure_message = "*Error - can't read input.\n";
constexpr std::string_view memory_failure_message = "*Error - not enough memory.\n";

// A descriptor that a parent handed over non-blocking is only not ready
// yet: wait until it is. False when even the wait fails.
bool wait_until_ready(int fd, short events) {
  pollfd ready{fd, events, 0};
  for (;;) {
    if (::poll(&ready, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

bool is_not_ready(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

bool write_all(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (is_not_ready(errno) && wait_until_ready(fd, POLLOUT)) continue;
      return false;
    }
    data += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

long read_when_ready(int fd, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, buffer, size);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    if (is_not_ready(errno) && wait_until_ready(fd, POLLIN)) continue;
    return -1;
  }
}

void TextOutput::attach_fd(int fd, bool flush_each_put, TextOutput* failure_report, ClosedPipe closed_pipe) {
  fd_ = fd;
  closed_pipe_means_ = closed_pipe;
  sink_ = nullptr;
  write_first_ = nullptr;
  flush_each_put_ = flush_each_put;
  failure_report_ = failure_report;
  length_ = 0;
  failed_ = false;
  closed_pipe_ = false;
  reported_ = false;
}

void TextOutput::attach_capture(std::string* sink) {
  attach_sink([](void* context, std::string_view bytes) { static_cast<std::string*>(context)->append(bytes); }, sink);
}

void TextOutput::attach_sink(Sink write, void* context) {
  fd_ = -1;
  sink_ = write;
  sink_context_ = context;
  write_first_ = nullptr;
  flush_each_put_ = false;
  failure_report_ = nullptr;
  closed_pipe_means_ = ClosedPipe::failure;
  length_ = 0;
  failed_ = false;
  closed_pipe_ = false;
  reported_ = false;
}

void TextOutput::put_raw(std::string_view bytes) {
  if (failed_) return;
  while (!bytes.empty()) {
    if (length_ == buffer_size && !flush()) return;
    const std::size_t n = std::min(bytes.size(), buffer_size - length_);
    std::memcpy(buffer_.data() + length_, bytes.data(), n);
    length_ += n;
    bytes.remove_prefix(n);
  }
}

void TextOutput::after_put() {
  if ((flush_each_put_ || length_ > flush_threshold) && !failed_) flush();
  if (failed_) length_ = 0;
  if (failed_ && failure_report_ != nullptr && !reported_) {
    reported_ = true;
    // A reader that went (| head) is no failure to report: the run just ends.
    fail(*failure_report_, closed_pipe_ ? std::string_view{} : write_failure_message);
  }
}

void TextOutput::put_text(std::string_view text) {
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    if (newline == std::string_view::npos) {
      put_raw(text);
      break;
    }
    put_raw(text.substr(0, newline));
    put_raw(crlf);
    text.remove_prefix(newline + 1);
  }
  after_put();
}

void TextOutput::put_line(std::string_view line) {
  if (length_ + line.size() + crlf.size() <= buffer_size) {
    std::memcpy(buffer_.data() + length_, line.data(), line.size());
    length_ += line.size();
    std::memcpy(buffer_.data() + length_, crlf.data(), crlf.size());
    length_ += crlf.size();
  } else {
    put_raw(line);
    put_raw(crlf);
  }
  after_put();
}

void TextOutput::put_ended_lines(std::string_view lines) {
  if (failed_) return;
  if (flush_each_put_) {
    while (!lines.empty()) {
      const std::size_t end = std::min(lines.size(), lines.find('\n') + 1);
      put_raw(lines.substr(0, end));
      after_put();
      lines.remove_prefix(end);
    }
    return;
  }
  // Puts one by one would write the buffer out after the first line that
  // ends past the threshold, again and again. The bytes up to the last of
  // those writes go out here straight from the lines, in one write behind
  // the other stream's and the buffer's: with nothing put in between, the
  // file receives the same bytes in the same order.
  std::size_t written_end = 0;
  std::size_t held = length_;
  while (held + (lines.size() - written_end) > flush_threshold) {
    const std::size_t line_end = lines.find('\n', written_end + flush_threshold - std::min(held, flush_threshold));
    if (line_end == std::string_view::npos) break;
    written_end = line_end + 1;
    held = 0;
  }
  if (written_end > 0) {
    if (write_first_ != nullptr) write_first_->flush();
    if (length_ > 0) write_out({buffer_.data(), length_});
    length_ = 0;
    write_out(lines.substr(0, written_end));
  }
  put_raw(lines.substr(written_end));
  after_put();
}

void TextOutput::write_out(std::string_view bytes) {
  if (failed_) return;
  if (sink_ != nullptr) {
    sink_(sink_context_, bytes);
  } else if (!write_all(fd_, bytes.data(), bytes.size())) {
    failed_ = true;
    closed_pipe_ = errno == EPIPE && closed_pipe_means_ == ClosedPipe::ends_the_run;
  }
}

bool TextOutput::flush() {
  if (failed_) return false;
  if (length_ == 0) return true;
  if (write_first_ != nullptr) write_first_->flush();
  write_out({buffer_.data(), length_});
  length_ = 0;
  return !failed_;
}

void LineInput::attach_fd(int fd, TextOutput& failure_messages) {
  fd_ = fd;
  failure_messages_ = &failure_messages;
  before_failure_ = nullptr;
  data_ = block_.data();
  begin_ = end_ = end_of_text_ = 0;
  ended_ = false;
  cut_ = max_line_length;
}

void LineInput::attach_fd_after(int fd, std::string_view first_bytes, TextOutput& failure_messages) {
  attach_fd(fd, failure_messages);
  end_ = std::min(first_bytes.size(), block_.size());
  if (end_ > 0) std::memcpy(block_.data(), first_bytes.data(), end_);
  find_end_of_text();
}

void LineInput::attach_memory(std::string_view bytes) {
  fd_ = -1;
  failure_messages_ = nullptr;
  before_failure_ = nullptr;
  cut_ = max_line_length;
  data_ = bytes.data();
  begin_ = 0;
  end_ = bytes.size();
  ended_ = false;
  find_end_of_text();
}

void LineInput::find_end_of_text() {
  // An empty view may have no data at all, which memchr must not see.
  const auto* stop =
      end_ > begin_ ? static_cast<const char*>(std::memchr(data_ + begin_, end_of_text, end_ - begin_)) : nullptr;
  end_of_text_ = stop != nullptr ? static_cast<std::size_t>(stop - data_) : end_;
}

bool LineInput::refill() {
  if (fd_ < 0) return false;
  const long got = read_when_ready(fd_, block_.data(), block_.size());
  if (got < 0) {
    if (before_failure_ != nullptr) {
      void (*const step)(void*) = before_failure_;
      before_failure_ = nullptr;
      step(before_failure_context_);
    }
    // Only a descriptor is read, and attach_fd names where its failures go.
    fail(*failure_messages_, read_failure_message);
  }
  begin_ = 0;
  end_ = static_cast<std::size_t>(got);
  find_end_of_text();
  return got > 0;
}

std::optional<std::string_view> LineInput::next_line_across() {
  if (ended_) return std::nullopt;
  std::size_t total = 0;  // characters of this line seen so far, before any cut
  char last = '\0';
  bool any = false;
  for (;;) {
    if (begin_ == end_ && !refill()) {
      ended_ = true;
      if (!any) return std::nullopt;
      return std::string_view(line_.data(), std::min(total, cut_));
    }
    const char* start = data_ + begin_;
    const std::size_t available = end_ - begin_;
    const auto* newline = static_cast<const char*>(std::memchr(start, '\n', available));
    std::size_t piece = newline != nullptr ? static_cast<std::size_t>(newline - start) : available;
    if (begin_ + piece > end_of_text_) {
      piece = end_of_text_ - begin_;
      newline = nullptr;
      ended_ = true;
    }
    const bool complete = newline != nullptr || ended_;
    if (complete && !any) {
      // The whole line lies in the block: hand it out without a copy.
      begin_ += piece + 1;
      if (newline != nullptr && piece > 0 && start[piece - 1] == '\r') --piece;
      if (ended_ && piece == 0) return std::nullopt;
      return std::string_view(start, std::min(piece, cut_));
    }
    if (total < cut_ + 1) {
      std::memcpy(line_.data() + total, start, std::min(piece, cut_ + 1 - total));
    }
    if (piece > 0) last = start[piece - 1];
    total += piece;
    any = true;
    if (complete) {
      begin_ += piece + 1;
      if (newline != nullptr && last == '\r') --total;
      return std::string_view(line_.data(), std::min(total, cut_));
    }
    begin_ = end_;
  }
}

std::unique_ptr<Streams> make_streams() { return std::make_unique<Streams>(); }

void attach_standard_streams(Streams& streams, ClosedPipe closed_pipe) {
  streams.in.attach_fd(STDIN_FILENO, streams.err);
  streams.out.attach_fd(STDOUT_FILENO, ::isatty(STDOUT_FILENO) == 1, &streams.err, closed_pipe);
  // A terminal shows each message at once. Elsewhere messages wait in the
  // buffer, a write per line being most of the time of a file of many
  // blocks, and go out before any output written after them.
  streams.err.attach_fd(STDERR_FILENO, ::isatty(STDERR_FILENO) == 1, nullptr);
  streams.out.write_first(streams.err);
}

std::string_view skip_to_prefix_or_fail(LineInput& input, std::string_view prefix, TextOutput& messages) {
  std::string_view line;
  do {
    if (!input.next_line(line)) fail(messages, unexpected_eof_message);
  } while (!line.starts_with(prefix));
  return line;
}

void fail(TextOutput& stream, std::string_view message, int status) {
  stream.put_text(message);
  throw RunEnd{status};
}

int finish_output(Streams& streams, int status) {
  TextOutput& out = streams.out;
  if (!out.flush() && !out.reported_) {
    out.reported_ = true;
    if (!out.closed_pipe_) streams.err.put_text(write_failure_message);
  }
  if (out.failed()) status = 1;
  streams.err.flush();
  return status;
}

namespace {

// A program's core as a core that takes a context: the core itself.
int call_program_core(const void* program, Streams& streams, int argc, char** argv) {
  return (*static_cast<const ProgramCore*>(program))(streams, argc, argv);
}

}  // namespace

int run_program(ProgramCore core, Streams& streams, int argc, char** argv) {
  return run_program(call_program_core, &core, streams, argc, argv);
}

int run_program(ContextCore core, const void* context, Streams& streams, int argc, char** argv) {
  int status = 0;
  try {
    status = core(context, streams, argc, argv);
  } catch (const RunEnd& end) {
    status = end.status;
  } catch (const std::bad_alloc&) {
    // Only a run's start takes memory (its buffers, batches, datum roads):
    // nothing was converted, and the run says why it stops.
    streams.err.put_text(memory_failure_message);
    status = 1;
  }
  return finish_output(streams, status);
}

namespace {

// Whether SIGPIPE, as the caller handed it over, would end the process: at
// its default disposition and not blocked. A caller that ignores it (a
// daemon, a supervisor, Python's subprocess without restore_signals) wants a
// closed pipe told as a failed write, as filters then tell it.
bool closed_pipe_signal_ends_process() {
  struct sigaction on_entry {};
  sigset_t blocked;
  if (::sigaction(SIGPIPE, nullptr, &on_entry) != 0 || ::sigprocmask(SIG_BLOCK, nullptr, &blocked) != 0) return false;
  return on_entry.sa_handler == SIG_DFL && ::sigismember(&blocked, SIGPIPE) == 0;
}

}  // namespace

int run_on_standard_streams(ProgramCore core, int argc, char** argv) {
  // Where the signal would end the run, a closed output pipe shows as a
  // failed write instead until the messages so far are written; the run then
  // ends as a filter on a closed pipe ends, by SIGPIPE.
  const ClosedPipe closed_pipe = closed_pipe_signal_ends_process() ? ClosedPipe::ends_the_run : ClosedPipe::failure;
  if (closed_pipe == ClosedPipe::ends_the_run) ::signal(SIGPIPE, SIG_IGN);
  std::unique_ptr<Streams> streams;
  try {
    streams = make_streams();
  } catch (const std::bad_alloc&) {
    TextOutput err;
    err.attach_fd(STDERR_FILENO, false, nullptr);
    err.put_text(memory_failure_message);
    err.flush();
    return 1;
  }
  attach_standard_streams(*streams, closed_pipe);
  const int status = run_program(core, *streams, argc, argv);
  if (streams->out.closed_pipe_) {
    ::signal(SIGPIPE, SIG_DFL);
    ::raise(SIGPIPE);
  }
  return status;
}

CapturedRun run_captured(ProgramCore core, int argc, char** argv, std::string_view input) {
  return run_captured(call_program_core, &core, argc, argv, input);
}

CapturedRun run_captured(ContextCore core, const void* context, int argc, char** argv, std::string_view input) {
  CapturedRun run{0, {}, {}};
  const std::unique_ptr<Streams> streams = make_streams();
  streams->in.attach_memory(input);
  streams->out.attach_capture(&run.out);
  streams->err.attach_capture(&run.err);
  run.status = run_program(core, context, *streams, argc, argv);
  return run;
}

}  // namespace track
