#include "filter_fuzz.h"
#include "pcxtrack.h"

// A failing line gives its message instead of its record, so the header and
// one line per input line bound the output.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run_filter(pcxtrack::run, "pcxtrack", data, size, {11, 0}, {0, 1});
  return 0;
}
