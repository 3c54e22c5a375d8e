/*
 * Hands the PCX5 track converter to the shared standard-stream runner, whose result becomes the
 * exit status.
 */
#include "pcxtrack.h"
#include "program_run.h"

int main(int argc, char** argv) { return track::run_on_standard_streams(pcxtrack::run, argc, argv); }
