// Properties that every fuzz target checks on a run's captured output.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "temporary_folder.h"

namespace fuzz {

[[noreturn]] inline void violated(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "property violated: %s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

// Every line ends with CR LF, the last one too.
inline void check_crlf_lines(std::string_view stream, const char* name) {
  if (!stream.empty() && stream.back() != '\n') violated("last line without line end", name);
  for (std::size_t i = stream.find('\n'); i != std::string_view::npos; i = stream.find('\n', i + 1)) {
    if (i == 0 || stream[i - 1] != '\r') violated("line end without CR", name);
  }
}

inline std::size_t line_count(std::string_view stream) {
  std::size_t count = 0;
  for (char c : stream) count += c == '\n' ? 1 : 0;
  return count;
}

// Lines of input as the line reader counts them at most: every line feed,
// and a last line without one.
inline std::size_t input_lines(std::string_view input) { return line_count(input) + 1; }

inline void check_status(int status, std::initializer_list<int> allowed) {
  for (int s : allowed) {
    if (status == s) return;
  }
  violated("undocumented exit status", std::to_string(status));
}

// Writes the input bytes to a file of the given name in this process's own
// temporary folder and returns its path; the drive-log programs read files.
inline std::string input_file(const std::string& name, const std::uint8_t* data, std::size_t size) {
  static const std::string directory = [] {
    std::string d = testing_support::make_temporary_folder("drive_log_fuzz");
    if (d.empty()) violated("no temporary directory");
    return d;
  }();
  const std::string path = directory + "/" + name;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size)) violated("cannot write input");
  ::close(fd);
  return path;
}

}  // namespace fuzz
