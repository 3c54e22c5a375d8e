/*
 * Hands each fuzz input to dmslist::run by way of fuzz::run_filter.
 */
#include "dmslist.h"
#include "filter_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run_filter(dmslist::run, "dmslist", data, size, {0, 0}, {0, 1});
  return 0;
}
