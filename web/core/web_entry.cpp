// The page's way into the programs. A run's standard output and standard
// error go to the page's script piece by piece, as the programs write them,
// so that an output of any size never sits whole in the module's memory;
// its input is a file of the worker's file system, read as it goes.
// Programs, streams and formats cross to the script by name.
#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "cp932.h"
#include "dmslist.h"
#include "gpxtrack.h"
#include "logtrack.h"
#include "map_document.h"
#include "pcxtrack.h"
#include "text_io.h"
#include "unitlist.h"

// clang-format off
EM_JS(void, page_write, (const char* stream, const char* bytes, std::size_t length), {
  self.trackCore.write(UTF8ToString(stream), HEAPU8.subarray(bytes, bytes + length));
});
// clang-format on

namespace {

struct NamedProgram {
  std::string_view name;
  track::ProgramCore core;
};

constexpr std::array<NamedProgram, 5> programs = {{
    {"logtrack", logtrack::run},
    {"pcxtrack", pcxtrack::run},
    {"dmslist", dmslist::run},
    {"unitlist", unitlist::run},
    {"gpxtrack", gpxtrack::run},
}};

// The names the page's script gives the two output streams.
constexpr const char* standard_output_name = "out";
constexpr const char* standard_error_name = "err";

// web_run's flags for a part of a drive log's run, and for gpxtrack's map in the place of its document.
constexpr int part_first = 1;
constexpr int part_last = 2;
constexpr int map_instead = 4;
constexpr int points_instead = 8;

// A status no program gives: the page asked for a program the core lacks.
constexpr int unknown_program_status = 127;

// The most arguments the page gives a program: its name, two options
// (gpxtrack's format and zone), "--", a file.
constexpr std::size_t max_arguments = 5;

// A gpxtrack run of the page's: its part of the file, and the map in the place of the document where asked.
struct PageRun {
  gpxtrack::DriveLogPart part;
  const gpx::DocumentWriter* writer;
};

int run_gpxtrack_part(const void* context, track::Streams& streams, int argc, char** argv) {
  const auto& run = *static_cast<const PageRun*>(context);
  return gpxtrack::run_part(streams, run.part, run.writer, argc, argv);
}

void write_to_page(void* stream_name, std::string_view bytes) {
  page_write(static_cast<const char*>(stream_name), bytes.data(), bytes.size());
}

}  // namespace

extern "C" {

// Runs the named program with `count` arguments (the program's name first),
// each ended by a zero byte in `arguments`, so that no argument can be split
// or joined; on the input file (empty: none). Returns its exit status.
// gpxtrack on a drive log runs the part of it that the last three say:
// `block_count` blocks from `first_block` on (-1: all the rest), and
// whether the part is the first and the last (both: the whole run); and it
// writes the page's map, or every point for tagging photos, instead of its
// document where the flags say so.
EMSCRIPTEN_KEEPALIVE int web_run(const char* program, int count, char* arguments, const char* input_path,
                                 int first_block, int block_count, int flags) {
  const auto named = std::find_if(programs.begin(), programs.end(),
                                  [&](const NamedProgram& p) { return p.name == std::string_view(program); });
  if (named == programs.end() || count < 1 || static_cast<std::size_t>(count) > max_arguments) {
    return unknown_program_status;
  }
  std::array<char*, max_arguments + 1> argv{};
  char* p = arguments;
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    argv[i] = p;
    p += std::string_view(p).size() + 1;
  }
  // The streams' buffers are 256 KiB, far more than the module's stack.
  const std::unique_ptr<track::Streams> streams = track::make_streams();
  streams->out.attach_sink(write_to_page, const_cast<char*>(standard_output_name));
  streams->err.attach_sink(write_to_page, const_cast<char*>(standard_error_name));
  const int input = *input_path == '\0' ? -1 : ::open(input_path, O_RDONLY);
  if (input >= 0) {
    streams->in.attach_fd(input, streams->err);
  } else {
    streams->in.attach_memory({});
  }
  const PageRun run{
      .part =
          {
              .blocks = {static_cast<std::uint64_t>(std::max(first_block, 0)),
                         block_count < 0 ? drive_log::every_block : static_cast<std::uint64_t>(block_count)},
              .first = (flags & part_first) != 0,
              .last = (flags & part_last) != 0,
          },
      .writer = (flags & map_instead) != 0      ? &page_map::map_writer
                : (flags & points_instead) != 0 ? &page_map::points_writer
                                                : nullptr,
  };
  const bool whole =
      run.part.first && run.part.last && run.part.blocks.first == 0 && block_count < 0 && run.writer == nullptr;
  const int status = whole || named->core != gpxtrack::run
                         ? track::run_program(named->core, *streams, count, argv.data())
                         : track::run_program(run_gpxtrack_part, &run, *streams, count, argv.data());
  if (input >= 0) ::close(input);
  return status;
}

// A block text's bytes as UTF-8 by the core's CP932 table, as the programs
// read them; the UTF-8 length, or -1 where the bytes are not CP932 or do not fit.
EMSCRIPTEN_KEEPALIVE int web_cp932_to_utf8(const char* bytes, std::size_t length, char* utf8, std::size_t capacity) {
  std::size_t written = 0;
  if (!gpx::cp932_to_utf8({bytes, length}, {utf8, capacity}, written)) return -1;
  return static_cast<int>(written);
}

// Cuts a drive log's run into at most `most_parts` parts of about equal
// bytes, whole blocks each, for as many workers: writes the first block of
// each part to `first_blocks` and returns how many parts; 1 where the file
// cannot be cut (one block, or a directory that cannot be read, whose
// message the whole run gives).
EMSCRIPTEN_KEEPALIVE int web_drive_log_parts(const char* path, int most_parts, int* first_blocks) {
  first_blocks[0] = 0;
  if (most_parts <= 1) return 1;
  std::vector<drive_log::BlockSpan> blocks;
  try {
    const std::unique_ptr<track::Streams> streams = track::make_streams();
    blocks = gpxtrack::log_blocks(path, streams->err);
  } catch (const track::RunEnd&) {
    return 1;
  } catch (const std::bad_alloc&) {
    return 1;
  }
  const std::vector<std::uint64_t> firsts = drive_log::cut_into_parts(blocks, static_cast<std::uint64_t>(most_parts));
  for (std::size_t i = 0; i < firsts.size(); ++i) first_blocks[i] = static_cast<int>(firsts[i]);
  return static_cast<int>(firsts.size());
}

// How many first bytes web_format_of needs to tell a file's format.
EMSCRIPTEN_KEEPALIVE std::size_t web_first_bytes_size() { return gpxtrack::first_bytes_size; }

// What gpxtrack takes the file for by its first bytes, by name.
EMSCRIPTEN_KEEPALIVE const char* web_format_of(const char* bytes, std::size_t length) {
  return gpxtrack::format_name(gpxtrack::format_of({bytes, length})).data();
}
}
