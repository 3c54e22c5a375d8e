#include "text_io.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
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
  std::FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  input.attach_fd(fileno(file));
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

}  // namespace
