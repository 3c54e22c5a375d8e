// The datum roads through PROJ. Its operations are built once for the roads'
// life, as its database is slow to open: a caller that runs many times (a
// fuzzer) keeps one DatumRoads.
#include <geodesic.h>

#include "datum_roads.h"
#include "proj_datum_shift.h"

namespace datum {

struct DatumRoads::Backend {
  Backend() { geod_init(&wgs84, wgs84_semi_major_axis, wgs84_flattening); }
  ProjDatumShift tokyo;
  ProjDatumShift own_parameters;
  geod_geodesic wgs84{};
};

namespace {

double geodesic_metres(void* backend, double latitude1, double longitude1, double latitude2, double longitude2) {
  double metres = 0;
  geod_inverse(static_cast<const geod_geodesic*>(backend), latitude1, longitude1, latitude2, longitude2, &metres,
               nullptr, nullptr);
  return metres;
}

}  // namespace

Geodesic DatumRoads::geodesic() { return Geodesic{&backend_->wgs84, geodesic_metres}; }

DatumRoads::DatumRoads() : backend_(new Backend) {}
DatumRoads::~DatumRoads() = default;

bool DatumRoads::tokyo(DatumShift& shift) {
  if (!backend_->tokyo.set_up()) return false;
  shift = backend_->tokyo.interface();
  return true;
}

bool DatumRoads::own_parameters(const DatumChoice& datum, DatumShift& shift) {
  ProjDatumShift& own = backend_->own_parameters;
  if (!own.set_up_helmert(datum.da, datum.df, datum.dx, datum.dy, datum.dz)) return false;
  shift = own.interface();
  return true;
}

}  // namespace datum
