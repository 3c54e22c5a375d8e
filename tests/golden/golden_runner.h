// Runs a program as a child process with given arguments, standard input,
// standard output sink and environment, and captures what it writes.
#pragma once

#include <string>
#include <vector>

namespace golden {

struct Invocation {
  std::string program;  // path of the executable
  std::vector<std::string> arguments;
  std::string working_directory;
  std::string stdin_path;                // a file, a directory, /dev/null
  std::string stdout_path;               // empty: captured; else a sink such as /dev/full
  std::vector<std::string> environment;  // NAME=value, the whole environment
  bool error_into_output = false;        // standard error into the same file as standard output, as 2>&1
};

struct Outcome {
  int status = -1;  // exit status, or 128 + signal
  long max_rss_kib = 0;
  std::string out;
  std::string err;
};

Outcome run(const Invocation& invocation);

// A shell command that repeats the run, for failure reports.
std::string shell_command(const Invocation& invocation);

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// Empty when equal; otherwise the first differing byte offset and both lines
// with CR and control bytes made visible.
std::string describe_difference(const std::string& expected, const std::string& actual);

}  // namespace golden
