// dmslist: Tokyo mean DMS track text to time-stamped degrees:minutes:seconds lines.
#pragma once

#include <string>

namespace dmslist {

// The degrees:minutes:seconds text, tenths of a second, of a value in DMS notation.
std::string dms_text(double value);

// The whole run on standard input; returns the exit status or ends through track::fail.
int run(int argc, char** argv);

}  // namespace dmslist
