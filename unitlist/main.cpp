/*
 * Hands unitlist::run to the standard-stream runner, whose result becomes the exit status.
 */
#include "program_run.h"
#include "unitlist.h"

int main(int argc, char** argv) { return track::run_on_standard_streams(unitlist::run, argc, argv); }
