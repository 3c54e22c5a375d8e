// dmslist: Tokyo mean DMS track text to time-stamped degrees:minutes:seconds lines.
#pragma once

#include <cstddef>
#include <string_view>

#include "program_run.h"
#include "scaled_decimal.h"
#include "text_output.h"

namespace dmslist {

// Room for the text of any double: its "%6.5f" digits and what the number
// helper stores past them, the three separators, and one digit more that a
// carry into the degrees may add.
inline constexpr std::size_t dms_separators = 3;  // "D.mmsst" becomes "D:mm:ss.t"
inline constexpr std::size_t dms_text_capacity = track::scaled_text_capacity + dms_separators + 1;

// Writes the degrees:minutes:seconds text, tenths of a second, of the
// number at the start of the text, in DMS notation; returns the end.
char* dms_text(char* out, std::string_view number);

// The whole run on the streams' input; returns the exit status or ends through track::fail.
int run(track::Streams& streams, int argc, char** argv);

}  // namespace dmslist
