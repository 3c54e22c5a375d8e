#include "line_input.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "non_blocking_pipe.h"
#include "text_output.h"

namespace {

using testing_support::NonBlockingPipe;

std::vector<std::string> lines_of(track::LineInput& input) {
  std::vector<std::string> lines;
  while (const auto line = input.next_line()) lines.emplace_back(*line);
  return lines;
}

std::vector<std::string> lines_from_memory(const std::string& bytes) {
  static track::LineInput input;
  input.attach_memory(bytes);
  return lines_of(input);
}

std::vector<std::string> lines_from_file(const std::string& bytes) {
  static track::LineInput input;
  static track::TextOutput failures;
  std::FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  input.attach_fd(fileno(file), failures);
  std::vector<std::string> lines = lines_of(input);
  std::fclose(file);
  return lines;
}

struct LineCase {
  const char* label;
  std::string bytes;
  std::vector<std::string> lines;
};

const std::string long_line = std::string(95, 'a') + "TP,D, dropped";

const std::vector<LineCase> line_cases = {
    {"lf and crlf ends", "one\ntwo\r\n\r\n\n", {"one", "two", "", ""}},
    {"last line without lf", "one\ntwo", {"one", "two"}},
    {"cr not before lf stays", "a\rb\r\nc\r", {"a\rb", "c\r"}},
    {"cr of a crlf doubled", "a\r\r\n", {"a\r"}},
    {"ctrl-z ends mid-line", "one\ntw\x1ao\nthree\n", {"one", "tw"}},
    {"ctrl-z at line start", "one\n\x1atwo\n", {"one"}},
    {"empty input", "", {}},
    {"long line keeps 95", long_line + "\r\nnext\n", {std::string(95, 'a'), "next"}},
    {"96 characters then crlf", std::string(95, 'b') + "c\r\n", {std::string(95, 'b')}},
    {"95 characters then crlf", std::string(95, 'b') + "\r\n", {std::string(95, 'b')}},
};

TEST(LineInput, SplitsLinesByTheTextRules) {
  for (const LineCase& c : line_cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(lines_from_memory(c.bytes), c.lines);
    EXPECT_EQ(lines_from_file(c.bytes), c.lines);
  }
}

// Lines that straddle the reader's block boundary read as any other, at
// every alignment: a CR LF split across blocks, a long line cut across
// blocks, a Ctrl-Z just behind the boundary.
TEST(LineInput, BlockBoundariesChangeNothing) {
  constexpr std::size_t block = 1 << 17;
  for (const LineCase& c : line_cases) {
    for (std::size_t shift = 0; shift < 100; shift += 7) {
      SCOPED_TRACE(std::string(c.label) + " shifted by " + std::to_string(shift));
      const std::size_t filler = block - shift;
      std::string bytes(filler - 1, 'f');
      bytes += '\n';
      bytes += c.bytes;
      std::vector<std::string> expected = {std::string(95, 'f')};
      if (c.bytes.empty() || c.bytes[0] != '\x1a') expected.insert(expected.end(), c.lines.begin(), c.lines.end());
      EXPECT_EQ(lines_from_file(bytes), expected);
    }
  }
}

// An empty view without data, as an in-process run without input passes.
TEST(LineInput, EmptyViewWithoutDataHasNoLines) {
  track::LineInput input;
  input.attach_memory(std::string_view{});
  EXPECT_FALSE(input.next_line().has_value());
}

// A read that fails (here on a directory) takes the reader's step before the
// run ends, so that a document written so far can be closed first.
TEST(LineInput, FailedReadTakesTheStepBeforeTheRunEnds) {
  const int folder = ::open(".", O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  track::LineInput input;
  std::string messages;
  track::TextOutput failures;
  failures.attach_capture(&messages);
  input.attach_fd(folder, failures);
  int steps = 0;
  input.before_failure([](void* count) { ++*static_cast<int*>(count); }, &steps);
  std::string_view line;
  EXPECT_THROW(input.next_line(line), track::RunEnd);
  EXPECT_EQ(steps, 1);
  input.attach_fd(folder, failures);  // a new attach forgets the step
  EXPECT_THROW(input.next_line(line), track::RunEnd);
  EXPECT_EQ(steps, 1);
  ::close(folder);
  failures.flush();
  // The message goes to the stream the input was attached with.
  EXPECT_EQ(messages, "*Error - can't read input.\r\n*Error - can't read input.\r\n");
}

// Nothing ready yet on a non-blocking input is no read error: the lines
// come when the writer sends them.
TEST(LineInput, NonBlockingInputWaitsForData) {
  NonBlockingPipe pipe(true);
  ASSERT_GE(pipe.read_end, 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(::write(pipe.write_end, "one\r\ntwo\n", 9), 9);
    ::close(pipe.write_end);
    pipe.write_end = -1;
  });
  track::LineInput input;
  track::TextOutput failures;
  input.attach_fd(pipe.read_end, failures);
  std::vector<std::string> lines;
  try {
    lines = lines_of(input);
  } catch (const track::RunEnd&) {
    ADD_FAILURE() << "the wait for data was taken for a read error";
  }
  writer.join();
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));
}

}  // namespace
