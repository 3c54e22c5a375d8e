#include "drive_log_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>

#include "fixed_writing.h"
#include "wild_point.h"

namespace drive_log {

namespace {

using track::fail;

// These two lack the asterisk of the other fatal messages; part of the output format.
constexpr std::string_view read_failure_message = "\nError - can't read.\n\n";
constexpr std::string_view seek_failure_message = "\nError - can't seek.\n\n";
// The misspellings and the missing blank in the third are part of the output format.
constexpr std::string_view time_warning = "Warnning - illegual time value skipped. (record ";
constexpr std::string_view latitude_warning = "Warnning - illegual Lat value skipped. (record ";
constexpr std::string_view longitude_warning = "Warnning - illegual Lon value skipped.(record ";
constexpr std::string_view old_warning_end = ")";
// gpxtrack's alone, worded as its warnings about text files are.
constexpr std::string_view wild_warning = "Warning - record ";
constexpr std::string_view wild_warning_end = " skipped: far from both its neighbours.";
constexpr std::string_view cannot_open_start = "\n*Error - can't open NYP file -- '";
constexpr std::string_view unknown_format_start = "\n*Error - Unknown format file -- '";
constexpr std::string_view file_message_end = "' !\n";

// Digits of the largest 64-bit count, as in a record number or a record count.
constexpr std::size_t count_digits = std::numeric_limits<std::uint64_t>::digits10 + 1;
constexpr std::size_t warning_capacity =
    std::max({time_warning.size() + old_warning_end.size(), latitude_warning.size() + old_warning_end.size(),
              longitude_warning.size() + old_warning_end.size(), wild_warning.size() + wild_warning_end.size()}) +
    count_digits;

constexpr std::string_view summary_middle = " records) on ";
// "%s(%ld records) on %s\n" of the two texts and the count
constexpr std::size_t summary_capacity = text_capacity + 1 + count_digits + summary_middle.size() + text_capacity + 1;

// A block text: at most text_capacity bytes and its terminating zero.
using BlockText = std::array<char, text_capacity + 1>;

// Everything one walk through one file uses, made by convert_file and passed down.
struct Walk {
  InputFile& file;
  std::string_view name;
  const Sink& sink;
  const WalkStreams& streams;
  WildRecords wild;
  BlockText first_text{};
  BlockText second_text{};
};

// Every fatal condition of the walk ends here, after the program has closed what it writes.
[[noreturn]] void fail_walk(const Walk& walk, std::string_view message) {
  walk.sink.before_failure(walk.sink.context);
  fail(walk.streams.report, message);
}

void read_or_fail(Walk& walk, unsigned char* buffer, std::size_t size) {
  if (!walk.file.read(buffer, size)) fail_walk(walk, read_failure_message);
}

void seek_or_fail(Walk& walk, std::int64_t offset, Origin origin) {
  if (!walk.file.seek(offset, origin)) fail_walk(walk, seek_failure_message);
}

// Keeps the start of a text of any length and passes over the rest, so the
// fields behind it are read from their places.
void read_text_or_fail(Walk& walk, BlockText& text, std::uint32_t length) {
  text.fill('\0');
  const std::size_t kept = std::min<std::size_t>(length, text_capacity);
  read_or_fail(walk, reinterpret_cast<unsigned char*>(text.data()), kept);
  if (!walk.file.skip(length - kept)) fail_walk(walk, read_failure_message);
}

std::string_view text_view(const BlockText& text) { return {text.data(), std::strlen(text.data())}; }

// A format offset is a signed 32-bit value: 2^31 or more lies before the start.
std::int64_t format_offset(std::uint32_t offset) { return static_cast<std::int32_t>(offset); }

char upper_case(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The name upper-cased, as the message about an NYP file shows it, a piece
// of this many characters at a time: a name of any length takes no more room.
constexpr std::size_t upper_case_piece = 64;

void put_upper_case(track::TextOutput& stream, std::string_view name) {
  std::array<char, upper_case_piece> piece{};
  while (!name.empty()) {
    const std::size_t n = std::min(name.size(), piece.size());
    std::transform(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(n), piece.begin(), upper_case);
    stream.put_text({piece.data(), n});
    name.remove_prefix(n);
  }
}

void write_warning(const Walk& walk, std::string_view text, std::uint64_t record_index,
                   std::string_view end = old_warning_end) {
  std::array<char, warning_capacity> line{};
  char* out = track::put_text(line.data(), text);
  out = track::put_unsigned(out, record_index);
  out = track::put_text(out, end);
  walk.streams.report.put_line({line.data(), static_cast<std::size_t>(out - line.data())});
}

void write_summary(const Walk& walk, const BlockHeader& header) {
  std::array<char, summary_capacity> line{};
  char* out = track::put_text(line.data(), header.first_text);
  *out++ = '(';
  out = track::put_unsigned(out, header.record_count);
  out = track::put_text(out, summary_middle);
  out = track::put_text(out, header.second_text);
  *out++ = '\n';
  walk.streams.report.put_text({line.data(), static_cast<std::size_t>(out - line.data())});
}

// The record tests, and what follows from their verdict.
void test_record(const Walk& walk, BlockState& block, const DriveRecord& record, std::uint64_t index) {
  const Judgement judgement = judge_record(block, record);
  switch (judgement.verdict) {
    case Verdict::accepted:
      walk.sink.point(walk.sink.context, record, judgement);
      break;
    case Verdict::bad_time:
      write_warning(walk, time_warning, index);
      break;
    case Verdict::bad_latitude:
      write_warning(walk, latitude_warning, index);
      break;
    case Verdict::bad_longitude:
      write_warning(walk, longitude_warning, index);
      break;
  }
}

void convert_block(Walk& walk, std::int64_t block_offset) {
  seek_or_fail(walk, block_offset, Origin::start);
  std::array<unsigned char, block_head_size> head{};
  read_or_fail(walk, head.data(), head.size());
  read_text_or_fail(walk, walk.first_text, be32(head.data() + block_first_length_offset));
  std::array<unsigned char, block_middle_size> middle{};
  read_or_fail(walk, middle.data(), middle.size());
  read_text_or_fail(walk, walk.second_text, be32(middle.data() + block_second_length_offset));
  std::array<unsigned char, block_count_size> count{};
  read_or_fail(walk, count.data(), count.size());
  const BlockHeader header{text_view(walk.first_text), text_view(walk.second_text), be32(count.data())};
  write_summary(walk, header);
  walk.sink.block_start(walk.sink.context, header);

  BlockState block;
  std::array<unsigned char, record_size> bytes{};
  // The last record not dropped as wild, where it is a witness: the next one's neighbour before.
  // Not an optional: copied whole on every record, one stalls the loads of its fields behind it.
  track::TimedPlace before{};
  bool has_before = false;
  std::optional<DriveRecord> ahead;  // read to judge the one before it, and tested next
  // 64 bits, so a count of 2^32 - 1 cannot wrap the index.
  for (std::uint64_t index = 1; index <= header.record_count; ++index) {
    DriveRecord record{};
    if (ahead) {
      record = *ahead;
      ahead.reset();
    } else {
      read_or_fail(walk, bytes.data(), bytes.size());
      record = decode_record(bytes.data());
    }
    const std::optional<track::TimedPlace> place =
        walk.wild == WildRecords::dropped ? witness_place(record) : std::nullopt;
    // Only a record implausible from its neighbour before may be wild: then the one behind it decides.
    bool cut_short = false;  // the one behind is not there: this one is tested, then the walk fails
    if (place && has_before && index < header.record_count && !track::plausible_step(before, *place)) {
      cut_short = !walk.file.read(bytes.data(), bytes.size());
      if (!cut_short) {
        ahead = decode_record(bytes.data());
        if (track::lone_wild_point(before, *place, witness_place(*ahead))) {
          write_warning(walk, wild_warning, index, wild_warning_end);
          block.pending = true;  // as after a refused record, the next written point starts a segment
          continue;
        }
      }
    }
    has_before = place.has_value();
    if (has_before) before = *place;
    test_record(walk, block, record, index);
    if (cut_short) fail_walk(walk, read_failure_message);
  }
  walk.sink.block_end(walk.sink.context);
}

// Checks the trailer's signature and gives the offset of the directory's first entry.
std::int64_t directory_or_fail(Walk& walk) {
  seek_or_fail(walk, 0, Origin::end);
  const std::int64_t file_size = walk.file.position();
  seek_or_fail(walk, file_size - static_cast<std::int64_t>(trailer_size), Origin::start);
  std::array<unsigned char, trailer_size> trailer{};
  read_or_fail(walk, trailer.data(), trailer.size());
  const std::string_view signature(reinterpret_cast<const char*>(trailer.data()) + trailer_signature_offset,
                                   nyp_signature.size());
  if (signature != nyp_signature) {
    walk.streams.messages.put_text(unknown_format_start);
    put_upper_case(walk.streams.messages, walk.name);
    fail(walk.streams.messages, file_message_end);
  }
  return format_offset(be32(trailer.data() + trailer_directory_offset));
}

// The directory's next log block from `resume` on: its offset, and `resume`
// moved behind its entry; false at the directory's end.
bool next_log_block(Walk& walk, std::int64_t& resume, std::int64_t& block_offset) {
  std::array<unsigned char, entry_size> entry{};
  seek_or_fail(walk, resume, Origin::start);
  for (;;) {
    read_or_fail(walk, entry.data(), entry.size());
    if (be32(entry.data() + entry_end_offset) == 0) return false;
    const std::string_view tag(reinterpret_cast<const char*>(entry.data()) + entry_tag_offset, log_block_tag.size());
    if (tag == log_block_tag) break;
  }
  resume = walk.file.position();
  block_offset = format_offset(be32(entry.data() + entry_block_offset));
  return true;
}

void convert_nyp_file(Walk& walk, BlockRange range) {
  std::int64_t resume = directory_or_fail(walk);
  walk.sink.data_start(walk.sink.context);
  if (range.count == 0) return;
  std::int64_t block_offset = 0;
  for (std::uint64_t index = 0; next_log_block(walk, resume, block_offset); ++index) {
    if (index < range.first) continue;
    convert_block(walk, block_offset);
    if (index - range.first + 1 == range.count) return;
  }
}

}  // namespace

void open_or_fail(InputFile& file, const char* path, track::TextOutput& messages) {
  file.close();
  if (file.open(path)) return;
  messages.put_text(cannot_open_start);
  messages.put_text(path);
  fail(messages, file_message_end);
}

bool names_nyp_file(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  const std::string_view own = slash == std::string_view::npos ? name : name.substr(slash + 1);
  constexpr std::string_view nyp = ".NYP";
  for (std::size_t i = 0; i + nyp.size() <= own.size(); ++i) {
    if (std::equal(nyp.begin(), nyp.end(), own.begin() + static_cast<std::ptrdiff_t>(i),
                   [](char wanted, char c) { return upper_case(c) == wanted; })) {
      return true;
    }
  }
  return false;
}

void convert_file(InputFile& file, std::string_view name, const Sink& sink, const WalkStreams& streams,
                  BlockRange range, WildRecords wild) {
  Walk walk{file, name, sink, streams, wild};
  if (names_nyp_file(name)) {
    convert_nyp_file(walk, range);
  } else {
    sink.data_start(sink.context);
    if (range.first == 0 && range.count > 0) convert_block(walk, 0);
  }
  file.close();
}

std::vector<BlockSpan> log_blocks(InputFile& file, std::string_view name, track::TextOutput& messages) {
  const Sink sink{.context = nullptr, .point = [](void*, const DriveRecord&, const Judgement&) {}};
  const WalkStreams streams{messages, messages};
  Walk walk{file, name, sink, streams, WildRecords::tested};
  std::vector<BlockSpan> blocks;
  seek_or_fail(walk, 0, Origin::end);
  const std::int64_t file_size = walk.file.position();
  if (!names_nyp_file(name)) {
    blocks.push_back(BlockSpan{0, file_size});
    return blocks;
  }
  std::int64_t resume = directory_or_fail(walk);
  const std::int64_t directory = resume;
  std::int64_t block_offset = 0;
  while (next_log_block(walk, resume, block_offset)) blocks.push_back(BlockSpan{block_offset, 0});
  // Each block spans to what starts next in the file: a block, the directory or the trailer.
  std::vector<std::int64_t> starts;
  starts.reserve(blocks.size() + 2);
  for (const BlockSpan& block : blocks) starts.push_back(block.offset);
  starts.push_back(directory);
  starts.push_back(file_size - static_cast<std::int64_t>(trailer_size));
  std::sort(starts.begin(), starts.end());
  for (BlockSpan& block : blocks) {
    const auto next = std::upper_bound(starts.begin(), starts.end(), block.offset);
    block.bytes = next == starts.end() ? 0 : *next - block.offset;
  }
  return blocks;
}

namespace {

// The byte just behind a block's last record, from the block's header at
// `offset`; where the header itself does not fit in the file, the byte just
// behind the header part that does not, with `header_fits` false.
std::int64_t block_end(InputFile& file, std::int64_t offset, std::int64_t file_size, bool& header_fits) {
  header_fits = false;
  std::array<unsigned char, block_count_size> field{};
  const auto field_at = [&](std::int64_t at) {
    return at + static_cast<std::int64_t>(field.size()) <= file_size && file.seek(at, Origin::start) &&
           file.read(field.data(), field.size());
  };
  std::int64_t at = offset + static_cast<std::int64_t>(block_first_length_offset);
  if (!field_at(at)) return offset + static_cast<std::int64_t>(block_head_size);
  at = offset + static_cast<std::int64_t>(block_head_size) + be32(field.data()) +
       static_cast<std::int64_t>(block_second_length_offset);
  if (!field_at(at)) return at + static_cast<std::int64_t>(block_count_size);
  at += static_cast<std::int64_t>(block_middle_size - block_second_length_offset) + be32(field.data());
  if (!field_at(at)) return at + static_cast<std::int64_t>(block_count_size);
  header_fits = true;
  return at + static_cast<std::int64_t>(block_count_size) +
         static_cast<std::int64_t>(be32(field.data())) * static_cast<std::int64_t>(record_size);
}

// The bytes an NYP file's directory and the blocks it names need, the most
// of them; the file's size where all are there.
std::int64_t nyp_needed(InputFile& file, std::int64_t directory, std::int64_t file_size) {
  std::int64_t needed = file_size;
  std::array<unsigned char, entry_size> entry{};
  for (std::int64_t at = directory;; at += static_cast<std::int64_t>(entry_size)) {
    if (at < 0 || at + static_cast<std::int64_t>(entry_size) > file_size || !file.seek(at, Origin::start) ||
        !file.read(entry.data(), entry.size())) {
      return std::max(needed, at + static_cast<std::int64_t>(entry_size));
    }
    if (be32(entry.data() + entry_end_offset) == 0) return needed;
    const std::string_view tag(reinterpret_cast<const char*>(entry.data()) + entry_tag_offset, log_block_tag.size());
    if (tag != log_block_tag) continue;
    bool header_fits = false;
    needed = std::max(needed,
                      block_end(file, format_offset(be32(entry.data() + entry_block_offset)), file_size, header_fits));
  }
}

}  // namespace

Content content_of(InputFile& file, std::string_view name) {
  if (!file.seek(0, Origin::end)) return {ContentKind::no_drive_log, 0, 0};
  const std::int64_t file_size = file.position();
  if (file_size == 0) return {ContentKind::empty, 0, 0};
  bool header_fits = false;
  const std::int64_t first_end = block_end(file, 0, file_size, header_fits);
  if (names_nyp_file(name)) {
    std::array<unsigned char, trailer_size> trailer{};
    const bool signed_trailer =
        file_size >= static_cast<std::int64_t>(trailer_size) &&
        file.seek(file_size - static_cast<std::int64_t>(trailer_size), Origin::start) &&
        file.read(trailer.data(), trailer.size()) &&
        std::string_view(reinterpret_cast<const char*>(trailer.data()) + trailer_signature_offset,
                         nyp_signature.size()) == nyp_signature;
    if (!signed_trailer) return {header_fits ? ContentKind::cut_short : ContentKind::no_drive_log, file_size, 0};
    const std::int64_t needed =
        nyp_needed(file, format_offset(be32(trailer.data() + trailer_directory_offset)), file_size);
    return {needed > file_size ? ContentKind::cut_short : ContentKind::drive_log, file_size, needed};
  }
  if (!header_fits) return {ContentKind::no_drive_log, file_size, first_end};
  return {first_end > file_size ? ContentKind::cut_short : ContentKind::drive_log, file_size, first_end};
}

std::vector<std::uint64_t> cut_into_parts(const std::vector<BlockSpan>& blocks, std::uint64_t most_parts) {
  std::vector<std::uint64_t> firsts{0};
  std::int64_t total = 0;
  for (const BlockSpan& block : blocks) total += block.bytes;
  const auto most = static_cast<std::int64_t>(std::max<std::uint64_t>(most_parts, 1));
  std::int64_t so_far = 0;
  for (std::size_t i = 0; i + 1 < blocks.size() && static_cast<std::int64_t>(firsts.size()) < most; ++i) {
    so_far += blocks[i].bytes;
    if (so_far * most >= total * static_cast<std::int64_t>(firsts.size())) firsts.push_back(i + 1);
  }
  return firsts;
}

}  // namespace drive_log
