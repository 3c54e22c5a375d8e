// logtrack: a drive log (an NYP file or a single DriveLog block) to track text.
#pragma once

#include "program_run.h"
#include "text_output.h"

namespace logtrack {

// The whole run on the path in argv[1]; returns the exit status or ends through track::fail.
int run(track::Streams& streams, int argc, char** argv);

}  // namespace logtrack
