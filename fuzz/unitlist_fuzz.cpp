/*
 * Fuzzes unitlist, allowing one header line and statuses 0 to 2.
 */
#include "filter_fuzz.h"
#include "unitlist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run_filter(unitlist::run, "unitlist", data, size, {1, 0}, {0, 1, 2});
  return 0;
}
