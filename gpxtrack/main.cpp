/*
 * Attaches the standard streams before run_program takes gpxtrack::run and the arguments.
 */
#include "gpxtrack.h"
#include "text_io.h"

int main(int argc, char** argv) {
  track::attach_standard_streams();
  return track::run_program(gpxtrack::run, argc, argv);
}
