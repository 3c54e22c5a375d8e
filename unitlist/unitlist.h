// unitlist: track text on the Tokyo datum to at most 750 points in 1/256 arc-second units.
#pragma once

#include "program_run.h"
#include "text_output.h"

namespace unitlist {

// Angle in 1/256 arc-seconds of a coordinate in the notation of the mode.
double to_units(double value, int mode_index);

// The whole run on the streams' input; returns the exit status or ends through track::fail.
int run(track::Streams& streams, int argc, char** argv);

}  // namespace unitlist
