// Properties that every fuzz target checks on a run's captured output.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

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

}  // namespace fuzz
