// The datum shifts behind the writer's interface, from whichever geodesy the
// build links: PROJ for the programs, proj4 in the page. Each backend gives
// the two shifts that need it; the road for a datum is chosen here.
#pragma once

#include "datum_choice.h"
#include "datum_shift.h"

namespace gpx {

// Tokyo to WGS 84 by EPSG:15484, built once per process; false when it can't be had.
bool tokyo_datum_shift(DatumShift& shift);

// A datum given by its own parameters, as datum_choice describes them; false when it can't be had.
bool own_parameters_datum_shift(const DatumChoice& datum, DatumShift& shift);

// The shift for a text file's datum on its road; false when it can't be had.
bool datum_shift_for(const DatumChoice& datum, DatumShift& shift);

}  // namespace gpx
