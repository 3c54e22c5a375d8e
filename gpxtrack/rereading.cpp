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

bool Rereading::in_gpx_order(const OrderCheck& check, track::TextOutput& messages,
                             documents::DocumentPipeline& pipeline) {
  open_or_fail(messages, pipeline);
  const auto fail_to_read = [&] { fail_closed(messages, pipeline); };
  constexpr std::size_t block_size = 1 << 20;
  const std::unique_ptr<char[]> block(new char[block_size]);
  Section reached = Section::none;
  // The block starts at a line's start: the bytes kept from the block
  // before are the line whose end was not read yet. A line longer than a
  // block is looked at by its start, and its rest skipped.
  std::size_t kept = 0;
  bool skipping = false;
  for (bool ended = false; !ended;) {
    const long got = track::read_when_ready(fd_, block.get() + kept, block_size - kept);
    if (got < 0) fail_to_read();
    ended = got == 0;
    const std::string_view bytes(block.get(), kept + static_cast<std::size_t>(got));
    std::size_t next = 0;
    if (skipping) {
      const std::size_t end = bytes.find('\n');
      skipping = end == std::string_view::npos;
      next = skipping ? bytes.size() : end + 1;
    }
    // Where the last line whose end is not read yet starts (at the end where the file has ended).
    const std::size_t last_end = bytes.rfind('\n');
    const std::size_t tail = ended || last_end == std::string_view::npos ? (ended ? bytes.size() : 0) : last_end + 1;
    const std::size_t whole_lines_end = std::max(next, tail);
    const auto section_at = [&](std::size_t start) {
      return check.section_of(check.state,
                              bytes.substr(start, std::min(OrderCheck::line_start_length, bytes.size() - start)));
    };
    // Line by line until the first track's line.
    while (reached != Section::tracks && next < whole_lines_end) {
      const Section section = section_at(next);
      if (section != Section::none && section < reached) return false;
      if (section != Section::none) reached = section;
      next = bytes.find('\n', next) + 1;
      if (next == 0) next = bytes.size();
    }
    // From there on only a line that starts with a late letter matters.
    if (reached == Section::tracks) {
      for (const char letter : check.late_letters) {
        for (std::size_t at = next; at < whole_lines_end;) {
          const void* const found = std::memchr(bytes.data() + at, letter, whole_lines_end - at);
          if (found == nullptr) break;
          const auto place = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
          at = place + 1;
          if (place != next && bytes[place - 1] != '\n') continue;
          const Section section = section_at(place);
          if (section != Section::none && section < Section::tracks) return false;
        }
      }
      next = whole_lines_end;
    }
    kept = bytes.size() - next;
    if (ended || kept == block_size) {
      // A line as long as the block: its start was looked at where it mattered.
      if (kept == block_size) {
        const Section section = section_at(next);
        if (section != Section::none && section < reached) return false;
        if (section != Section::none) reached = std::max(reached, section);
      }
      skipping = kept == block_size;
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
