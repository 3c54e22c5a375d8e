// The page's way into the programs. A run's standard output and standard
// error go to the page's script piece by piece, as the programs write them,
// so that an output of any size never sits whole in the module's memory;
// its input is a file of the worker's file system, read as it goes.
// Programs, streams and formats cross to the script by name, and each use
// of the core is a function of its own: a program's whole run, a part of
// gpxtrack's, gpxtrack's map or points for the page, the parts plan.
#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "cp932.h"
#include "dmslist.h"
#include "drive_log_file.h"
#include "gpxtrack.h"
#include "logtrack.h"
#include "map_document.h"
#include "map_parts.h"
#include "pcxtrack.h"
#include "program_run.h"
#include "text_output.h"
#include "text_parts.h"
#include "unitlist.h"

// clang-format off
EM_JS(void, page_write, (const char* stream, const char* bytes, std::size_t length), {
  Module.trackOutput.write(UTF8ToString(stream), HEAPU8.subarray(bytes, bytes + length));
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

// A status no program gives: the page asked for a program the core lacks, or too many arguments.
constexpr int unknown_program_status = 127;

// The most arguments the page gives a program: its name, two options
// (gpxtrack's table or format, and its zone), "--", and its files: one, or
// for the stops table every file open on the page, which finds a stop across
// two files as the command line does.
constexpr std::size_t max_options = 2;
constexpr std::size_t max_files = 1 << 16;
constexpr std::size_t max_arguments = 1 + max_options + 1 + max_files;

// The arguments and the null pointer after them, as a program's argv.
using Arguments = std::vector<char*>;

// The `count` arguments (the program's name first), each ended by a zero
// byte in `arguments`, so that no argument can be split or joined; false
// where there are none or too many.
bool read_arguments(int count, char* arguments, Arguments& argv) {
  if (count < 1 || static_cast<std::size_t>(count) > max_arguments) return false;
  argv.assign(static_cast<std::size_t>(count) + 1, nullptr);
  char* p = arguments;
  for (std::size_t i = 0; i < static_cast<std::size_t>(count); ++i) {
    argv[i] = p;
    p += std::string_view(p).size() + 1;
  }
  return true;
}

void write_to_page(void* stream_name, std::string_view bytes) {
  page_write(static_cast<const char*>(stream_name), bytes.data(), bytes.size());
}

// A run whose streams go to the page and whose standard input is the file
// at `input_path` (null: none); `run` runs the program on them.
template <typename Run>
int run_on_page(const char* input_path, Run run) {
  // The streams' buffers are 256 KiB, far more than the module's stack.
  const std::unique_ptr<track::Streams> streams = track::make_streams();
  streams->out.attach_sink(write_to_page, const_cast<char*>(standard_output_name));
  streams->err.attach_sink(write_to_page, const_cast<char*>(standard_error_name));
  const int input = input_path == nullptr ? -1 : ::open(input_path, O_RDONLY);
  if (input >= 0) {
    streams->in.attach_fd(input, streams->err);
  } else {
    streams->in.attach_memory({});
  }
  const int status = run(*streams);
  if (input >= 0) ::close(input);
  return status;
}

// A gpxtrack run of the page's: its part of the file, and the page's document in the place of the format's, if any.
struct PageRun {
  gpxtrack::DriveLogPart part;
  const documents::DocumentWriter* writer;
};

int run_gpxtrack_part(const void* context, track::Streams& streams, int argc, char** argv) {
  const auto& run = *static_cast<const PageRun*>(context);
  return gpxtrack::run_part(streams, run.part, run.writer, argc, argv);
}

// The part `part_index` of `part_count`: `block_count` blocks from `first_block` on (-1: all the rest).
gpxtrack::DriveLogPart part_of(int first_block, int block_count, int part_index, int part_count) {
  return {
      .blocks = {static_cast<std::uint64_t>(std::max(first_block, 0)),
                 block_count < 0 ? drive_log::every_block : static_cast<std::uint64_t>(block_count)},
      .first = part_index == 0,
      .last = part_index == part_count - 1,
  };
}

int run_gpxtrack(int count, char* arguments, const PageRun& run) {
  Arguments argv{};
  if (!read_arguments(count, arguments, argv)) return unknown_program_status;
  return run_on_page(nullptr, [&](track::Streams& streams) {
    return track::run_program(run_gpxtrack_part, &run, streams, count, argv.data());
  });
}

// A text file's part run on the page: its part, the carry it takes and
// gives, and the plan's parts where it writes the page's map (0: gpxtrack's document).
struct PageTextRun {
  gpxtrack::TextPart part;
  gpxtrack::TextCarry* carry;
  std::uint64_t map_parts;
};

int run_text_part(const void* context, track::Streams& streams, int argc, char** argv) {
  const auto& run = *static_cast<const PageTextRun*>(context);
  if (run.map_parts > 0) return page_map::run_text_part(streams, run.part, *run.carry, run.map_parts, argc, argv);
  return gpxtrack::run_text_part(streams, run.part, *run.carry, nullptr, argc, argv);
}

// A format by the name web_format_of gave it; a name it never gives is taken for a drive log's, as format_of takes
// any file it does not know.
gpxtrack::Format format_named(const char* name) {
  for (const gpxtrack::Format format :
       {gpxtrack::Format::drive_log, gpxtrack::Format::track_text, gpxtrack::Format::pcx5}) {
    if (gpxtrack::format_name(format) == name) return format;
  }
  return gpxtrack::Format::drive_log;
}

// How a part is taken from the plan: in order, or side by side (see text_parts.h).
enum class PartOrder { in_order, beside };

// What a text file's part writes: gpxtrack's document, or the page's map.
enum class PartDocument { gpxtrack, map };

std::vector<gpxtrack::TextCut> plan_of(const char* cuts, int part_count) {
  std::vector<gpxtrack::TextCut> plan(static_cast<std::size_t>(part_count));
  std::memcpy(plan.data(), cuts, plan.size() * sizeof(gpxtrack::TextCut));
  return plan;
}

// Part `part_index` of the plan's parts (the closing part at part_count, side by side), its carry as bytes.
int convert_text_part(int count, char* arguments, const char* cuts, int part_index, int part_count, char* carry,
                      PartOrder order, PartDocument document = PartDocument::gpxtrack) {
  Arguments argv{};
  const int parts = order == PartOrder::beside ? part_count + 1 : part_count;
  if (!read_arguments(count, arguments, argv) || part_count < 1 || part_index < 0 || part_index >= parts) {
    return unknown_program_status;
  }
  const std::vector<gpxtrack::TextCut> plan = plan_of(cuts, part_count);
  const auto index = static_cast<std::size_t>(part_index);
  const gpxtrack::TextPart part = order == PartOrder::in_order ? gpxtrack::text_part(plan, index)
                                  : part_index == part_count   ? gpxtrack::closing_part(plan)
                                                               : gpxtrack::part_beside(plan, index);
  const std::unique_ptr<gpxtrack::TextCarry> held(new gpxtrack::TextCarry);
  if (part_index > 0) std::memcpy(held.get(), carry, sizeof(gpxtrack::TextCarry));
  const PageTextRun run{part, held.get(), document == PartDocument::map ? static_cast<std::uint64_t>(part_count) : 0};
  const int status = run_on_page(nullptr, [&](track::Streams& streams) {
    return track::run_program(run_text_part, &run, streams, count, argv.data());
  });
  std::memcpy(carry, held.get(), sizeof(gpxtrack::TextCarry));
  return status;
}

}  // namespace

extern "C" {

// Runs the named program whole with `count` arguments (see read_arguments),
// its standard input the file at `input_path` (empty: none). Returns its exit status.
EMSCRIPTEN_KEEPALIVE int web_convert(const char* program, int count, char* arguments, const char* input_path) {
  const auto named = std::find_if(programs.begin(), programs.end(),
                                  [&](const NamedProgram& p) { return p.name == std::string_view(program); });
  Arguments argv{};
  if (named == programs.end() || !read_arguments(count, arguments, argv)) return unknown_program_status;
  return run_on_page(*input_path == '\0' ? nullptr : input_path, [&](track::Streams& streams) {
    return track::run_program(named->core, streams, count, argv.data());
  });
}

// gpxtrack's document (or trip table) of a part of a drive log (see part_of;
// the whole of any file as the part 0 of 1 from block 0, all the rest).
EMSCRIPTEN_KEEPALIVE int web_convert_part(int count, char* arguments, int first_block, int block_count, int part_index,
                                          int part_count) {
  return run_gpxtrack(count, arguments, {part_of(first_block, block_count, part_index, part_count), nullptr});
}

// The same part with the page's map (web/core/map_document.h) in the place of the document.
EMSCRIPTEN_KEEPALIVE int web_convert_for_map(int count, char* arguments, int first_block, int block_count,
                                             int part_index, int part_count) {
  page_map::MapState map{};
  const documents::DocumentWriter writer = page_map::map_writer(map);
  return run_gpxtrack(count, arguments, {part_of(first_block, block_count, part_index, part_count), &writer});
}

// Every track point of the whole file, for tagging photos, in the place of the document.
EMSCRIPTEN_KEEPALIVE int web_convert_for_points(int count, char* arguments) {
  page_map::PointsState points{};
  const documents::DocumentWriter writer = page_map::points_writer(points);
  return run_gpxtrack(count, arguments, {gpxtrack::DriveLogPart{}, &writer});
}

// A block text's bytes as UTF-8 by the core's CP932 table, as the programs
// read them; the UTF-8 length, or -1 where the bytes are not CP932 or do not fit.
EMSCRIPTEN_KEEPALIVE int web_cp932_to_utf8(const char* bytes, std::size_t length, char* utf8, std::size_t capacity) {
  std::size_t written = 0;
  if (!track::cp932_to_utf8({bytes, length}, {utf8, capacity}, written)) return -1;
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

// The bytes of one cut of a text file's plan, and of the carry between its parts, as the page's script keeps them.
EMSCRIPTEN_KEEPALIVE std::size_t web_text_cut_size() { return sizeof(gpxtrack::TextCut); }
EMSCRIPTEN_KEEPALIVE std::size_t web_text_carry_size() { return sizeof(gpxtrack::TextCarry); }

// Cuts a track text or PCX5 file's run into at most `most_parts` parts of
// about equal bytes, at line starts, for as many runs: writes each part's
// cut to `cuts` (web_text_cut_size() bytes each, room for most_parts of
// them) and returns how many parts; 1 where the file cannot be cut (a
// drive log, or a file that cannot be read, whose message the whole run gives).
EMSCRIPTEN_KEEPALIVE int web_text_parts(const char* path, int most_parts, char* cuts) {
  std::vector<gpxtrack::TextCut> plan{gpxtrack::TextCut{}};
  try {
    if (most_parts > 1) plan = gpxtrack::plan_file_parts(path, static_cast<std::uint64_t>(most_parts));
  } catch (const std::bad_alloc&) {
    plan.assign(1, gpxtrack::TextCut{});
  }
  std::memcpy(cuts, plan.data(), plan.size() * sizeof(gpxtrack::TextCut));
  return static_cast<int>(plan.size());
}

// gpxtrack's document of part `part_index` of the `part_count` parts of a
// text file that web_text_parts cut (`cuts`, as it wrote them). `carry`
// (web_text_carry_size() bytes) holds the carry of the part before, which
// the first part does not read, and gets this part's for the part behind:
// the parts run in order, each given the carry the one before left. Their
// outputs joined in order up to the first that fails (a status other than 0)
// are the whole run's. Documents that cannot be cut (all but GPX) come
// whole from the first part, and the others write nothing.
EMSCRIPTEN_KEEPALIVE int web_convert_text_part(int count, char* arguments, const char* cuts, int part_index,
                                               int part_count, char* carry) {
  return convert_text_part(count, arguments, cuts, part_index, part_count, carry, PartOrder::in_order);
}

// The same for parts run side by side: part 0 on any carry (it reads none),
// every other part at once on the carry web_text_guess gave it, and once
// every part with lines is known right, the closing part (`part_index` =
// `part_count`), which reads no line, on the carry of the last of them: it
// writes the document's end and the summary line. The outputs joined in
// order, the closing part's last, up to the first that fails, are the whole
// run's, where each part's was run on the carry the part before gave out,
// or on a guess that web_text_carry_after found held.
EMSCRIPTEN_KEEPALIVE int web_convert_text_part_beside(int count, char* arguments, const char* cuts, int part_index,
                                                      int part_count, char* carry) {
  return convert_text_part(count, arguments, cuts, part_index, part_count, carry, PartOrder::beside);
}

// The same with the page's map (web/core/map_parts.h) in the place of the
// document: the parts' maps, read in order and joined, are the whole run's
// tracks, waypoints and routes; their messages are the whole run's.
EMSCRIPTEN_KEEPALIVE int web_convert_text_map_part_beside(int count, char* arguments, const char* cuts, int part_index,
                                                          int part_count, char* carry) {
  return convert_text_part(count, arguments, cuts, part_index, part_count, carry, PartOrder::beside, PartDocument::map);
}

// Writes to `carry` the carry guessed for part `part_index` from the plan
// alone (gpxtrack::guess_carry); 0 where there is no such part, else 1.
EMSCRIPTEN_KEEPALIVE int web_text_guess(const char* cuts, int part_index, int part_count, char* carry) {
  if (part_count < 1 || part_index < 0 || part_index >= part_count) return 0;
  const std::unique_ptr<gpxtrack::TextCarry> guess(
      new gpxtrack::TextCarry(gpxtrack::guess_carry(plan_of(cuts, part_count), static_cast<std::size_t>(part_index))));
  std::memcpy(carry, guess.get(), sizeof(gpxtrack::TextCarry));
  return 1;
}

// Whether a part's run on `guessed` wrote the bytes it would have written on
// `actual`, the carry the part before gave out, known right; `out_of_guess`
// is the carry that run gave out. 1 where it did, with the carry the part
// gives out on `actual` in `derived` (which may be any of the three); 0
// where it did not, and the part is to run again on `actual`. The carries
// are web_text_carry_size() bytes each.
EMSCRIPTEN_KEEPALIVE int web_text_carry_after(const char* guessed, const char* actual, const char* out_of_guess,
                                              char* derived) {
  // On the heap: each carry holds a track's texts, and the page's stack is small.
  struct Carries {
    gpxtrack::TextCarry guess, real, out;
  };
  const std::unique_ptr<Carries> carries(new Carries);
  auto& [guess, real, out] = *carries;
  std::memcpy(&guess, guessed, sizeof guess);
  std::memcpy(&real, actual, sizeof real);
  std::memcpy(&out, out_of_guess, sizeof out);
  if (!gpxtrack::carry_holds(guess, real, out)) return 0;
  // Written over the guess's carry out, which the derived carry is made from.
  out = gpxtrack::carry_after(out, guess, real);
  std::memcpy(derived, &out, sizeof out);
  return 1;
}

// What a file that gpxtrack takes for a drive log holds, as the walk would
// find it (drive_log::content_of), by name: "empty", "no drive log", "cut
// short" or "drive log"; `sizes` gets the file's bytes and the bytes its
// blocks need (0: not known). A file that cannot be opened is "no drive log".
EMSCRIPTEN_KEEPALIVE const char* web_content_of(const char* path, double* sizes) {
  sizes[0] = 0;
  sizes[1] = 0;
  drive_log::Content content{drive_log::ContentKind::no_drive_log, 0, 0};
  try {
    const std::unique_ptr<drive_log::InputFile> file(new drive_log::InputFile);
    if (file->open(path)) content = drive_log::content_of(*file, path);
  } catch (const std::bad_alloc&) {
    return "no drive log";
  }
  sizes[0] = static_cast<double>(content.file_bytes);
  sizes[1] = static_cast<double>(content.needed_bytes);
  switch (content.kind) {
    case drive_log::ContentKind::empty:
      return "empty";
    case drive_log::ContentKind::no_drive_log:
      return "no drive log";
    case drive_log::ContentKind::cut_short:
      return "cut short";
    case drive_log::ContentKind::drive_log:
      return "drive log";
  }
  return "no drive log";
}

// How many first bytes web_format_of needs to tell a file's format.
EMSCRIPTEN_KEEPALIVE std::size_t web_first_bytes_size() { return gpxtrack::first_bytes_size; }

// What gpxtrack takes the file for by its first bytes, by name.
EMSCRIPTEN_KEEPALIVE const char* web_format_of(const char* bytes, std::size_t length) {
  return gpxtrack::format_name(gpxtrack::format_of({bytes, length})).data();
}

// Whether --time-zone applies to a file of the named format (1) or not (0: a drive log).
EMSCRIPTEN_KEEPALIVE int web_zone_applies(const char* format) {
  return gpxtrack::zone_applies(format_named(format)) ? 1 : 0;
}

// The zone, in seconds east of UTC, a file of the named format is read in where no --time-zone is given.
EMSCRIPTEN_KEEPALIVE int web_default_zone_seconds(const char* format) {
  return static_cast<int>(gpxtrack::default_zone_seconds(format_named(format)));
}
}
