// One fuzz target body for the three filters: arbitrary bytes on standard input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "fuzz_checks.h"
#include "program_run.h"

namespace fuzz {

struct FilterLimits {
  std::size_t header_lines;        // fixed lines before the points
  std::size_t error_lines_on_out;  // 1 where messages share standard output
};

inline void run_filter(track::ProgramCore core, const char* name, const std::uint8_t* data, std::size_t size,
                       FilterLimits limits, std::initializer_list<int> statuses) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  char program[16] = "filter";
  char* argv[] = {program, nullptr};
  const track::CapturedRun run = track::run_captured(core, 1, argv, input);
  check_status(run.status, statuses);
  check_crlf_lines(run.out, name);
  check_crlf_lines(run.err, name);
  if (line_count(run.out) > limits.header_lines + input_lines(input) + limits.error_lines_on_out) {
    violated("more output lines than header and input lines", name);
  }
  if (line_count(run.err) > 1) violated("more than one message on standard error", name);
}

}  // namespace fuzz
