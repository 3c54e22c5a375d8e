#include "text_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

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

TEST(TextOutput, EveryLineEndsInCrLf) {
  std::string sink;
  track::TextOutput out;
  out.attach_capture(&sink);
  out.put_text("\nError - can't read.\n\n");
  out.put_line("TP");
  out.put_text("no end");
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink, "\r\nError - can't read.\r\n\r\nTP\r\nno end");
}

TEST(TextOutput, LinesLargerThanTheBufferPassWhole) {
  std::string sink;
  track::TextOutput out;
  out.attach_capture(&sink);
  const std::string big(200000, 'x');
  out.put_line(big);
  out.put_text(big + "\n");
  ASSERT_TRUE(out.flush());
  EXPECT_EQ(sink, big + "\r\n" + big + "\r\n");
}

// Lines handed over already ended reach the file where puts of the same
// lines one by one would write them: another stream that goes first at
// every write lands its messages between the same lines.
TEST(TextOutput, EndedLinesAreWrittenWhereSingleLinesWouldBe) {
  std::string lines;
  for (std::size_t i = 0; i < 5000; ++i) {
    lines += std::string(1 + (i * 7919) % 300, static_cast<char>('a' + static_cast<int>(i % 26))) + "\r\n";
  }
  const auto joined = [&lines](bool ended) {
    std::string file;
    track::TextOutput out;
    track::TextOutput messages;
    out.attach_capture(&file);
    messages.attach_capture(&file);
    out.write_first(messages);
    std::string_view rest = lines;
    for (int chunk = 0; !rest.empty(); ++chunk) {
      std::size_t end = 0;
      for (int line = 0; line < 37 && end < rest.size(); ++line) end = rest.find('\n', end) + 1;
      const std::string_view part = rest.substr(0, end);
      if (ended) {
        out.put_ended_lines(part);
      } else {
        for (std::size_t at = 0; at < part.size();) {
          const std::size_t line_end = part.find("\r\n", at);
          out.put_line(part.substr(at, line_end - at));
          at = line_end + 2;
        }
      }
      rest.remove_prefix(end);
      messages.put_text("message " + std::to_string(chunk) + "\n");
    }
    EXPECT_TRUE(out.flush());
    EXPECT_TRUE(messages.flush());
    return file;
  };
  const std::string one_by_one = joined(false);
  EXPECT_EQ(joined(true), one_by_one);
  EXPECT_LT(one_by_one.find("message 0"), one_by_one.find("message 100"));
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

// A pipe whose one end is non-blocking, as a parent may hand it over.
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

// A full non-blocking output is no write error either: far more than a
// pipe holds arrives whole once the reader drains it.
TEST(TextOutput, NonBlockingOutputWaitsForRoom) {
  NonBlockingPipe pipe(false);
  ASSERT_GE(pipe.read_end, 0);
  const std::string line(1000, 'x');
  constexpr int line_count = 2000;
  std::string received;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    char chunk[4096];
    ssize_t got;
    while ((got = ::read(pipe.read_end, chunk, sizeof chunk)) > 0)
      received.append(chunk, static_cast<std::size_t>(got));
  });
  track::TextOutput out;
  out.attach_fd(pipe.write_end, false, nullptr);
  for (int i = 0; i < line_count; ++i) out.put_line(line);
  EXPECT_TRUE(out.flush());
  ::close(pipe.write_end);
  pipe.write_end = -1;
  reader.join();
  EXPECT_EQ(received.size(), line_count * (line.size() + 2));
}

}  // namespace
