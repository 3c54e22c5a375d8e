// Pathological sizes: each program finishes on them with the documented
// result, reading its input once with fixed memory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "drive_log_builder.h"
#include "golden_runner.h"
#include "temporary_folder.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
// AddressSanitizer's shadow memory and held-back freed blocks swell resident memory, so run()
// skips the limit in such builds. GCC announces it by this macro, Clang through __has_feature.
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

// Far above what the programs need, far below what holding the input would take.
constexpr long memory_limit_kib = 16 * 1024;

class Sizes : public testing::Test {
 protected:
  void SetUp() override {
    directory_ = testing_support::make_temporary_folder("sizes");
    // A fatal failure in SetUp keeps the test body from running without a folder, where path()
    // would name files in the root directory.
    ASSERT_FALSE(directory_.empty());
  }
  void TearDown() override { std::system(("rm -rf '" + directory_ + "'").c_str()); }

  std::string path(const std::string& name) const { return directory_ + "/" + name; }

  // Holds each program's run to the memory limit. That check is not fatal, so the caller still
  // compares status and output after it.
  golden::Outcome run(const char* program, std::vector<std::string> arguments, const std::string& stdin_path) {
    golden::Invocation invocation{program, std::move(arguments), directory_, stdin_path, "", {"TZ=UTC"}};
    golden::Outcome outcome = golden::run(invocation);
    if (!sanitized) {
      EXPECT_LT(outcome.max_rss_kib, memory_limit_kib) << program;
    }
    return outcome;
  }

  std::string directory_;
};

const std::string tokyo_mean = "Datum,Tokyo mean,Bessel 1841,739.845,0.10037483,-128,481,664\r\n";
const std::string point = "TP,DMS, 35.405244000, 139.4512345600,03/26/1998,12:34:56,1";

// Writes the tail in whole chunks of 1 MiB, so a size between two multiples rounds up: 100 MiB
// takes 100 chunks, 1.5 MiB would take 2. Only one chunk is in memory, which keeps this process
// small before it starts a program.
void write_with_long_tail(const std::string& file, const std::string& head, std::size_t tail_bytes) {
  std::ofstream out(file, std::ios::binary);
  out << head;
  const std::string chunk(1 << 20, 'x');
  for (std::size_t written = 0; written < tail_bytes; written += chunk.size()) out << chunk;
}

TEST_F(Sizes, OneHundredMebibyteLineWithoutLineFeed) {
  const std::string input = path("long_line.txt");
  write_with_long_tail(input, tokyo_mean + point, std::size_t{100} << 20);

  const golden::Outcome units = run(UNITLIST_PATH, {}, input);
  EXPECT_EQ(units.status, 0);
  // Positions come out in 1/256 seconds of arc, rounded: 35.405244 means 35 degrees 40 minutes
  // 52.44 seconds, which is 128452.44 seconds, and times 256 gives 32883824.64, printed as
  // 32883825.
  EXPECT_EQ(units.out, "16\r\n32883825,128796760\r\n");

  const golden::Outcome listing = run(DMSLIST_PATH, {}, input);
  EXPECT_EQ(listing.status, 0);
  // The time is nine hours past the input's 12:34:56, and 52.44 seconds are shown to one decimal.
  EXPECT_EQ(listing.out, "98/03/26 21:34:56 N35:40:52.4 E139:45:12.3\r\n");

  const golden::Outcome pcx = run(PCXTRACK_PATH, {}, input);
  EXPECT_EQ(pcx.status, 0);
  EXPECT_TRUE(pcx.out.ends_with("\r\nT  N354052.440 E1394512.346 26-Mar-98 21:34:56 -9999 \r\n")) << pcx.out;
}

TEST_F(Sizes, MillionEmptyLinesBetweenPoints) {
  const std::string input = path("empty_lines.txt");
  {
    // Leaving the scope flushes and closes the file before a program opens it.
    std::ofstream out(input, std::ios::binary);
    out << tokyo_mean << point << "\r\n" << std::string(1000000, '\n') << point << "\r\n";
  }
  const golden::Outcome units = run(UNITLIST_PATH, {}, input);
  EXPECT_EQ(units.status, 0);
  EXPECT_EQ(units.out, "16\r\n32883825,128796760\r\n32883825,128796760\r\n");

  const golden::Outcome pcx = run(PCXTRACK_PATH, {}, input);
  EXPECT_EQ(pcx.status, 0);
  EXPECT_TRUE(
      pcx.out.ends_with(";track\r\n"
                        "T  N354052.440 E1394512.346 26-Mar-98 21:34:56 -9999 \r\n"
                        "T  N354052.440 E1394512.346 26-Mar-98 21:34:56 -9999 \r\n"))
      << pcx.out;

  // For the listing an empty line after the first point is an error.
  const golden::Outcome listing = run(DMSLIST_PATH, {}, input);
  EXPECT_EQ(listing.status, 1);
  // The first point is already out when the error ends the run; the second is not listed.
  EXPECT_EQ(listing.out, "98/03/26 21:34:56 N35:40:52.4 E139:45:12.3\r\n");
  EXPECT_EQ(listing.err, "*Error - illegal line format.\r\n");
}

// The inputs are built in scopes of their own: the child that runs a program
// starts as a copy of this process, and its peak memory counts that copy.
TEST_F(Sizes, MillionDirectoryEntriesOfOtherTags) {
  {
    fixtures::NypFile file;
    const std::uint32_t block = file.add_block(
        fixtures::Block{"Last", "entry", {{fixtures::units(135.75), fixtures::units(35.0), 890870400}}, {}, {}, {}});
    // These entries all point at the same real block, so taking one despite its tag would add its
    // point to the output again.
    std::vector<fixtures::DirectoryEntry> entries(1000000, fixtures::DirectoryEntry{"D2!!", block, 1});
    entries.push_back({"D1!!", block, 1});
    entries.push_back({"D1!!", 0, 0});
    file.add_trailer(file.add_directory(entries));
    fixtures::write_file(path("many.nyp"), file.bytes());
  }

  const golden::Outcome outcome = run(LOGTRACK_PATH, {"many.nyp"}, "/dev/null");
  EXPECT_EQ(outcome.status, 0);
  // 890870400 is midnight UTC on 26 March 1998, written nine hours ahead as 09:00:00; 135.75
  // degrees becomes 135.45, for 45 minutes.
  EXPECT_EQ(outcome.out,
            "Datum,Tokyo mean,Bessel 1841,739.845,0.10037483,-128,481,664\r\n"
            "TP,DMS, 35.000000000, 135.4500000000,03/26/1998,09:00:00,1\r\n");
  EXPECT_TRUE(outcome.err.ends_with("Last(1 records) on entry\r\n")) << outcome.err;
}

TEST_F(Sizes, TextLengthsOfTwoToTheThirtyTwoMinusOneOnALargeFile) {
  // The second text claims nearly 4 GiB; the file has 32 MiB behind it.
  {
    fixtures::Block block{"First", "", {}, {}, {}, 0xFFFFFFFFu};
    fixtures::Bytes bytes = fixtures::block_bytes(block);
    // Twice the memory limit, so a program that loaded the rest of the file because of the claimed
    // length would exceed the limit in run().
    bytes.resize(bytes.size() + (std::size_t{32} << 20), 0x20);
    fixtures::write_file(path("long_text.log"), bytes);
  }

  const golden::Outcome outcome = run(LOGTRACK_PATH, {"long_text.log"}, "/dev/null");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_TRUE(outcome.err.ends_with("\r\nError - can't read.\r\n\r\n")) << outcome.err;
}

}  // namespace
