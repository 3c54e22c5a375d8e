// A pipe whose one end is non-blocking, as a parent may hand it over; for the
// tests that hold the streams to waiting where a write or read is not ready yet.
#pragma once

#include <fcntl.h>
#include <unistd.h>

namespace testing_support {

struct NonBlockingPipe {
  int read_end = -1;
  int write_end = -1;
  explicit NonBlockingPipe(bool reader_non_blocking) {
    int ends[2];
    if (::pipe(ends) != 0) return;
    read_end = ends[0];
    write_end = ends[1];
    const int end = reader_non_blocking ? read_end : write_end;
    ::fcntl(end, F_SETFL, ::fcntl(end, F_GETFL) | O_NONBLOCK);
  }
  ~NonBlockingPipe() {
    if (read_end >= 0) ::close(read_end);
    if (write_end >= 0) ::close(write_end);
  }
};

}  // namespace testing_support
