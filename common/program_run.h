// A program's run: its three standard streams, its core run to the end
// however it ends, on descriptors 0, 1 and 2 or in this process on given
// bytes. A run ends in one of two places: fail(), which unwinds to the
// program's entry with a status, or finish_output(), which flushes and
// reports lost output.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "line_input.h"
#include "text_output.h"

namespace track {

// The three standard streams of one program run. Whoever runs a program
// (main, the page's entry, a test) makes them and passes them down; about
// 256 KiB of buffers, so they are made on the heap.
struct Streams {
  LineInput in;
  TextOutput out;
  TextOutput err;
};

std::unique_ptr<Streams> make_streams();

// Binds the three streams to file descriptors 0, 1 and 2; closed_pipe says
// what a closed pipe on standard output means.
void attach_standard_streams(Streams& streams, ClosedPipe closed_pipe = ClosedPipe::failure);

// Flushes both output streams; a lost write turns the status into 1 with
// "*Error - can't write output." on standard error.
int finish_output(Streams& streams, int status);

using ProgramCore = int (*)(Streams& streams, int argc, char** argv);

// Runs a program's core to its end, whichever way it ends, and finishes the output.
int run_program(ProgramCore core, Streams& streams, int argc, char** argv);

// The same for a core that takes its caller's context (a run's part, say).
using ContextCore = int (*)(const void* context, Streams& streams, int argc, char** argv);
int run_program(ContextCore core, const void* context, Streams& streams, int argc, char** argv);

// A program's whole run on file descriptors 0, 1 and 2, as its main runs it.
// A closed output pipe ends it by SIGPIPE where the caller left that signal
// at its default, and is reported as a failed write where it ignores or blocks it.
int run_on_standard_streams(ProgramCore core, int argc, char** argv);

struct CapturedRun {
  int status;
  std::string out;
  std::string err;
};

// Runs a program's core in this process on the given standard input bytes,
// with both output streams captured.
CapturedRun run_captured(ProgramCore core, int argc, char** argv, std::string_view input);
CapturedRun run_captured(ContextCore core, const void* context, int argc, char** argv, std::string_view input);

}  // namespace track
