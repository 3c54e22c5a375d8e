/*
 * Starts the PCX5 conversion through the shared stream runner; pcxtrack::run ignores its
 * arguments.
 */
#include "pcxtrack.h"
#include "text_io.h"

int main(int argc, char** argv) { return track::run_on_standard_streams(pcxtrack::run, argc, argv); }
