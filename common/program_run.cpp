#include "program_run.h"

#include <signal.h>
#include <unistd.h>

#include <new>

namespace track {

namespace {

constexpr std::string_view memory_failure_message = "*Error - not enough memory.\n";

}  // namespace

std::unique_ptr<Streams> make_streams() { return std::make_unique<Streams>(); }

void attach_standard_streams(Streams& streams, ClosedPipe closed_pipe) {
  streams.in.attach_fd(STDIN_FILENO, streams.err);
  streams.out.attach_fd(STDOUT_FILENO, ::isatty(STDOUT_FILENO) == 1, &streams.err, closed_pipe);
  // A terminal shows each message at once. Elsewhere messages wait in the
  // buffer, a write per line being most of the time of a file of many
  // blocks, and go out before any output written after them.
  streams.err.attach_fd(STDERR_FILENO, ::isatty(STDERR_FILENO) == 1, nullptr);
  streams.out.write_first(streams.err);
}

int finish_output(Streams& streams, int status) {
  if (!streams.out.flush_and_report(streams.err)) status = 1;
  streams.err.flush();
  return status;
}

namespace {

// A program's core as a core that takes a context: the core itself.
int call_program_core(const void* program, Streams& streams, int argc, char** argv) {
  return (*static_cast<const ProgramCore*>(program))(streams, argc, argv);
}

}  // namespace

int run_program(ProgramCore core, Streams& streams, int argc, char** argv) {
  return run_program(call_program_core, &core, streams, argc, argv);
}

int run_program(ContextCore core, const void* context, Streams& streams, int argc, char** argv) {
  int status = 0;
  try {
    status = core(context, streams, argc, argv);
  } catch (const RunEnd& end) {
    status = end.status;
  } catch (const std::bad_alloc&) {
    // Only a run's start takes memory (its buffers, batches, datum roads):
    // nothing was converted, and the run says why it stops.
    streams.err.put_text(memory_failure_message);
    status = 1;
  }
  return finish_output(streams, status);
}

namespace {

// Whether SIGPIPE, as the caller handed it over, would end the process: at
// its default disposition and not blocked. A caller that ignores it (a
// daemon, a supervisor, Python's subprocess without restore_signals) wants a
// closed pipe told as a failed write, as filters then tell it.
bool closed_pipe_signal_ends_process() {
  struct sigaction on_entry {};
  sigset_t blocked;
  if (::sigaction(SIGPIPE, nullptr, &on_entry) != 0 || ::sigprocmask(SIG_BLOCK, nullptr, &blocked) != 0) return false;
  return on_entry.sa_handler == SIG_DFL && ::sigismember(&blocked, SIGPIPE) == 0;
}

}  // namespace

int run_on_standard_streams(ProgramCore core, int argc, char** argv) {
  // Where the signal would end the run, a closed output pipe shows as a
  // failed write instead until the messages so far are written; the run then
  // ends as a filter on a closed pipe ends, by SIGPIPE.
  const ClosedPipe closed_pipe = closed_pipe_signal_ends_process() ? ClosedPipe::ends_the_run : ClosedPipe::failure;
  if (closed_pipe == ClosedPipe::ends_the_run) ::signal(SIGPIPE, SIG_IGN);
  std::unique_ptr<Streams> streams;
  try {
    streams = make_streams();
  } catch (const std::bad_alloc&) {
    TextOutput err;
    err.attach_fd(STDERR_FILENO, false, nullptr);
    err.put_text(memory_failure_message);
    err.flush();
    return 1;
  }
  attach_standard_streams(*streams, closed_pipe);
  const int status = run_program(core, *streams, argc, argv);
  if (streams->out.met_closed_pipe()) {
    ::signal(SIGPIPE, SIG_DFL);
    ::raise(SIGPIPE);
  }
  return status;
}

CapturedRun run_captured(ProgramCore core, int argc, char** argv, std::string_view input) {
  return run_captured(call_program_core, &core, argc, argv, input);
}

CapturedRun run_captured(ContextCore core, const void* context, int argc, char** argv, std::string_view input) {
  CapturedRun run{0, {}, {}};
  const std::unique_ptr<Streams> streams = make_streams();
  streams->in.attach_memory(input);
  streams->out.attach_capture(&run.out);
  streams->err.attach_capture(&run.err);
  run.status = run_program(core, context, *streams, argc, argv);
  return run;
}

}  // namespace track
