// What a file taken for a drive log holds, told without walking it (the
// page's plain words for a file that did not convert): each case beside
// what gpxtrack's walk does with the same file.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "drive_log_builder.h"
#include "drive_log_file.h"
#include "temporary_folder.h"

namespace {

using drive_log::ContentKind;
using fixtures::Block;
using fixtures::Record;

// Record i lies 0.0001 degree further along both axes and one second later than the one before,
// starting at 2004-07-01 00:00:00 UTC. In block("plain", 20) the last record is at 135.7019,
// 35.0019, 19 seconds after midnight.
Block block(const std::string& name, int records) {
  Block b{name, "2004/07/01", {}, {}, {}, {}};
  const std::uint32_t start = fixtures::utc(2004, 7, 1, 0, 0, 0);
  for (int i = 0; i < records; ++i) {
    b.records.push_back(Record{fixtures::units(135.7 + i * 1e-4), fixtures::units(35.0 + i * 1e-4),
                               start + static_cast<std::uint32_t>(i)});
  }
  return b;
}

// Takes its bytes by value, so the caller's whole copy stays usable for the expected size. kept
// must not exceed the size, since resize would then append zeros.
fixtures::Bytes cut(fixtures::Bytes bytes, std::size_t kept) {
  bytes.resize(kept);
  return bytes;
}

// An NYP file whose second block says it holds more records than the file does.
fixtures::Bytes nyp_block_cut_short() {
  fixtures::NypFile file;
  Block second = block("second", 10);
  // Ten records are written but 1000 are declared, so the directory and trailer are intact and the
  // shortfall shows only in this block.
  second.declared_count = 1000;
  // Braced initializers run left to right, so the first block is written before the second and
  // each entry gets its own block's offset.
  const std::vector<fixtures::DirectoryEntry> entries = {
      {"D1!!", file.add_block(block("first", 10)), 1}, {"D1!!", file.add_block(second), 1}, {"D1!!", 0, 0}};
  file.add_trailer(file.add_directory(entries));
  return file.bytes();
}

TEST(DriveLogContent, TellsWhatTheWalkWouldFind) {
  const fixtures::Bytes plain = fixtures::block_bytes(block("plain", 20));
  const fixtures::Bytes nyp = fixtures::simple_nyp({block("one", 5), block("two", 5)});
  const fixtures::Bytes picture = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  struct Case {
    const char* name;
    fixtures::Bytes bytes;
    ContentKind kind;
    // Zero is a checked value too: a cut file with its trailer gone gives no size it would need.
    std::int64_t needed;  // -1: not checked
  };
  const std::vector<Case> cases = {
      {"empty.nyp", {}, ContentKind::empty, 0},
      {"picture.png", picture, ContentKind::no_drive_log, -1},
      {"picture.nyp", picture, ContentKind::no_drive_log, 0},
      {"plain.dat", plain, ContentKind::drive_log, static_cast<std::int64_t>(plain.size())},
      {"plain_cut.dat", cut(plain, plain.size() - 10), ContentKind::cut_short, static_cast<std::int64_t>(plain.size())},
      {"header_cut.dat", cut(plain, 30), ContentKind::no_drive_log, -1},
      {"whole.nyp", nyp, ContentKind::drive_log, static_cast<std::int64_t>(nyp.size())},
      {"trailer_gone.nyp", cut(nyp, nyp.size() / 2), ContentKind::cut_short, 0},
      {"block_cut.nyp", nyp_block_cut_short(), ContentKind::cut_short, -1},
  };
  const std::string folder = testing_support::make_temporary_folder("drive_log_content");
  // With an empty folder name the cases would be written to the root directory.
  ASSERT_FALSE(folder.empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder + "/" + c.name;
    fixtures::write_file(path, c.bytes);
    const auto file = std::make_unique<drive_log::InputFile>();
    ASSERT_TRUE(file->open(path.c_str()));
    const drive_log::Content content = drive_log::content_of(*file, path);
    EXPECT_EQ(content.kind, c.kind);
    EXPECT_EQ(content.file_bytes, static_cast<std::int64_t>(c.bytes.size()));
    if (c.needed >= 0) {
      EXPECT_EQ(content.needed_bytes, c.needed);
    }
    // For block_cut.nyp this is the only check on the needed size. The trailer's case is left out
    // because its 0 can't exceed the file's length.
    if (c.kind == ContentKind::cut_short && c.needed != 0) {
      EXPECT_GT(content.needed_bytes, content.file_bytes);
    }
  }
}

}  // namespace
