// gpxtrack: a drive log straight to GPX 1.1, positions on WGS 84 and times in UTC.
#pragma once

namespace gpxtrack {

// The whole run on the path in argv[1]; returns the exit status or ends through track::fail.
int run(int argc, char** argv);

}  // namespace gpxtrack
