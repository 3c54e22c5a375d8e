// pcxtrack: track text to a PCX5 track file, with times moved to Japan Standard Time.
#pragma once

#include "program_run.h"
#include "text_output.h"

namespace pcxtrack {

// The whole run on the streams' input; returns the exit status or ends through track::fail.
int run(track::Streams& streams, int argc, char** argv);

}  // namespace pcxtrack
