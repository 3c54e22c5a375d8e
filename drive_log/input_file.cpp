/*
 * Serves reads from a descriptor through two buffers, with position_ as the one cursor: pread is
 * given it as the offset, so the descriptor's own offset, which seek moves to find the size, has
 * no effect on what is read. A successful open has to come first, as it resets position_ and both
 * windows. A seek moves only position_ and the choice of window; bytes are fetched later, when
 * read_across or skip calls window_at_position.
 */
#include "input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace drive_log {

bool InputFile::open(const char* path) {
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
  // A regular file of 1000 bytes gets 1000-byte windows and an empty one a single byte, so a
  // buffer never has size zero.
  room_ = regular_
              ? std::clamp<std::size_t>(static_cast<std::size_t>(std::max<off_t>(status.st_size, 0)), 1, window_size)
              : window_size;
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
  position_ = 0;
  // With length 0 a window holds no position, so bytes of a file opened earlier cannot be served;
  // the buffers stay for reuse.
  for (Window& window : windows_) window.length = 0;
  current_ = 0;
  return true;
}

void InputFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool InputFile::seek(std::int64_t offset, Origin origin) {
  if (!seekable_) return false;
  std::int64_t target = offset;
  if (origin == Origin::end) {
    const off_t size = ::lseek(fd_, 0, SEEK_END);
    if (size < 0) return false;
    target += size;
  }
  if (target < 0) return false;
  // A target past the end is accepted here; the next read of bytes there fails.
  position_ = target;
  if (!windows_[current_].holds(target)) {
    // The other window, which holds the target or is the one to give up.
    current_ = 1 - current_;
    if (!windows_[current_].holds(target)) windows_[current_].length = 0;
  }
  return true;
}

// With 10 bytes wanted and 4 left in the window, copies 4, refills at the new position and copies
// 6. On failure position_ stays behind the bytes already copied.
bool InputFile::read_across(unsigned char* destination, std::size_t length) {
  while (length > 0) {
    const Window* const window = window_at_position();
    if (window == nullptr) return false;
    const auto begin = static_cast<std::size_t>(position_ - window->start);
    const std::size_t n = std::min(length, window->length - begin);
    std::memcpy(destination, window->bytes.get() + begin, n);
    position_ += static_cast<std::int64_t>(n);
    destination += n;
    length -= n;
  }
  return true;
}

bool InputFile::skip(std::uint64_t length) {
  const Window& current = windows_[current_];
  if (length == 0 || (current.holds(position_) && length < current.left_from(position_))) {
    position_ += static_cast<std::int64_t>(length);
    return true;
  }
  if (regular_) {
    struct stat status {};
    if (::fstat(fd_, &status) != 0) return false;
    // Ending exactly at the file's end is allowed: from 90 in a 100-byte file, 10 passes and 11
    // fails with position_ unmoved.
    if (position_ + static_cast<std::int64_t>(length) > status.st_size) return false;
    position_ += static_cast<std::int64_t>(length);
    return true;
  }
  while (length > 0) {
    const Window* const window = window_at_position();
    if (window == nullptr) return false;
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(length, window->left_from(position_)));
    position_ += static_cast<std::int64_t>(n);
    length -= n;
  }
  return true;
}

// The current window, filled from the position when it does not hold it;
// nullptr at the end of the file or on a read error.
const InputFile::Window* InputFile::window_at_position() {
  Window& window = windows_[current_];
  if (window.holds(position_)) return &window;
  if (window.capacity < room_) {
    window.bytes.reset(new unsigned char[room_]);
    window.capacity = room_;
  }
  for (;;) {
    const ssize_t got = ::pread(fd_, window.bytes.get(), window.capacity, static_cast<off_t>(position_));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      window.length = 0;
      return nullptr;
    }
    window.start = position_;
    // A short read is enough, as the callers loop until they have their length.
    window.length = static_cast<std::size_t>(got);
    return &window;
  }
}

}  // namespace drive_log
