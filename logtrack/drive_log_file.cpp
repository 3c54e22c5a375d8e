#include "drive_log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "number_text.h"

namespace drive_log {

namespace {

using track::fail;
using track::standard_error;

// These two lack the asterisk of the other fatal messages; part of the output format.
constexpr std::string_view read_failure_message = "\nError - can't read.\n\n";
constexpr std::string_view seek_failure_message = "\nError - can't seek.\n\n";
// The misspellings and the missing blank in the third are part of the output format.
constexpr std::string_view time_warning = "Warnning - illegual time value skipped. (record ";
constexpr std::string_view latitude_warning = "Warnning - illegual Lat value skipped. (record ";
constexpr std::string_view longitude_warning = "Warnning - illegual Lon value skipped.(record ";

enum class Origin { start, end };

// The drive-log file, read through two windows of the file. The walk goes
// back and forth between the directory and the blocks, so one window keeps
// the place it left while the other serves the place it goes to, and a seek
// into either costs nothing. Positions are 64-bit; a file that cannot seek
// is refused as the format needs it.
class InputFile {
 public:
  bool open(const char* path) {
    // Non-blocking, so that a FIFO without a writer cannot hang the open.
    fd_ = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return false;
    struct stat status {};
    if (::fstat(fd_, &status) != 0 || S_ISDIR(status.st_mode)) {
      ::close(fd_);
      fd_ = -1;
      return false;
    }
    regular_ = S_ISREG(status.st_mode);
    seekable_ = ::lseek(fd_, 0, SEEK_CUR) >= 0;
    const int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    position_ = 0;
    for (Window& window : windows_) window.length = 0;
    current_ = 0;
    return true;
  }

  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::int64_t position() const { return position_; }

  bool seek(std::int64_t offset, Origin origin) {
    if (!seekable_) return false;
    std::int64_t target = offset;
    if (origin == Origin::end) {
      const off_t size = ::lseek(fd_, 0, SEEK_END);
      if (size < 0) return false;
      target += size;
    }
    if (target < 0) return false;
    position_ = target;
    if (!windows_[current_].holds(target)) {
      // The other window, which holds the target or is the one to give up.
      current_ = 1 - current_;
      if (!windows_[current_].holds(target)) windows_[current_].length = 0;
    }
    return true;
  }

  bool read(unsigned char* destination, std::size_t length) {
    while (length > 0) {
      const Window* const window = window_at_position();
      if (window == nullptr) return false;
      const auto begin = static_cast<std::size_t>(position_ - window->start);
      const std::size_t n = std::min(length, window->length - begin);
      std::memcpy(destination, window->bytes.data() + begin, n);
      position_ += static_cast<std::int64_t>(n);
      destination += n;
      length -= n;
    }
    return true;
  }

  // Passes over bytes that must be present but are not kept.
  bool skip(std::uint64_t length) {
    const Window& current = windows_[current_];
    if (length == 0 || (current.holds(position_) && length < current.left_from(position_))) {
      position_ += static_cast<std::int64_t>(length);
      return true;
    }
    if (regular_) {
      struct stat status {};
      if (::fstat(fd_, &status) != 0) return false;
      if (position_ + static_cast<std::int64_t>(length) > status.st_size) return false;
      position_ += static_cast<std::int64_t>(length);
      return true;
    }
    while (length > 0) {
      const Window* const window = window_at_position();
      if (window == nullptr) return false;
      const std::size_t n = std::min<std::uint64_t>(length, window->left_from(position_));
      position_ += static_cast<std::int64_t>(n);
      length -= n;
    }
    return true;
  }

 private:
  static constexpr std::size_t window_size = 1 << 16;

  struct Window {
    std::int64_t start = 0;
    std::size_t length = 0;
    std::array<unsigned char, window_size> bytes{};
    bool holds(std::int64_t at) const { return at >= start && at < start + static_cast<std::int64_t>(length); }
    // The bytes from a position that the window holds to its end.
    std::size_t left_from(std::int64_t at) const { return length - static_cast<std::size_t>(at - start); }
  };

  // The current window, filled from the position when it does not hold it;
  // nullptr at the end of the file or on a read error.
  const Window* window_at_position() {
    Window& window = windows_[current_];
    if (window.holds(position_)) return &window;
    for (;;) {
      const ssize_t got = ::pread(fd_, window.bytes.data(), window.bytes.size(), static_cast<off_t>(position_));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        window.length = 0;
        return nullptr;
      }
      window.start = position_;
      window.length = static_cast<std::size_t>(got);
      return &window;
    }
  }

  int fd_ = -1;
  bool regular_ = false;
  bool seekable_ = false;
  std::int64_t position_ = 0;
  std::array<Window, 2> windows_{};
  std::size_t current_ = 0;
};

InputFile input;
char* file_name = nullptr;
unsigned long long record_total = 0;
const Sink* sink = nullptr;

// A block text: at most text_capacity bytes and its terminating zero.
using BlockText = std::array<char, text_capacity + 1>;
BlockText first_text;
BlockText second_text;

// Every fatal condition of the walk ends here, after the program has closed what it writes.
[[noreturn]] void fail_walk(track::TextOutput& stream, std::string_view message) {
  sink->before_failure();
  fail(stream, message);
}

void read_or_fail(void* buffer, std::size_t size, std::size_t count) {
  if (!input.read(static_cast<unsigned char*>(buffer), size * count)) {
    fail_walk(standard_error(), read_failure_message);
  }
}

void seek_or_fail(std::int64_t offset, Origin origin) {
  if (!input.seek(offset, origin)) fail_walk(standard_error(), seek_failure_message);
}

std::uint32_t read_be32_or_fail() {
  std::array<unsigned char, 4> word{};
  read_or_fail(word.data(), word.size(), 1);
  return be32(word.data());
}

// Keeps the start of a text of any length and passes over the rest, so the
// fields behind it are read from their places.
void read_text_or_fail(BlockText& text, std::uint32_t length) {
  text.fill('\0');
  const std::size_t kept = std::min<std::size_t>(length, text_capacity);
  read_or_fail(text.data(), 1, kept);
  if (!input.skip(length - kept)) fail_walk(standard_error(), read_failure_message);
}

std::string_view text_view(const BlockText& text) { return {text.data(), std::strlen(text.data())}; }

// A format offset is a signed 32-bit value: 2^31 or more lies before the start.
std::int64_t format_offset(std::uint32_t offset) { return static_cast<std::int32_t>(offset); }

// The NYP shape is judged by the file's own name, the last path component.
bool names_nyp_file(char* name) {
  for (char* c = name; *c != '\0'; ++c) {
    if (*c >= 'a' && *c <= 'z') *c = static_cast<char>(*c - 'a' + 'A');
  }
  const std::string_view whole(name);
  const std::size_t slash = whole.rfind('/');
  const std::string_view own = slash == std::string_view::npos ? whole : whole.substr(slash + 1);
  return own.find(".NYP") != std::string_view::npos;
}

void write_warning(std::string_view text, std::uint64_t record_index) {
  std::array<char, 80> line{};
  char* out = std::copy(text.begin(), text.end(), line.data());
  out = track::put_unsigned(out, record_index);
  *out++ = ')';
  standard_error().put_line({line.data(), static_cast<std::size_t>(out - line.data())});
}

void convert_block(std::int64_t block_offset) {
  seek_or_fail(block_offset, Origin::start);
  std::array<unsigned char, 4> unused{};
  read_or_fail(unused.data(), 2, 1);
  read_or_fail(unused.data(), 4, 1);
  read_text_or_fail(first_text, read_be32_or_fail());
  for (int word = 0; word < 11; ++word) read_or_fail(unused.data(), 4, 1);
  read_or_fail(unused.data(), 1, 1);
  read_text_or_fail(second_text, read_be32_or_fail());
  const std::uint32_t record_count = read_be32_or_fail();

  std::array<char, 32> count{};
  char* count_end = track::put_unsigned(count.data(), record_count);
  std::string_view count_text(count.data(), static_cast<std::size_t>(count_end - count.data()));
  // "%s(%ld records) on %s\n"
  std::string summary;
  summary.reserve(text_capacity * 2 + 48);
  summary += text_view(first_text);
  summary += '(';
  summary += count_text;
  summary += " records) on ";
  summary += text_view(second_text);
  summary += '\n';
  standard_error().put_text(summary);
  sink->block_start(BlockHeader{text_view(first_text), text_view(second_text), record_count});

  BlockState block;
  std::array<unsigned char, record_size> bytes{};
  // 64 bits, so a count of 2^32 - 1 cannot wrap the index.
  for (std::uint64_t index = 1; index <= record_count; ++index) {
    read_or_fail(bytes.data(), record_size, 1);
    ++record_total;
    const DriveRecord record = decode_record(bytes.data());
    const Judgement judgement = judge_record(block, record);
    switch (judgement.verdict) {
      case Verdict::accepted:
        sink->point(record, judgement);
        break;
      case Verdict::bad_time:
        write_warning(time_warning, index);
        break;
      case Verdict::bad_latitude:
        write_warning(latitude_warning, index);
        break;
      case Verdict::bad_longitude:
        write_warning(longitude_warning, index);
        break;
    }
  }
  sink->block_end();
}

void convert_nyp_file(track::TextOutput& messages) {
  seek_or_fail(0, Origin::end);
  const std::int64_t file_size = input.position();
  seek_or_fail(file_size - static_cast<std::int64_t>(trailer_size), Origin::start);
  std::array<unsigned char, trailer_size> trailer{};
  read_or_fail(trailer.data(), trailer.size(), 1);
  const std::string_view signature(reinterpret_cast<const char*>(trailer.data()) + trailer_signature_offset,
                                   nyp_signature.size());
  if (signature != nyp_signature) {
    std::string message = "\n*Error - Unknown format file -- '";
    message += file_name;
    message += "' !\n";
    fail(messages, message);
  }
  sink->data_start();

  std::int64_t resume = format_offset(be32(trailer.data() + trailer_directory_offset));
  std::array<unsigned char, entry_size> entry{};
  for (;;) {
    seek_or_fail(resume, Origin::start);
    for (;;) {
      read_or_fail(entry.data(), entry.size(), 1);
      if (be32(entry.data() + entry_end_offset) == 0) return;
      const std::string_view tag(reinterpret_cast<const char*>(entry.data()) + entry_tag_offset, log_block_tag.size());
      if (tag == log_block_tag) break;
    }
    resume = input.position();
    convert_block(format_offset(be32(entry.data() + entry_block_offset)));
  }
}

}  // namespace

void open_or_fail(const char* path, track::TextOutput& messages) {
  input.close();
  record_total = 0;
  if (input.open(path)) return;
  std::string message = "\n*Error - can't open NYP file -- '";
  message += path;
  message += "' !\n";
  fail(messages, message);
}

void convert_file(char* name, const Sink& program, track::TextOutput& messages) {
  sink = &program;
  file_name = name;
  if (names_nyp_file(file_name)) {
    convert_nyp_file(messages);
  } else {
    sink->data_start();
    convert_block(0);
  }
  input.close();
}

unsigned long long records_read() { return record_total; }

}  // namespace drive_log
