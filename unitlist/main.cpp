#include "text_io.h"
#include "unitlist.h"

int main(int argc, char** argv) {
  track::attach_standard_streams();
  return track::run_program(unitlist::run, argc, argv);
}
