/*
 * Forks a child that redirects its standard streams and executes the program, then waits and
 * returns the exit status, peak memory and captured bytes. Output passes through temporary files
 * rather than pipes, so a child that writes a lot cannot block on a parent that is not reading
 * yet; the files are read only after the child has ended. The other functions serve failure
 * reports: one rebuilds the run as a shell command, another finds the first differing byte and
 * shows its line from either side.
 */
#include "golden_runner.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "temporary_folder.h"

namespace golden {

namespace {

std::string temporary_path() {
  std::string path = testing_support::make_temporary_file("golden");
  if (path.empty()) throw std::runtime_error("mkstemp failed");
  return path;
}

// The range is half-open and clamped to the text. A tab comes out as \x09, and bytes from 0x7F up,
// UTF-8 included, as hex.
std::string visible(const std::string& text, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t i = from; i < to && i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string line_around(const std::string& text, std::size_t offset) {
  // At offset 0, offset - 1 would wrap to npos and rfind would return the text's last line feed.
  // In "ab\ncd\n" with offset 4, rfind gives 2, so the line begins at 3 and ends behind the line
  // feed at 5.
  const std::size_t start = offset == 0 ? 0 : text.rfind('\n', offset - 1);
  const std::size_t begin = start == std::string::npos || offset == 0 ? 0 : start + 1;
  const std::size_t end = text.find('\n', offset);
  return visible(text, begin, end == std::string::npos ? text.size() : end + 1);
}

}  // namespace

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

Outcome run(const Invocation& invocation) {
  const std::string out_path = temporary_path();
  const std::string err_path = temporary_path();
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // Changing folder comes before the opens, so relative stdin and stdout paths resolve there.
    if (!invocation.working_directory.empty() && ::chdir(invocation.working_directory.c_str()) != 0) _exit(120);
    const int in = ::open(invocation.stdin_path.c_str(), O_RDONLY);
    // Without O_CREAT a sink must exist already. Joined streams share this one descriptor's file
    // offset, so their writes land in the order made.
    const int out =
        ::open(invocation.stdout_path.empty() ? out_path.c_str() : invocation.stdout_path.c_str(), O_WRONLY | O_TRUNC);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_TRUNC);
    if (in < 0 || out < 0 || err < 0) _exit(121);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(invocation.error_into_output ? out : err, 2);
    // The pointers borrow the invocation's strings; execve needs both arrays to end in a null
    // pointer.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(invocation.program.c_str()));
    for (const std::string& argument : invocation.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : invocation.environment) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    ::execve(invocation.program.c_str(), argv.data(), envp.data());
    // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(122);
  }
  int wait_status = 0;
  struct rusage usage {};
  ::wait4(child, &wait_status, 0, &usage);
  Outcome outcome;
  outcome.max_rss_kib = usage.ru_maxrss;
  // A child killed by signal 11 gives 139, as a shell reports it.
  outcome.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  if (invocation.stdout_path.empty()) outcome.out = read_file(out_path);
  outcome.err = read_file(err_path);
  std::remove(out_path.c_str());
  std::remove(err_path.c_str());
  return outcome;
}

std::string shell_command(const Invocation& invocation) {
  std::string command = "cd '" + invocation.working_directory + "' && env -i";
  for (const std::string& variable : invocation.environment) command += " '" + variable + "'";
  command += " '" + invocation.program + "'";
  for (const std::string& argument : invocation.arguments) command += " '" + argument + "'";
  command += " < '" + invocation.stdin_path + "'";
  if (!invocation.stdout_path.empty()) command += " > '" + invocation.stdout_path + "'";
  if (invocation.error_into_output) command += " 2>&1";
  return command;
}

std::string describe_difference(const std::string& expected, const std::string& actual) {
  if (expected == actual) return {};
  // If one text is a prefix of the other, the offset stops at the shorter one's size: "ab" against
  // "abc" differ at byte 2.
  std::size_t offset = 0;
  while (offset < expected.size() && offset < actual.size() && expected[offset] == actual[offset]) ++offset;
  std::ostringstream report;
  report << "first difference at byte " << offset << " (expected " << expected.size() << " bytes, got " << actual.size()
         << ")\n"
         << "  expected: " << line_around(expected, offset) << "\n"
         << "  actual:   " << line_around(actual, offset) << "\n";
  return report.str();
}

}  // namespace golden
