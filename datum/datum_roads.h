// The datum shifts of one run, the same computation in the programs and the
// page (geocentric_shift), and the distances of the trip table from whichever
// geodesy the build links: PROJ's for the programs, geographiclib-geodesic in
// the page. The road for a datum is chosen here.
#pragma once

#include <memory>

#include "datum_choice.h"
#include "datum_shift.h"
#include "geocentric_shift.h"
#include "geodesic_distance.h"

namespace datum {

class DatumRoads {
 public:
  DatumRoads();
  DatumRoads(const DatumRoads&) = delete;
  DatumRoads& operator=(const DatumRoads&) = delete;
  ~DatumRoads();

  // Tokyo to WGS 84 by EPSG:15484, valid for the roads' life; false when it can't be had.
  bool tokyo(DatumShift& shift);

  // The shift for a text file's datum on its road; false when it can't be had.
  bool shift_for(const DatumChoice& datum, DatumShift& shift);

  // Distances on the WGS 84 ellipsoid, by the same backend; valid for the roads' life.
  Geodesic geodesic();

 private:
  // A datum given by its own parameters, as datum_choice describes them.
  bool own_parameters(const DatumChoice& datum, DatumShift& shift);

  std::unique_ptr<GeocentricShifts> shifts_;
  // The build's geodesy and what it keeps; defined beside it.
  struct Backend;
  std::unique_ptr<Backend> backend_;
};

}  // namespace datum
