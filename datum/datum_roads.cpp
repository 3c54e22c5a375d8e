/*
 * Turns a datum's road into a shift, taking the computed ones from shifts_, whose members they
 * point into.
 */
#include "datum_roads.h"

namespace datum {

bool DatumRoads::shift_for(const DatumChoice& datum, DatumShift& shift) {
  switch (datum.road) {
    case DatumRoad::tokyo:
      return tokyo(shift);
    case DatumRoad::wgs84:
      shift = unchanged_positions();
      return true;
    case DatumRoad::own_parameters:
      return own_parameters(datum, shift);
  }
  // Reached only by a value outside the three enumerators.
  return false;
}

bool DatumRoads::tokyo(DatumShift& shift) {
  shift = shifts_->tokyo();
  return true;
}

// Replaces the translation that any earlier shift from here uses.
bool DatumRoads::own_parameters(const DatumChoice& datum, DatumShift& shift) {
  shift = shifts_->own_parameters(datum.da, datum.df, datum.dx, datum.dy, datum.dz);
  return true;
}

}  // namespace datum
