// dmslist: Tokyo mean DMS track text to time-stamped degrees:minutes:seconds lines.
#pragma once

#include <cstddef>
#include <string_view>

namespace dmslist {

// Room for the text of any double: its fixed-point digits and three separators.
inline constexpr std::size_t dms_text_capacity = 360;

// Writes the degrees:minutes:seconds text, tenths of a second, of the
// number at the start of the text, in DMS notation; returns the end.
char* dms_text(char* out, std::string_view number);

// The whole run on standard input; returns the exit status or ends through track::fail.
int run(int argc, char** argv);

}  // namespace dmslist
