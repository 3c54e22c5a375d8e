// The datum roads through PROJ.
#include "datum_roads.h"
#include "proj_datum_shift.h"

namespace gpx {

namespace {

// PROJ's operations are built once per process: its database is slow to open.
ProjDatumShift& tokyo_shift() {
  static ProjDatumShift shift;
  return shift;
}

ProjDatumShift& own_parameters_shift() {
  static ProjDatumShift shift;
  return shift;
}

}  // namespace

bool tokyo_datum_shift(DatumShift& shift) {
  if (!tokyo_shift().set_up()) return false;
  shift = tokyo_shift().interface();
  return true;
}

bool own_parameters_datum_shift(const DatumChoice& datum, DatumShift& shift) {
  if (!own_parameters_shift().set_up_helmert(datum.da, datum.df, datum.dx, datum.dy, datum.dz)) return false;
  shift = own_parameters_shift().interface();
  return true;
}

}  // namespace gpx
