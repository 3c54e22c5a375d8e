// read(2) and write(2) as the streams and the readers of other descriptors
// call them: going on after a signal, and waiting for a descriptor that a
// parent handed over non-blocking.
#pragma once

#include <cstddef>

namespace track {

// The bytes read (0 at end of input), or -1.
long read_when_ready(int fd, char* buffer, std::size_t size);

// False when not every byte could be written.
bool write_all_when_ready(int fd, const char* data, std::size_t length);

}  // namespace track
