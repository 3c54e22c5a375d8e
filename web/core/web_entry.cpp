// The page's way into the programs. A run's standard output and standard
// error go to the page's script piece by piece, as the programs write them,
// so that an output of any size never sits whole in the module's memory;
// its input is a file of the worker's file system, read as it goes.
#include <emscripten.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dmslist.h"
#include "gpxtrack.h"
#include "logtrack.h"
#include "pcxtrack.h"
#include "text_io.h"
#include "unitlist.h"

// clang-format off
EM_JS(void, page_write, (int stream, const char* bytes, std::size_t length), {
  self.trackCore.write(stream, HEAPU8.subarray(bytes, bytes + length));
});
// clang-format on

namespace {

// In the order of the page's program numbers.
constexpr std::array<track::ProgramCore, 5> program_cores = {logtrack::run, pcxtrack::run, dmslist::run, unitlist::run,
                                                             gpxtrack::run};
constexpr int standard_output_number = 1;
constexpr int standard_error_number = 2;

// The most arguments the page gives a program: its name, an option, a file.
constexpr std::size_t max_arguments = 4;

void write_to_page(void* stream_number, std::string_view bytes) {
  page_write(static_cast<int>(reinterpret_cast<std::intptr_t>(stream_number)), bytes.data(), bytes.size());
}

}  // namespace

extern "C" {

// Runs a program with the arguments, one per line (the program's name
// first), on the input file (empty: none); returns its exit status.
EMSCRIPTEN_KEEPALIVE int web_run(int program, char* arguments, const char* input_path) {
  if (program < 0 || static_cast<std::size_t>(program) >= program_cores.size()) return 2;
  std::array<char*, max_arguments + 1> argv{};
  int argc = 0;
  for (char* p = arguments; *p != '\0' && static_cast<std::size_t>(argc) < max_arguments;) {
    argv[static_cast<std::size_t>(argc++)] = p;
    while (*p != '\0' && *p != '\n') ++p;
    if (*p == '\n') *p++ = '\0';
  }
  track::standard_output().attach_sink(write_to_page, reinterpret_cast<void*>(std::intptr_t{standard_output_number}));
  track::standard_error().attach_sink(write_to_page, reinterpret_cast<void*>(std::intptr_t{standard_error_number}));
  const int input = *input_path == '\0' ? -1 : ::open(input_path, O_RDONLY);
  if (input >= 0) {
    track::standard_input().attach_fd(input);
  } else {
    track::standard_input().attach_memory({});
  }
  const int status = track::run_program(program_cores[static_cast<std::size_t>(program)], argc, argv.data());
  if (input >= 0) ::close(input);
  return status;
}

// What gpxtrack takes the file for by its first bytes: 0 drive log, 1 track text, 2 PCX5.
EMSCRIPTEN_KEEPALIVE int web_format_of(const char* bytes, std::size_t length) {
  return static_cast<int>(gpxtrack::format_of({bytes, length}));
}
}
