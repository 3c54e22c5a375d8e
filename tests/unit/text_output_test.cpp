/*
 * Checks that track::TextOutput ends lines in CR LF and loses or reorders nothing between a put
 * and its target. Most cases capture into a string and compare it after flush, since text may
 * still be held back until then. The last one writes through a real pipe, with a second thread
 * draining it.
 */
#include "text_output.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <thread>

#include "non_blocking_pipe.h"

namespace {

using testing_support::NonBlockingPipe;

TEST(TextOutput, EveryLineEndsInCrLf) {
  std::string sink;
  track::TextOutput out;
  out.attach_capture(&sink);
  // Each LF becomes CR LF, a leading or doubled one too, while text without an LF gets no line
  // end.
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
    // 7919 shares no factor with 300, so the lengths run through 1 to 300 in mixed order: 1, 120,
    // 239, 58 and so on.
    lines += std::string(1 + (i * 7919) % 300, static_cast<char>('a' + static_cast<int>(i % 26))) + "\r\n";
  }
  const auto joined = [&lines](bool ended) {
    std::string file;
    track::TextOutput out;
    track::TextOutput messages;
    // Both streams append to one string, so its order shows when each was written.
    out.attach_capture(&file);
    messages.attach_capture(&file);
    out.write_first(messages);
    std::string_view rest = lines;
    for (int chunk = 0; !rest.empty(); ++chunk) {
      std::size_t end = 0;
      // The text ends in LF, so find succeeds for each line counted. 5000 lines make 136 chunks,
      // the last of 5 lines.
      for (int line = 0; line < 37 && end < rest.size(); ++line) end = rest.find('\n', end) + 1;
      const std::string_view part = rest.substr(0, end);
      if (ended) {
        out.put_ended_lines(part);
      } else {
        for (std::size_t at = 0; at < part.size();) {
          const std::size_t line_end = part.find("\r\n", at);
          out.put_line(part.substr(at, line_end - at));
          // Steps over the CR LF, which put_line adds itself.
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

// A full non-blocking output is no write error either: far more than a
// pipe holds arrives whole once the reader drains it.
TEST(TextOutput, NonBlockingOutputWaitsForRoom) {
  NonBlockingPipe pipe(false);
  ASSERT_GE(pipe.read_end, 0);
  const std::string line(1000, 'x');
  constexpr int line_count = 2000;
  std::string received;
  std::thread reader([&] {
    // The delay lets the pipe fill before anything is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    char chunk[4096];
    ssize_t got;
    // read returns 0 once the write end is closed, so that close must come before the join, or
    // both threads wait forever.
    while ((got = ::read(pipe.read_end, chunk, sizeof chunk)) > 0)
      received.append(chunk, static_cast<std::size_t>(got));
  });
  track::TextOutput out;
  out.attach_fd(pipe.write_end, false, nullptr);
  for (int i = 0; i < line_count; ++i) out.put_line(line);
  // EXPECT rather than ASSERT: returning here would destroy a joinable thread, which ends the
  // program.
  EXPECT_TRUE(out.flush());
  ::close(pipe.write_end);
  pipe.write_end = -1;
  reader.join();
  // 2000 lines of 1000 characters plus CR LF are 2,004,000 bytes.
  EXPECT_EQ(received.size(), line_count * (line.size() + 2));
}

}  // namespace
