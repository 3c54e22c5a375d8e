/*
 * Runs the whole program on the standard streams and returns its exit status.
 */
#include "gpxtrack.h"
#include "program_run.h"

int main(int argc, char** argv) { return track::run_on_standard_streams(gpxtrack::run, argc, argv); }
