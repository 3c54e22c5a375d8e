/*
 * Hands the drive-log conversion and its command line to the shared stream runner.
 */
#include "logtrack.h"
#include "text_io.h"

int main(int argc, char** argv) { return track::run_on_standard_streams(logtrack::run, argc, argv); }
