/*
 * Hands out text lines from a descriptor or from memory, as views where a line lies whole in the
 * current block and as a copy in line_ where it spans blocks. An attach call resets all state, so
 * cuts, limits and failure steps are set after it. next_line_across takes what the inline path
 * leaves, calling refill when begin_ reaches end_; once ended_ is set, each call gives nothing
 * until the next attach.
 */
#include "line_input.h"

#include <algorithm>
#include <cstring>

#include "descriptor_io.h"
#include "track_text.h"

namespace track {

namespace {

constexpr std::string_view read_failure_message = "*Error - can't read input.\n";

}  // namespace

void LineInput::attach_fd(int fd, TextOutput& failure_messages) {
  fd_ = fd;
  left_ = unlimited;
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

// The bytes are not copied: they must outlive the lines handed out.
void LineInput::attach_memory(std::string_view bytes) {
  fd_ = -1;
  left_ = unlimited;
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
  // An index into data_: "ab", Ctrl-Z, "c" gives 2; without a Ctrl-Z it equals end_, so no line
  // can run past it.
  end_of_text_ = stop != nullptr ? static_cast<std::size_t>(stop - data_) : end_;
}

bool LineInput::refill() {
  if (fd_ < 0 || left_ == 0) return false;
  const long got =
      read_when_ready(fd_, block_.data(), static_cast<std::size_t>(std::min<std::uint64_t>(block_.size(), left_)));
  if (got < 0) {
    if (before_failure_ != nullptr) {
      void (*const step)(void*) = before_failure_;
      // Cleared before the call, so that the step runs at most once.
      before_failure_ = nullptr;
      step(before_failure_context_);
    }
    // Only a descriptor is read, and attach_fd names where its failures go.
    fail(*failure_messages_, read_failure_message);
  }
  begin_ = 0;
  end_ = static_cast<std::size_t>(got);
  // Only bytes read here count against the limit, not those attach_fd_after put in the block.
  if (left_ != unlimited) left_ -= end_;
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
    // The line feed found, or the block's end, lies behind the Ctrl-Z: the line stops there and is
    // the last.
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
    // Kept apart from line_, as a CR may lie beyond the cut or in an earlier block: "ab\r" then
    // "\n" gives total 3, then 2.
    if (piece > 0) last = start[piece - 1];
    total += piece;
    any = true;
    if (complete) {
      begin_ += piece + 1;
      if (newline != nullptr && last == '\r') --total;
      return std::string_view(line_.data(), std::min(total, cut_));
    }
    // The next refill overwrites the block, which is why the piece was copied.
    begin_ = end_;
  }
}

std::string_view skip_to_prefix_or_fail(LineInput& input, std::string_view prefix, TextOutput& messages) {
  std::string_view line;
  do {
    if (!input.next_line(line)) fail(messages, unexpected_eof_message);
  } while (!line.starts_with(prefix));
  return line;
}

}  // namespace track
