// The drive log as a stream of blocks and accepted points: opening, the
// shape decision, the NYP trailer and directory walk, block headers,
// records and their tests, with the summaries and warnings that go with
// them. logtrack and gpxtrack differ only in what they do with the points.
#pragma once

#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

#include "drive_log.h"
#include "input_file.h"
#include "text_output.h"

namespace drive_log {

struct BlockHeader {
  std::string_view first_text;  // up to text_capacity bytes, to a first zero byte
  std::string_view second_text;
  std::uint32_t record_count;
};

inline void no_event(void*) {}
inline void no_block(void*, const BlockHeader&) {}

// What a program does at each step of the walk, in the order of the walk,
// each step given the context: the program's run record.
struct Sink {
  void* context;
  void (*data_start)(void* context) = no_event;  // the file is open and, for an NYP file, its signature confirmed
  void (*block_start)(void* context, const BlockHeader& header) = no_block;
  void (*point)(void* context, const DriveRecord& record, const Judgement& judgement);
  void (*block_end)(void* context) = no_event;
  void (*before_failure)(void* context) = no_event;  // a fatal message follows
};

// Where the walk writes: the not-an-NYP-file message to `messages`; the
// block summaries, the warnings and the read and seek failures to `report`.
struct WalkStreams {
  track::TextOutput& messages;
  track::TextOutput& report;
};

// Opens the file for reading only; a missing or unreadable file or a
// directory gets the can't-open message, with the name as typed, on `messages`.
void open_or_fail(InputFile& file, const char* path, track::TextOutput& messages);

// The NYP shape is judged by the file's own name, the last path component:
// one that holds ".NYP" in any case.
bool names_nyp_file(std::string_view name);

// Which log blocks a walk converts, by their places among the directory's
// log blocks (0 the first): the page's workers each convert a run of them.
// The blocks before the range are not read; the walk ends behind it.
inline constexpr std::uint64_t every_block = std::numeric_limits<std::uint64_t>::max();
struct BlockRange {
  std::uint64_t first = 0;
  std::uint64_t count = every_block;
};

// What the walk does with a lone wild record (see wild_point.h), which it
// looks for among the records as read, before their tests: logtrack's track
// text leaves it to the record tests, as it always has; gpxtrack's documents drop
// it with a warning naming it, and the records behind it are tested against
// the last written point, the next written one starting a segment as after
// any skipped record. The rule looks one record
// ahead, never across a block's end: a block's first and last records are
// kept, for with one neighbour a spike cannot be told from a jump.
enum class WildRecords { tested, dropped };

// Converts the opened file: the shape from its name, then every block (of
// the range). The not-an-NYP-file message shows the name upper-cased.
void convert_file(InputFile& file, std::string_view name, const Sink& sink, const WalkStreams& streams,
                  BlockRange range = {}, WildRecords wild = WildRecords::tested);

// The log blocks of the opened file in the walk's order, each with the
// bytes it spans (to the next block, or to the directory): for cutting the
// walk into ranges of about equal work. A file that is no NYP file is one
// block. Ends through track::fail, on `messages`, where the walk would.
struct BlockSpan {
  std::int64_t offset;
  std::int64_t bytes;
};
std::vector<BlockSpan> log_blocks(InputFile& file, std::string_view name, track::TextOutput& messages);

// What the walk would find the opened file to hold, told without walking
// it: nothing at all; no drive log (an NYP name without the trailer's
// signature and with no block at its start, or no block header at the start
// whose texts and count fit in the file); a drive log cut short (a block, or
// the directory, that the file ends inside: `needed_bytes` the bytes the
// file would need, 0 where its end, an NYP file's trailer, is gone); or a
// drive log whose blocks are all there.
enum class ContentKind { empty, no_drive_log, cut_short, drive_log };
struct Content {
  ContentKind kind;
  std::int64_t file_bytes;
  std::int64_t needed_bytes;
};
Content content_of(InputFile& file, std::string_view name);

// Cuts the blocks into at most `most_parts` runs of whole blocks, of about
// equal bytes: the first block of each run, 0 first. A run ends where the
// blocks so far reach its share of the whole, so that no run but through
// one long block holds much more than its share.
std::vector<std::uint64_t> cut_into_parts(const std::vector<BlockSpan>& blocks, std::uint64_t most_parts);

}  // namespace drive_log
