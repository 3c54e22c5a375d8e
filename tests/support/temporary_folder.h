// The temporary places of the tests and fuzz targets, under TMPDIR where it is set.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testing_support {

inline std::string temporary_root() {
  const char* const root = std::getenv("TMPDIR");
  return root != nullptr && *root != '\0' ? root : "/tmp";
}

// A new folder named from the prefix; empty when none can be made.
inline std::string make_temporary_folder(const std::string& prefix) {
  std::string path = temporary_root() + "/" + prefix + ".XXXXXX";
  return ::mkdtemp(path.data()) != nullptr ? path : std::string();
}

// A new empty file named from the prefix; empty when none can be made.
inline std::string make_temporary_file(const std::string& prefix) {
  std::string path = temporary_root() + "/" + prefix + ".XXXXXX";
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return {};
  ::close(fd);
  return path;
}

}  // namespace testing_support
