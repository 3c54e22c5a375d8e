#include "rereading.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string_view>

#include "descriptor_io.h"

namespace gpxtrack {

namespace {

constexpr std::string_view reread_failure_message = "*Error - can't read input.\n";

// The document closed first, so that what was written stays readable.
[[noreturn]] void fail_closed(track::TextOutput& messages, documents::DocumentPipeline& pipeline) {
  pipeline.end_document();
  track::fail(messages, reread_failure_message);
}

// The check of a file's order over blocks of it, in named steps. Each
// block starts at a line's start (the bytes kept from the block before are
// the line whose end was not read yet), or inside the rest of a line longer
// than a block, which is looked at by its start only. Up to the first
// track's line every line is looked at; from there on only a line that
// starts with one of the late letters can be out of order, and memchr finds
// those far faster than the lines could be walked.
class OrderScan {
 public:
  explicit OrderScan(const OrderCheck& check) : check_(check) {}

  // The block's whole lines; false where one is out of order. `next`
  // becomes the start of the line whose end is not read yet.
  bool look_at_lines(std::string_view bytes, bool ended, std::size_t& next) {
    next = skipping_ ? past_long_line(bytes) : 0;
    const std::size_t end = std::max(next, whole_lines_end(bytes, ended));
    if (!lines_before_tracks(bytes, next, end)) return false;
    if (reached_ != Section::tracks) return true;
    if (!late_lines(bytes, next, end)) return false;
    next = end;
    return true;
  }

  // A line as long as the block: its start is looked at, its rest skipped.
  bool look_at_long_line(std::string_view bytes) {
    skipping_ = true;
    return takes(section_at(bytes, 0));
  }

 private:
  // Whether a line of the section may stand here; then it is the furthest part reached.
  bool takes(Section section) {
    if (section == Section::none) return true;
    if (section < reached_) return false;
    reached_ = section;
    return true;
  }

  Section section_at(std::string_view bytes, std::size_t start) const {
    return check_.section_of(check_.state,
                             bytes.substr(start, std::min(OrderCheck::line_start_length, bytes.size() - start)));
  }

  // Behind the end of the long line the block before began, if it ends in this block.
  std::size_t past_long_line(std::string_view bytes) {
    const std::size_t end = bytes.find('\n');
    skipping_ = end == std::string_view::npos;
    return skipping_ ? bytes.size() : end + 1;
  }

  // Where the last line whose end is not read yet starts (at the end where the file has ended).
  static std::size_t whole_lines_end(std::string_view bytes, bool ended) {
    if (ended) return bytes.size();
    const std::size_t last_end = bytes.rfind('\n');
    return last_end == std::string_view::npos ? 0 : last_end + 1;
  }

  // Line by line until the first track's line.
  bool lines_before_tracks(std::string_view bytes, std::size_t& next, std::size_t end) {
    while (reached_ != Section::tracks && next < end) {
      if (!takes(section_at(bytes, next))) return false;
      next = bytes.find('\n', next) + 1;
      if (next == 0) next = bytes.size();
    }
    return true;
  }

  // Behind the first track's line, the lines that start with a late letter.
  bool late_lines(std::string_view bytes, std::size_t next, std::size_t end) {
    for (const char letter : check_.late_letters) {
      for (std::size_t at = next; at < end;) {
        const void* const found = std::memchr(bytes.data() + at, letter, end - at);
        if (found == nullptr) break;
        const auto place = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
        at = place + 1;
        if (place != next && bytes[place - 1] != '\n') continue;
        if (!takes(section_at(bytes, place))) return false;
      }
    }
    return true;
  }

  const OrderCheck& check_;
  Section reached_ = Section::none;
  bool skipping_ = false;
};

}  // namespace

void Rereading::open_or_fail(track::TextOutput& messages, documents::DocumentPipeline& pipeline) {
  close();
  fd_ = ::open(path_, O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) fail_closed(messages, pipeline);
}

void close_document_on_failure(track::LineInput& input, documents::DocumentPipeline& pipeline) {
  input.before_failure([](void* open) { static_cast<documents::DocumentPipeline*>(open)->end_document(); }, &pipeline);
}

void Rereading::restart(track::LineInput& input, track::TextOutput& messages, documents::DocumentPipeline& pipeline) {
  open_or_fail(messages, pipeline);
  input.attach_fd(fd_, messages);
  input.set_line_cut(track::LineInput::longest_cut);
  close_document_on_failure(input, pipeline);
}

void Rereading::restart_at(track::LineInput& input, track::TextOutput& messages, documents::DocumentPipeline& pipeline,
                           std::uint64_t offset, std::uint64_t length) {
  restart(input, messages, pipeline);
  if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) fail_closed(messages, pipeline);
  input.limit_to(length);
}

bool Rereading::in_gpx_order(const OrderCheck& check, track::TextOutput& messages,
                             documents::DocumentPipeline& pipeline) {
  open_or_fail(messages, pipeline);
  constexpr std::size_t block_size = 1 << 20;
  const std::unique_ptr<char[]> block(new char[block_size]);
  OrderScan scan(check);
  std::size_t kept = 0;
  for (bool ended = false; !ended;) {
    const long got = track::read_when_ready(fd_, block.get() + kept, block_size - kept);
    if (got < 0) fail_closed(messages, pipeline);
    ended = got == 0;
    const std::string_view bytes(block.get(), kept + static_cast<std::size_t>(got));
    std::size_t next = 0;
    if (!scan.look_at_lines(bytes, ended, next)) return false;
    kept = ended ? 0 : bytes.size() - next;
    if (kept == block_size) {
      if (!scan.look_at_long_line(bytes)) return false;
      kept = 0;
    }
    if (kept > 0) std::memmove(block.get(), bytes.data() + next, kept);
  }
  close();
  return true;
}

void Rereading::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace gpxtrack
