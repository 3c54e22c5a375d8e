// Every program's run owns its state (streams, memos, writer, datum roads),
// so runs on several threads at once give each the bytes it gives alone.
// Any state shared between runs shows here as mixed or lost output.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "dmslist.h"
#include "gpxtrack.h"
#include "pcxtrack.h"
#include "program_run.h"
#include "temporary_folder.h"
#include "unitlist.h"

namespace {

// Points of a few hours, so that the programs' hour and date memos change.
std::string track_text(int first_hour) {
  std::string text = "Datum,Tokyo mean,Bessel 1841,739.845,0.10037483,-128,481,664\r\n";
  for (int i = 0; i < 3000; ++i) {
    char line[96];
    // With first_hour 20, the last point (i = 2999) is at 72000 + 20993 = 92993 seconds, which
    // prints as 03/02 01:49:53, so starts at 20 and 23 also cross midnight.
    const int seconds = first_hour * 3600 + i * 7;
    std::snprintf(line, sizeof line, "TP,DMS, 34.58%02d25000, 135.45%02d094012,03/%02d/1998,%02d:%02d:%02d,%d\r\n",
                  i % 60, (i * 7) % 60, 1 + seconds / 86400, seconds / 3600 % 24, seconds / 60 % 60, seconds % 60,
                  i % 500 == 0 ? 1 : 0);
    text += line;
  }
  return text;
}

struct Case {
  track::ProgramCore core;
  std::vector<std::string> arguments;
  std::string input;
};

track::CapturedRun run_case(const Case& c) {
  // argv needs writable char pointers, so each run points into its own copy; the Case stays const,
  // as several rounds read it. The closing null is not counted in argc.
  std::vector<std::string> arguments = c.arguments;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  return track::run_captured(c.core, static_cast<int>(arguments.size()), argv.data(), c.input);
}

TEST(Runs, SideBySideGiveTheBytesTheyGiveAlone) {
  const std::string text_file = testing_support::make_temporary_file("side_by_side");
  ASSERT_FALSE(text_file.empty());
  {
    std::FILE* file = std::fopen(text_file.c_str(), "wb");
    const std::string text = track_text(20);
    std::fwrite(text.data(), 1, text.size(), file);
    // Closing flushes the text, which must be on disk before the gpxtrack cases read it by path.
    std::fclose(file);
  }
  // Cases of one program differ in start hour or time zone option, so state leaking between them
  // would change bytes.
  const std::vector<Case> cases = {
      {pcxtrack::run, {"pcxtrack"}, track_text(3)}, {pcxtrack::run, {"pcxtrack"}, track_text(17)},
      {dmslist::run, {"dmslist"}, track_text(5)},   {dmslist::run, {"dmslist"}, track_text(23)},
      {unitlist::run, {"unitlist"}, track_text(1)}, {gpxtrack::run, {"gpxtrack", "--time-zone=+09:00", text_file}, {}},
      {gpxtrack::run, {"gpxtrack", text_file}, {}},
  };
  // The expected results come from runs one after another, before any thread starts.
  std::vector<track::CapturedRun> alone;
  for (const Case& c : cases) alone.push_back(run_case(c));
  constexpr int rounds = 3;
  // Sized before the threads start: each appends only to its own element, so no lock is needed.
  std::vector<std::vector<track::CapturedRun>> together(cases.size());
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // i is captured by value because the loop goes on changing it.
    threads.emplace_back([&, i] {
      for (int round = 0; round < rounds; ++round) together[i].push_back(run_case(cases[i]));
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Two empty outputs would compare equal and prove nothing.
    ASSERT_FALSE(alone[i].out.empty()) << i;
    for (const track::CapturedRun& run : together[i]) {
      EXPECT_EQ(run.status, alone[i].status) << i;
      EXPECT_TRUE(run.out == alone[i].out) << "case " << i << ": standard output differs";
      EXPECT_EQ(run.err, alone[i].err) << i;
    }
  }
  std::remove(text_file.c_str());
}

}  // namespace
