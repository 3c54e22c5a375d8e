#include "descriptor_io.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace track {

namespace {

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

bool write_all_when_ready(int fd, const char* data, std::size_t length) {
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

}  // namespace track
