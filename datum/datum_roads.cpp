/*
 * Turns a datum's chosen road into a DatumShift; only WGS 84 is answered without asking the
 * backend for one.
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
  return false;
}

}  // namespace datum
