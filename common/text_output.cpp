/*
 * Gathers output in a fixed buffer and hands it on in large writes, to a descriptor or to a sink
 * callback. The put functions copy bytes in through put_raw and end with after_put, which decides
 * whether to flush and turns a lost write into the end of the run. Once a write is lost, failed_
 * stays set until the next attach and later bytes are dropped.
 */
#include "text_output.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "descriptor_io.h"

namespace track {

namespace {

constexpr std::string_view crlf = "\r\n";
constexpr std::string_view write_failure_message = "*Error - can't write output.\n";

}  // namespace

// Bytes still in the buffer are discarded, not written, and the write_first link is cleared, so
// that link has to be set after attaching.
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
    // A put longer than the free room goes out in pieces, flushing each time the buffer is full.
    if (length_ == buffer_size && !flush()) return;
    const std::size_t n = std::min(bytes.size(), buffer_size - length_);
    std::memcpy(buffer_.data() + length_, bytes.data(), n);
    length_ += n;
    bytes.remove_prefix(n);
  }
}

void TextOutput::after_put() {
  if ((flush_each_put_ || length_ > flush_threshold) && !failed_) flush();
  // Emptying the buffer after a loss keeps room for callers that go on putting lines.
  if (failed_) length_ = 0;
  if (failed_ && failure_report_ != nullptr && !reported_) {
    // Set before fail, which throws, so that the loss is reported once.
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
  // Runs once for the whole text, so even a stream that flushes each put gets several lines in one
  // write, if they fit the buffer.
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
    // Finds the first line end that takes the total past the threshold: with 64000 bytes held and
    // a threshold of 64512, the search starts at index 512, where a line feed makes 64513. The min
    // keeps the subtraction from wrapping when more is already held.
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
  } else if (!write_all_when_ready(fd_, bytes.data(), bytes.size())) {
    failed_ = true;
    // errno is read straight after the failed write, before another call can change it.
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

// Unlike after_put, this reports without throwing, so the caller gets the result back; a loss
// already reported adds no second message.
bool TextOutput::flush_and_report(TextOutput& report) {
  if (!flush() && !reported_) {
    reported_ = true;
    if (!closed_pipe_) report.put_text(write_failure_message);
  }
  return !failed_;
}

void fail(TextOutput& stream, std::string_view message, int status) {
  stream.put_text(message);
  throw RunEnd{status};
}

}  // namespace track
