// A drive log's run cut at its blocks into parts that run apart (the page's
// workers): the parts' outputs joined in order, up to the first part that
// fails, are the whole run's bytes, for every cut, the GPX and the trip
// table alike, and for files that fail part of the way through.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "drive_log_builder.h"
#include "gpxtrack.h"
#include "program_run.h"
#include "temporary_folder.h"
#include "text_output.h"

namespace {

using fixtures::Block;
using fixtures::Record;

Block block(const std::string& name, std::uint32_t start, int records, int bad_every) {
  Block b{name, "2004/07/01", {}, {}, {}, {}};
  for (int i = 0; i < records; ++i) {
    const bool bad = bad_every > 0 && i % bad_every == bad_every - 1;
    b.records.push_back(Record{fixtures::units(135.7 + i * 1e-4), bad ? 0u : fixtures::units(35.0 + i * 1e-4),
                               start + static_cast<std::uint32_t>(i) * (i % 50 == 49 ? 9 : 1)});
  }
  return b;
}

std::vector<Block> five_blocks() {
  const std::uint32_t day = fixtures::utc(2004, 7, 1, 0, 0, 0);
  std::vector<Block> blocks = {block("朝の道", day, 300, 70), block("empty", day + 4000, 0, 0),
                               block("昼", day + 8000, 120, 0), block("all bad", day + 9000, 40, 1),
                               block("夕方", day + 12000, 500, 33)};
  // A lone wild record inside a block, which the documents drop, and one ending a block, which they keep:
  // the rule looks ahead inside a block alone, so no cut between blocks can change what it finds.
  const Record wild{fixtures::units(127.1), fixtures::units(22.7), fixtures::utc(2048, 10, 3, 5, 20, 0)};
  blocks[2].records[60] = wild;
  blocks[0].records.back() = wild;
  return blocks;
}

// The blocks, but the fourth says it holds more records than the file does:
// the walk fails on reading it.
fixtures::Bytes cut_short() {
  fixtures::NypFile file;
  std::vector<Block> blocks = five_blocks();
  std::vector<fixtures::DirectoryEntry> entries;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    if (i == 3) blocks[i].declared_count = 1u << 30;
    entries.push_back({"D1!!", file.add_block(blocks[i]), 1});
    // An entry that is no log block between them, which the walk passes by.
    if (i == 1) entries.push_back({"XX!!", 0, 1});
  }
  entries.push_back({"D1!!", 0, 0});
  file.add_trailer(file.add_directory(entries));
  return file.bytes();
}

// A directory that starts in the trailer's last bytes: the walk fails on reading its first entry.
fixtures::Bytes directory_cut_short() {
  fixtures::NypFile file;
  for (const Block& b : five_blocks()) file.add_block(b);
  file.add_trailer(file.offset() + static_cast<std::uint32_t>(drive_log::trailer_size) - 8);
  return file.bytes();
}

track::CapturedRun run(const std::vector<std::string>& arguments, const gpxtrack::DriveLogPart* part) {
  std::vector<std::string> words = arguments;
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());
  if (part == nullptr) return track::run_captured(gpxtrack::run, argc, argv.data(), {});
  return track::run_captured(
      [](const void* context, track::Streams& streams, int c, char** v) {
        return gpxtrack::run_part(streams, *static_cast<const gpxtrack::DriveLogPart*>(context), nullptr, c, v);
      },
      part, argc, argv.data(), {});
}

// Every way to cut `blocks` blocks into runs of whole blocks: bit i set cuts behind block i.
std::vector<std::vector<std::uint64_t>> every_cut(std::uint64_t blocks) {
  std::vector<std::vector<std::uint64_t>> cuts;
  for (std::uint64_t mask = 0; mask < (std::uint64_t{1} << (blocks - 1)); ++mask) {
    std::vector<std::uint64_t> firsts{0};
    for (std::uint64_t i = 0; i + 1 < blocks; ++i) {
      if ((mask >> i & 1) != 0) firsts.push_back(i + 1);
    }
    cuts.push_back(firsts);
  }
  return cuts;
}

TEST(DriveLogParts, JoinedInOrderGiveTheWholeRun) {
  struct File {
    const char* name;
    fixtures::Bytes bytes;
  };
  const std::vector<File> files = {{"whole.nyp", fixtures::simple_nyp(five_blocks())},
                                   {"cut_short.nyp", cut_short()},
                                   {"directory_cut_short.nyp", directory_cut_short()}};
  const std::string folder = testing_support::make_temporary_folder("drive_log_parts");
  ASSERT_FALSE(folder.empty());
  for (const File& file : files) {
    const std::string path = folder + "/" + file.name;
    fixtures::write_file(path, file.bytes);
    for (const char* format : {"--format=gpx", "--summary"}) {
      const std::vector<std::string> arguments = {"gpxtrack", format, path};
      const track::CapturedRun whole = run(arguments, nullptr);
      ASSERT_FALSE(whole.out.empty()) << file.name << " " << format;
      if (std::string_view(file.name) == "whole.nyp") {
        EXPECT_NE(whole.err.find("\nWarning - record 61 skipped"), std::string::npos) << format;
        EXPECT_EQ(whole.err.find("\nWarning - record 300 skipped"), std::string::npos) << format;
      }
      for (const std::vector<std::uint64_t>& firsts : every_cut(5)) {
        std::string out;
        std::string err;
        int status = 0;
        for (std::size_t i = 0; i < firsts.size() && status == 0; ++i) {
          const bool last = i + 1 == firsts.size();
          const gpxtrack::DriveLogPart part{
              {firsts[i], last ? drive_log::every_block : firsts[i + 1] - firsts[i]}, i == 0, last};
          const track::CapturedRun piece = run(arguments, &part);
          out += piece.out;
          err += piece.err;
          status = piece.status;
        }
        std::string cut;
        for (std::uint64_t first : firsts) cut.append(1, ' ').append(std::to_string(first));
        EXPECT_EQ(out, whole.out) << file.name << " " << format << " cut before blocks" << cut;
        EXPECT_EQ(err, whole.err) << file.name << " " << format << " cut before blocks" << cut;
        EXPECT_EQ(status, whole.status) << file.name << " " << format << " cut before blocks" << cut;
      }
    }
  }
  // The failing files fail as a whole, so that the joining's stop is tested.
  EXPECT_NE(run({"gpxtrack", folder + "/cut_short.nyp"}, nullptr).status, 0);
  EXPECT_NE(run({"gpxtrack", folder + "/directory_cut_short.nyp"}, nullptr).status, 0);
}

TEST(DriveLogParts, BlocksSpanTheirBytes) {
  const std::string folder = testing_support::make_temporary_folder("drive_log_blocks");
  ASSERT_FALSE(folder.empty());
  const std::vector<Block> blocks = five_blocks();
  const std::string path = folder + "/spans.nyp";
  fixtures::write_file(path, fixtures::simple_nyp(blocks));
  track::TextOutput messages;
  std::string said;
  messages.attach_capture(&said);
  const std::vector<drive_log::BlockSpan> spans = gpxtrack::log_blocks(path.c_str(), messages);
  ASSERT_EQ(spans.size(), blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(spans[i].bytes), fixtures::block_bytes(blocks[i]).size()) << i;
  }
  // A file that is not named as an NYP file is one block, the whole file.
  const std::string plain = folder + "/one_block.dat";
  fixtures::write_file(plain, fixtures::block_bytes(blocks[0]));
  const std::vector<drive_log::BlockSpan> one = gpxtrack::log_blocks(plain.c_str(), messages);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(static_cast<std::size_t>(one[0].bytes), fixtures::block_bytes(blocks[0]).size());
}

TEST(DriveLogParts, CutIntoRunsOfAboutEqualBytes) {
  using drive_log::BlockSpan;
  struct Case {
    const char* what;
    std::vector<std::int64_t> bytes;
    std::uint64_t most;
    std::vector<std::uint64_t> firsts = {};  // where the case's cut is known by hand
  };
  const std::vector<Case> cases = {
      // As many parts as asked for where there are blocks enough and none is long.
      {"ten equal blocks for eight", {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, 8, {0, 2, 3, 4, 5, 7, 8, 9}},
      {"ten equal blocks for twenty", {10, 10, 10, 10, 10, 10, 10, 10, 10, 10}, 20, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"one long block first", {1000, 1, 1, 1, 1, 1}, 4, {0, 1, 2, 3}},
      {"one long block last", {1, 1, 1, 1, 1, 1000}, 4},
      {"blocks of nothing", {0, 0, 0, 0}, 3},
      {"one block", {500}, 8},
      {"no block", {}, 8},
      {"one part asked for", {5, 5, 5}, 1},
      {"uneven", {3, 70, 2, 2, 40, 1, 90, 5, 5, 5, 60}, 5},
  };
  for (const Case& c : cases) {
    std::vector<BlockSpan> blocks;
    std::int64_t total = 0;
    std::int64_t longest = 0;
    for (std::int64_t bytes : c.bytes) {
      blocks.push_back(BlockSpan{total, bytes});
      total += bytes;
      longest = std::max(longest, bytes);
    }
    const std::vector<std::uint64_t> firsts = drive_log::cut_into_parts(blocks, c.most);
    ASSERT_FALSE(firsts.empty()) << c.what;
    EXPECT_EQ(firsts[0], 0u) << c.what;
    EXPECT_LE(firsts.size(), std::max<std::uint64_t>(c.most, 1)) << c.what;
    EXPECT_LE(firsts.size(), std::max<std::size_t>(blocks.size(), 1)) << c.what;
    for (std::size_t i = 0; i < firsts.size(); ++i) {
      const std::uint64_t end = i + 1 < firsts.size() ? firsts[i + 1] : blocks.size();
      EXPECT_LT(firsts[i], std::max<std::uint64_t>(end, 1)) << c.what << ": part " << i << " holds no block";
      std::int64_t bytes = 0;
      for (std::uint64_t b = firsts[i]; b < end; ++b) bytes += blocks[b].bytes;
      // A part holds its share, and at most one block more.
      const auto parts = static_cast<std::int64_t>(std::max<std::uint64_t>(c.most, 1));
      EXPECT_LE(bytes, total / parts + 1 + longest) << c.what << ": part " << i;
    }
    if (!c.firsts.empty()) {
      EXPECT_EQ(firsts, c.firsts) << c.what;
    }
  }
}

}  // namespace

// A part's totals would be some of a day's, and the parts' tables joined would not add up: refused, the whole run not.
TEST(DriveLogParts, TotalsAreRefusedInParts) {
  const std::string folder = testing_support::make_temporary_folder("drive_log_parts_totals");
  ASSERT_FALSE(folder.empty());
  const std::string path = folder + "/whole.nyp";
  fixtures::write_file(path, fixtures::simple_nyp(five_blocks()));
  const std::vector<std::string> arguments = {"gpxtrack", "--summary", "--totals=day", path};
  EXPECT_EQ(run(arguments, nullptr).status, 0);
  for (const bool first : {true, false}) {
    const gpxtrack::DriveLogPart part{{first ? 0U : 2U, first ? 2U : drive_log::every_block}, first, !first};
    const track::CapturedRun piece = run(arguments, &part);
    EXPECT_EQ(piece.status, 1) << first;
    EXPECT_EQ(piece.out, "") << first;
    EXPECT_NE(piece.err.find("*Error - --totals adds up a whole run: a drive log's run in parts can't give them."),
              std::string::npos)
        << first;
  }
  std::remove(path.c_str());
  ::rmdir(folder.c_str());
}
