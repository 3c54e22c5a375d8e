/*
 * Picks a shift by datum road; WGS 84 always succeeds, the other two pass on their backend's
 * result.
 */
#include "datum_roads.h"

namespace gpx {

bool datum_shift_for(const DatumChoice& datum, DatumShift& shift) {
  switch (datum.road) {
    case DatumRoad::tokyo:
      return tokyo_datum_shift(shift);
    case DatumRoad::wgs84:
      shift = unchanged_positions();
      return true;
    case DatumRoad::own_parameters:
      return own_parameters_datum_shift(datum, shift);
  }
  // No case matched, so shift stays as the caller passed it.
  return false;
}

}  // namespace gpx
