// The drive-log file as the walk reads it: reads at a position, seeks from
// the start or the end, all through two windows of the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace drive_log {

enum class Origin { start, end };

// The walk goes back and forth between the directory and the blocks, so one
// window keeps the place it left while the other serves the place it goes
// to, and a seek into either costs nothing. Positions are 64-bit; a file
// that cannot seek is refused as the format needs it.
class InputFile {
 public:
  InputFile() = default;
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() { close(); }

  // Opens the file for reading only; false for a missing or unreadable file or a directory.
  bool open(const char* path);
  void close();

  std::int64_t position() const { return position_; }
  bool seek(std::int64_t offset, Origin origin);
  // Inline where the current window holds all of it, as it does for nearly every record.
  bool read(unsigned char* destination, std::size_t length) {
    const Window& window = windows_[current_];
    if (window.holds(position_) && length <= window.left_from(position_)) {
      std::memcpy(destination, window.bytes.get() + (position_ - window.start), length);
      position_ += static_cast<std::int64_t>(length);
      return true;
    }
    return read_across(destination, length);
  }
  // Passes over bytes that must be present but are not kept.
  bool skip(std::uint64_t length);

 private:
  // Large enough that a block's records come in few reads. In the page each
  // read is a FileReaderSync call through WORKERFS, which costs far more than
  // its bytes: there the windows are 16 MiB.
#if defined(__EMSCRIPTEN__)
  static constexpr std::size_t window_size = std::size_t{1} << 24;
#else
  static constexpr std::size_t window_size = std::size_t{1} << 16;
#endif

  // A window's bytes are taken when it is first filled, as many as the file
  // can give it, and never zeroed: a read fills them before anything reads
  // them, and only `length` of them count. A page's folder of day logs
  // opens each file several times, and zeroing two 16 MiB windows a time
  // cost more than reading the file.
  struct Window {
    std::int64_t start = 0;
    std::size_t length = 0;
    std::size_t capacity = 0;
    std::unique_ptr<unsigned char[]> bytes;
    bool holds(std::int64_t at) const { return at >= start && at < start + static_cast<std::int64_t>(length); }
    // The bytes from a position that the window holds to its end.
    std::size_t left_from(std::int64_t at) const { return length - static_cast<std::size_t>(at - start); }
  };

  const Window* window_at_position();
  bool read_across(unsigned char* destination, std::size_t length);

  int fd_ = -1;
  bool regular_ = false;
  bool seekable_ = false;
  std::int64_t position_ = 0;
  std::size_t room_ = window_size;  // a window's bytes for this file: the window's size, or the whole of a smaller file
  std::array<Window, 2> windows_{};
  std::size_t current_ = 0;
};

}  // namespace drive_log
