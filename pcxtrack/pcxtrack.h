// pcxtrack: track text to a PCX5 track file, with times moved to Japan Standard Time.
#pragma once

namespace pcxtrack {

// The whole run on standard input; returns the exit status or ends through track::fail.
int run(int argc, char** argv);

}  // namespace pcxtrack
